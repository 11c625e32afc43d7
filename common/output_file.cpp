// Checked buffered writing with the POSIX calls, which report every short write and error.
#include "common/output_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/failure.hpp"

namespace common {

namespace {

// Files from this size on are emptied on a thread of their own.
constexpr off_t emptied_aside_bytes = off_t{4} << 20;

}  // namespace

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    other.finish_emptying(false);
    fd_ = std::exchange(other.fd_, -1);
    emptying_error_ = std::exchange(other.emptying_error_, 0);
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    used_ = std::exchange(other.used_, 0);
    written_ = std::exchange(other.written_, 0);
    complete_ = std::exchange(other.complete_, 0);
    overwritten_ = std::exchange(other.overwritten_, false);
    overwriting_ = std::exchange(other.overwriting_, false);
    old_size_ = std::exchange(other.old_size_, 0);
  }
  return *this;
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() noexcept {
  if (fd_ < 0) {
    return;
  }
  const int saved_errno = errno;
  finish_emptying(false);
  if (emptying_error_ != 0 || (overwritten_ && !overwriting_)) {
    // Nothing of ours may go into a file that still holds what it held before.
    used_ = 0;
    ::close(fd_);
    fd_ = -1;
    errno = saved_errno;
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
    written_ += static_cast<std::uint64_t>(n);
    done += static_cast<std::size_t>(n);
  }
  // The bytes written above up to their last line feed are complete lines as well.
  for (std::size_t i = done; i > 0; --i) {
    if (buffer_[i - 1] == '\n') {
      complete_ = written_ - (done - i);
      break;
    }
  }
  used_ = 0;
  cut_to_complete_lines();
  ::close(fd_);
  fd_ = -1;
  errno = saved_errno;
}

// The cut is made relative to the file's current offset, so that a file that held something
// before this object wrote to it (a standard output redirected into a file) keeps it. A device or
// a pipe cannot be cut back: what it has taken is gone, and lseek or ftruncate fails harmlessly.
// A file opened for appending is left alone: its offset says nothing about where our bytes lie.
void OutputFile::cut_to_complete_lines() noexcept {
  if (overwriting_) {
    // What follows the new text is the old one's: it goes too.
    if (::ftruncate(fd_, static_cast<off_t>(complete_)) == 0 &&
        ::lseek(fd_, static_cast<off_t>(complete_), SEEK_SET) >= 0) {
      written_ = complete_;
    }
    return;
  }
  if (written_ <= complete_) {
    return;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) {
    return;
  }
  const off_t offset = ::lseek(fd_, 0, SEEK_CUR);
  const auto partial = static_cast<off_t>(written_ - complete_);
  if (offset < partial) {
    return;
  }
  if (::ftruncate(fd_, offset - partial) == 0 && ::lseek(fd_, offset - partial, SEEK_SET) >= 0) {
    written_ = complete_;
  }
}

bool OutputFile::open(const std::string& path, Opening opening) {
  discard();
  path_ = path;
  overwritten_ = overwriting_ = false;
  old_size_ = 0;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    return false;
  }
  const auto give_up = [this](int error_number) {
    ::close(fd_);
    fd_ = -1;
    errno = error_number;
    return false;
  };
  // O_TRUNC's work, done here: a regular file is emptied (other kinds ignore O_TRUNC), a large
  // one on a thread that is joined before the first write.
  emptying_error_ = 0;
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    return give_up(errno);
  }
  if (S_ISREG(status.st_mode) && opening == Opening::overwritten) {
    overwritten_ = true;
    old_size_ = static_cast<std::uint64_t>(status.st_size);
  } else if (S_ISREG(status.st_mode) && status.st_size > 0) {
    const auto empty = [this, fd = fd_] {
      if (::ftruncate(fd, 0) != 0) {
        emptying_error_ = errno;
      }
    };
    if (status.st_size >= emptied_aside_bytes) {
      try {
        emptying_ = std::thread(empty);
      } catch (const std::system_error&) {
      }
    }
    if (!emptying_.joinable()) {
      empty();
      if (emptying_error_ != 0) {
        return give_up(emptying_error_);
      }
    }
  }
  buffer_.resize(buffer_size);
  used_ = 0;
  written_ = complete_ = 0;
  return true;
}

bool OutputFile::open_standard_output(const std::string& name) {
  discard();
  path_ = name;
  fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) {
    return false;
  }
  buffer_.resize(buffer_size);
  used_ = 0;
  return true;
}

void OutputFile::finish_emptying(bool report) {
  if (emptying_.joinable()) {
    emptying_.join();
  }
  if (report && emptying_error_ != 0) {
    fail_system(1, "Error writing \"" + path_ + "\"", emptying_error_);
  }
}

void OutputFile::start_overwriting() {
  constexpr std::uint64_t old_end = std::uint64_t{64} << 10;
  const std::uint64_t cut = old_size_ > old_end ? old_size_ - old_end : 0;
  if (::ftruncate(fd_, static_cast<off_t>(cut)) != 0) {
    fail_system(1, "Error writing \"" + path_ + "\"");
  }
  overwriting_ = true;
}

void OutputFile::write_all(const char* data, std::size_t size) {
  finish_emptying(true);
  if (overwritten_ && !overwriting_ && size > 0) {
    start_overwriting();
  }
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error_number = errno;
      cut_to_complete_lines();
      fail_system(1, "Error writing \"" + path_ + "\"", error_number);
    }
    const auto count = static_cast<std::size_t>(n);
    // Lines are short: the last line feed of a chunk is found a few bytes from its end.
    if (const void* last = ::memrchr(data, '\n', count); last != nullptr) {
      complete_ = written_ + static_cast<std::uint64_t>(static_cast<const char*>(last) - data) + 1;
    }
    written_ += count;
    data += count;
    size -= count;
  }
}

void OutputFile::flush() {
  const std::size_t size = std::exchange(used_, 0);
  write_all(buffer_.data(), size);
}

void OutputFile::make_room(std::size_t size) {
  // Lines are short: the last line feed is found a few bytes from the end.
  const void* last = ::memrchr(buffer_.data(), '\n', used_);
  if (last == nullptr) {
    flush();
    return;
  }
  const auto lines = static_cast<std::size_t>(static_cast<const char*>(last) - buffer_.data()) + 1;
  // As in flush, nothing counts as buffered while the write runs: a failed write leaves nothing
  // for the close or the destructor to write again.
  const std::size_t buffered = std::exchange(used_, 0);
  write_all(buffer_.data(), lines);
  used_ = buffered - lines;
  std::memmove(buffer_.data(), buffer_.data() + lines, used_);
  if (buffer_.size() - used_ < size) {
    flush();
  }
}

void OutputFile::write_large(std::string_view text) {
  make_room(std::min(text.size(), buffer_.size()));
  if (buffer_.size() - used_ < text.size()) {
    // Only a text larger than the buffer is left: the buffer is empty now.
    write_all(text.data(), text.size());
    return;
  }
  text.copy(buffer_.data() + used_, text.size());
  used_ += text.size();
}

void OutputFile::close() {
  if (fd_ < 0) {
    return;
  }
  flush();
  finish_emptying(true);
  if (overwritten_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
    const int error_number = errno;
    cut_to_complete_lines();
    fail_system(1, "Error writing \"" + path_ + "\"", error_number);
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    fail_system(1, "Error closing \"" + path_ + "\"");
  }
}

}  // namespace common
