// Block-buffered file reading and white-space scanning.
#include "common/block_reader.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "common/excerpt.hpp"
#include "common/failure.hpp"

namespace common {

bool BlockReader::open(const std::string& path) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  path_ = path;
  begin_ = end_ = 0;
  buffer_start_ = 0;
  eof_ = false;
  whole_ = false;
  if (!file_) {
    return false;
  }
  // The stream's own buffer would only add a copy: blocks are read straight into buffer_.
  std::setvbuf(file_.get(), nullptr, _IONBF, 0);
  buffer_.resize(block_size);
  return true;
}

bool BlockReader::open_bytes(std::vector<char> bytes, const std::string& name) {
  bytes_ = std::move(bytes);
  bytes_.reserve(1);  // a stream over no bytes still needs an address
  // The stream reads straight from bytes_, which must stay unchanged while it is being read. A
  // moved vector keeps its storage, so the reader itself can be moved.
  file_.reset(fmemopen(bytes_.data(), bytes_.size(), "r"));
  path_ = name;
  begin_ = end_ = 0;
  buffer_start_ = 0;
  eof_ = false;
  if (!file_) {
    return false;
  }
  buffer_.resize(block_size);
  return true;
}

// This can move and regrow the buffer, so a view taken from window() before the call must be
// fetched again after it, as the scanning loops below do each round.
bool BlockReader::refill() {
  if (eof_ || !file_) {
    return false;
  }
  // Keep the window, moved to the front, and make room for one more block behind it.
  const std::size_t kept = end_ - begin_;
  // With begin_ at 1048570 and end_ at 1048576, the 6 bytes left go to the front and buffer_start_
  // grows by 1048570, so position() stays the same.
  if (begin_ > 0) {
    buffer_start_ += begin_;
    std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
  }
  if (buffer_.size() - end_ < block_size) {
    buffer_.resize(end_ + block_size);
  }
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_.get());
  // A short read still counts as data; a read of nothing is what has to be sorted into an error or
  // the end.
  if (got == 0) {
    if (std::ferror(file_.get()) != 0) {
      fail_system(1, "Error reading \"" + path_ + "\"");
    }
    eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

// As nothing was consumed, begin_ is 0 and each refill() appends without moving, so the buffer
// ends up starting at the file's first byte.
void BlockReader::read_whole() {
  try {
    while (refill()) {
    }
  } catch (const std::bad_alloc&) {
    fail_system(1, "Error reading \"" + path_ + "\"", ENOMEM);
  } catch (const std::length_error&) {
    fail_system(1, "Error reading \"" + path_ + "\"", ENOMEM);
  }
  whole_ = true;
}

void BlockReader::rewind() {
  if (whole_) {
    // eof_ stays true, so refill() does not go back to a pipe that is used up.
    begin_ = 0;  // buffer_ holds the file from its first byte
    return;
  }
  if (!file_) {
    return;
  }
  std::rewind(file_.get());
  begin_ = end_ = 0;
  buffer_start_ = 0;
  eof_ = false;
}

void BlockReader::seek(std::uint64_t offset) {
  if (!file_ || fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
    fail_system(1, "Error reading \"" + path_ + "\"");
  }
  begin_ = end_ = 0;
  buffer_start_ = offset;
  eof_ = false;
}

bool skip_space(BlockReader& in) {
  for (;;) {
    const std::string_view window = in.window();
    std::size_t i = 0;
    while (i < window.size() && is_space(window[i])) {
      ++i;
    }
    in.consume(i);
    if (i < window.size()) {
      return true;
    }
    if (!in.refill()) {
      return false;
    }
  }
}

std::size_t token_length(BlockReader& in) {
  std::size_t i = 0;
  for (;;) {
    const std::string_view window = in.window();
    // Nothing is consumed here, so bytes already scanned keep their index across refill() and i
    // goes on where it stopped.
    while (i < window.size() && !is_space(window[i])) {
      ++i;
    }
    if (i < window.size() || !in.refill()) {
      return i;
    }
  }
}

std::size_t token_length_up_to(BlockReader& in, std::size_t limit) {
  std::size_t i = 0;
  for (;;) {
    const std::string_view window = in.window();
    while (i < window.size() && i < limit && !is_space(window[i])) {
      ++i;
    }
    if (i < window.size() || i == limit || !in.refill()) {
      return i;
    }
  }
}

void skip_token(BlockReader& in) {
  for (;;) {
    const std::string_view window = in.window();
    std::size_t i = 0;
    while (i < window.size() && !is_space(window[i])) {
      ++i;
    }
    // Consuming before refill() lets the buffer drop what was passed, so a token of many blocks
    // does not make it grow.
    in.consume(i);
    if (i < window.size() || !in.refill()) {
      return;
    }
  }
}

std::string shown_token(BlockReader& in) {
  // The extra byte shows excerpt() that the token goes on: 41 digits come out as 40 and "...".
  const std::size_t length = token_length_up_to(in, excerpt_length + 1);
  return excerpt(in.window().substr(0, length));
}

}  // namespace common
