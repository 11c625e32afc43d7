// Line reading for plain, gzip-compressed and standard input; gzip data is inflated by zlib and
// read whole or refused.
#include "readers/input_source.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "common/utf8.hpp"

namespace readers {

// The decompression of gzip data: the compressed bytes read and not yet inflated, and where the
// stream is. Members follow each other until the end of the input.
struct InputSource::Inflater {
  static constexpr std::size_t raw_size = std::size_t{1} << 17;
  z_stream stream{};
  std::vector<unsigned char> raw = std::vector<unsigned char>(raw_size);
  bool initialised = false;
  bool raw_end = false;     // the input has no bytes after those in raw
  bool member_end = false;  // the member inflated last is complete
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (initialised) {
      inflateEnd(&stream);
    }
  }
};

InputSource::InputSource() = default;

InputSource::InputSource(InputSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      inflater_(std::move(other.inflater_)),
      name_(std::move(other.name_)),
      kind_(other.kind_),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_),
      eof_(other.eof_),
      line_number_(other.line_number_) {}

InputSource& InputSource::operator=(InputSource&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    inflater_ = std::move(other.inflater_);
    name_ = std::move(other.name_);
    kind_ = other.kind_;
    buffer_ = std::move(other.buffer_);
    begin_ = other.begin_;
    end_ = other.end_;
    eof_ = other.eof_;
    line_number_ = other.line_number_;
  }
  return *this;
}

InputSource::~InputSource() { close(); }

void InputSource::close() noexcept {
  inflater_.reset();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::size_t InputSource::read_some(char* to, std::size_t room) {
  for (;;) {
    const ssize_t got = ::read(fd_, to, room);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      common::fail_system(1, "Error reading \"" + escaped(name_) + "\"");
    }
  }
}

void InputSource::open(const std::string& path) {
  close();
  kind_ = InputKind{};
  kind_.standard_input = path == "-";
  name_ = kind_.standard_input ? "standard input" : path;
  fd_ = kind_.standard_input ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY);
  if (fd_ < 0) {
    common::fail_system(1, "Unable to open \"" + escaped(name_) + "\"");
  }
  struct stat info {};
  if (::fstat(fd_, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      close();
      common::fail_system(1, "Unable to read \"" + escaped(name_) + "\"", EISDIR);
    }
    kind_.regular_file = S_ISREG(info.st_mode) && !kind_.standard_input;
    kind_.size = kind_.regular_file ? static_cast<std::uint64_t>(info.st_size) : 0;
  }
  buffer_.assign(block_size, '\0');
  begin_ = end_ = 0;
  eof_ = false;
  line_number_ = 0;
  // The first two bytes tell gzip data (1f 8b) from plain text, from a file or a pipe alike.
  // At most raw_size bytes are read for that, so that gzip data's fit the inflater's buffer.
  while (end_ < 2) {
    const std::size_t got = read_some(buffer_.data() + end_, Inflater::raw_size - end_);
    if (got == 0) {
      break;
    }
    end_ += got;
  }
  if (end_ >= 2 && static_cast<unsigned char>(buffer_[0]) == 0x1f &&
      static_cast<unsigned char>(buffer_[1]) == 0x8b) {
    inflater_ = std::make_unique<Inflater>();
    Inflater& z = *inflater_;
    if (inflateInit2(&z.stream, 15 + 16) != Z_OK) {  // a gzip wrapper, the largest window
      common::fail_system(1, "Unable to open \"" + escaped(name_) + "\"", ENOMEM);
    }
    z.initialised = true;
    std::memcpy(z.raw.data(), buffer_.data(), end_);
    z.stream.next_in = z.raw.data();
    z.stream.avail_in = static_cast<uInt>(end_);
    end_ = 0;
    kind_.compressed = true;
  }
}

void InputSource::refuse_compressed(const char* reason) const {
  common::fail(1, "Error reading \"%s\": %s\n", escaped(name_).c_str(), reason);
}

// Reads more compressed bytes after those not yet inflated; false at the end of the input.
bool InputSource::read_compressed() {
  Inflater& z = *inflater_;
  if (z.raw_end) {
    return false;
  }
  std::memmove(z.raw.data(), z.stream.next_in, z.stream.avail_in);
  const std::size_t got = read_some(reinterpret_cast<char*>(z.raw.data()) + z.stream.avail_in,
                                    z.raw.size() - z.stream.avail_in);
  z.stream.next_in = z.raw.data();
  z.stream.avail_in += static_cast<uInt>(got);
  z.raw_end = got == 0;
  return got > 0;
}

// Inflates into the room bytes after end_ until some text comes out (true) or the input ends
// after a complete member (false); damaged data is refused.
bool InputSource::fill_compressed(std::size_t room) {
  Inflater& z = *inflater_;
  z.stream.next_out = reinterpret_cast<unsigned char*>(buffer_.data() + end_);
  z.stream.avail_out = static_cast<uInt>(std::min<std::size_t>(room, 1U << 30));
  const uInt out_before = z.stream.avail_out;
  while (z.stream.avail_out == out_before) {
    if (z.member_end) {
      // After a complete member the input ends or holds another member, whose header starts
      // with 1f 8b.
      while (z.stream.avail_in < 2 && read_compressed()) {
      }
      if (z.stream.avail_in == 0) {
        return false;
      }
      if (z.stream.avail_in < 2 || z.stream.next_in[0] != 0x1f || z.stream.next_in[1] != 0x8b) {
        refuse_compressed("trailing bytes after the compressed data");
      }
      inflateReset(&z.stream);
      z.member_end = false;
    }
    if (z.stream.avail_in == 0 && !read_compressed()) {
      refuse_compressed("compressed data ends early");
    }
    switch (inflate(&z.stream, Z_NO_FLUSH)) {
      case Z_OK:
      case Z_BUF_ERROR:  // no progress possible: more input is read above
        break;
      case Z_STREAM_END:
        z.member_end = true;
        break;
      case Z_NEED_DICT:
        refuse_compressed("compressed data needs a preset dictionary");
      case Z_MEM_ERROR:
        common::fail_system(1, "Error reading \"" + escaped(name_) + "\"", ENOMEM);
      default:
        refuse_compressed(z.stream.msg != nullptr ? z.stream.msg : "compressed data error");
    }
  }
  end_ += out_before - z.stream.avail_out;
  return true;
}

