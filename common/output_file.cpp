// Checked buffered writing with the POSIX calls, which report every short write and error.
#include "output_file.hpp"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "failure.hpp"

namespace common {

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      used_(std::exchange(other.used_, 0)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    used_ = std::exchange(other.used_, 0);
  }
  return *this;
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept {
  if (fd_ < 0) {
    return;
  }
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
  ::close(fd_);
  fd_ = -1;
}

bool OutputFile::open(const std::string& path) {
  discard();
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    return false;
  }
  buffer_.resize(buffer_size);
  used_ = 0;
  return true;
}

void OutputFile::write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail_system(1, "Error writing \"" + path_ + "\"");
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void OutputFile::flush() {
  const std::size_t size = std::exchange(used_, 0);
  write_all(buffer_.data(), size);
}

void OutputFile::write_large(std::string_view text) {
  flush();
  if (text.size() >= buffer_.size()) {
    write_all(text.data(), text.size());
    return;
  }
  text.copy(buffer_.data(), text.size());
  used_ = text.size();
}

void OutputFile::close() {
  if (fd_ < 0) {
    return;
  }
  flush();
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    fail_system(1, "Error closing \"" + path_ + "\"");
  }
}

}  // namespace common