bool InputSource::fill() {
  if (eof_ || fd_ < 0) {
    return false;
  }
  const std::size_t kept = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
  }
  if (buffer_.size() - end_ < block_size / 2) {
    buffer_.resize(end_ + block_size);
  }
  const std::size_t room = buffer_.size() - end_;
  if (inflater_ != nullptr) {
    eof_ = !fill_compressed(room);
    return !eof_;
  }
  const std::size_t got = read_some(buffer_.data() + end_, room);
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

std::string_view InputSource::peek() {
  while (end_ - begin_ < block_size && fill()) {
  }
  const std::size_t size = std::min(end_ - begin_, block_size);
  return {buffer_.data() + begin_, size};
}

void refuse_long_line(const std::string& name, std::int64_t line) {
  common::fail(1, "Line %lld of \"%s\" is longer than %zu bytes\n", static_cast<long long>(line),
               escaped(name).c_str(), max_line_length);
}

// line_number_ counts the lines already taken, so the refused line is the next one.
void InputSource::refuse_long_line() const { readers::refuse_long_line(name_, line_number_ + 1); }

bool InputSource::next_line(std::string_view& line) {
  std::size_t searched = 0;  // bytes of the window known to hold no line feed
  for (;;) {
    // Computed anew on each pass, as fill() can move or reallocate the bytes; searched is relative
    // to the window's start and stays right.
    const char* const start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* found = std::memchr(start + searched, '\n', available - searched);
    std::size_t length = 0;
    if (found != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
    } else {
      searched = available;
      // With exactly max_line_length bytes searched the line feed may still come next, so one more
      // read is allowed.
      if (searched <= max_line_length && fill()) {
        continue;
      }
      if (searched > max_line_length) {
        refuse_long_line();
      }
      // fill() may have moved the window to the buffer's start before it found the end:
      // take_line reads the line from the window as it is now.
      length = end_ - begin_;  // the last line, without a line feed
      // Input that ends in a line feed yields no extra empty line; an empty line within it has
      // found set and is returned.
      if (length == 0) {
        return false;
      }
    }
    take_line(line, length, found != nullptr ? length + 1 : length);
    return true;
  }
}

// Never calls fill(), which is what keeps earlier views in place. A last line without a line feed
// is therefore left to next_line().
bool InputSource::next_buffered_line(std::string_view& line) {
  const char* start = buffer_.data() + begin_;
  const void* found = std::memchr(start, '\n', end_ - begin_);
  if (found == nullptr) {
    return false;
  }
  const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
  take_line(line, length, length + 1);
  return true;
}

void InputSource::take_line(std::string_view& line, std::size_t length, std::size_t consumed) {
  // A line feed can turn up beyond the limit within one block read, so found lines are checked
  // too; a carriage return still counts here.
  if (length > max_line_length) {
    refuse_long_line();
  }
  line = std::string_view(buffer_.data() + begin_, length);
  begin_ += consumed;
  // For "ab\r\n" length is 3 and consumed 4, and the view becomes "ab".
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  ++line_number_;
}

std::string shown(std::string_view token) {
  constexpr std::size_t limit = 40;
  // Cut before escaping, so the limit counts bytes of the token: 40 control bytes give 160
  // characters.
  std::string text = escaped(token.substr(0, limit));
  if (token.size() > limit) {
    text += "...";
  }
  return text;
}

namespace {

void append_hex(std::string& text, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  text += escaped;
}

// Control bytes (below 0x20, 0x7f), the C1 controls U+0080 to U+009F (both bytes of their
// UTF-8 form) and every byte that is no part of valid UTF-8 as \xNN; the rest as it is.
std::string escape_controls(std::string_view token, bool keep_tabs) {
  std::string text;
  while (!token.empty()) {
    const auto byte = static_cast<unsigned char>(token[0]);
    std::size_t length = 1;
    if (byte >= 0x80) {
      length = std::max<std::size_t>(common::utf8_length(token), 1);
      if (length == 1 || common::is_c1_control(token, length)) {
        for (std::size_t i = 0; i < length; ++i) {
          append_hex(text, static_cast<unsigned char>(token[i]));
        }
      } else {
        text.append(token.substr(0, length));
      }
    } else if ((byte < 0x20 && !(keep_tabs && byte == '\t')) || byte == 0x7f) {
      append_hex(text, byte);
    } else {
      text += static_cast<char>(byte);
    }
    token.remove_prefix(length);
  }
  return text;
}

}  // namespace

std::string escaped(std::string_view token) { return escape_controls(token, false); }

std::string escaped_keeping_tabs(std::string_view token) { return escape_controls(token, true); }

void split_tokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  common::for_each_word(line, [&tokens](std::string_view word) { tokens.push_back(word); });
}

}  // namespace readers
