// Line reading through zlib's transparent reader, for plain, compressed and standard input.
#include "input_source.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "block_reader.hpp"
#include "failure.hpp"

namespace readers {

namespace {

gzFile as_gz(void* file) { return static_cast<gzFile>(file); }

}  // namespace

// Nulling other.file_ leaves one owner of the gzFile, so the moved-from object's destructor closes
// nothing.
InputSource::InputSource(InputSource&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      name_(std::move(other.name_)),
      kind_(other.kind_),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_),
      eof_(other.eof_),
      line_number_(other.line_number_) {}

InputSource& InputSource::operator=(InputSource&& other) noexcept {
  if (this != &other) {
    // The handle held so far must be closed before file_ is overwritten, or it would leak.
    close();
    file_ = std::exchange(other.file_, nullptr);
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
  if (file_ != nullptr) {
    gzclose(as_gz(file_));
    file_ = nullptr;
  }
}

void InputSource::open(const std::string& path) {
  close();
  kind_ = InputKind{};
  kind_.standard_input = path == "-";
  name_ = kind_.standard_input ? "standard input" : path;
  // Standard input is duplicated because gzclose() closes the descriptor it was given; descriptor
  // 0 itself stays open.
  const int fd = kind_.standard_input ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    common::fail_system(1, "Unable to open \"" + escaped(name_) + "\"");
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    // Opening a directory read-only succeeds, so it has to be turned away here. No call has failed
    // at this point, hence the explicit EISDIR.
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      common::fail_system(1, "Unable to read \"" + escaped(name_) + "\"", EISDIR);
    }
    // Standard input redirected from a regular file does not count as one, since "-" is no path to
    // open again.
    kind_.regular_file = S_ISREG(info.st_mode) && !kind_.standard_input;
    kind_.size = kind_.regular_file ? static_cast<std::uint64_t>(info.st_size) : 0;
  }
  // On success the gzFile owns fd and close() releases both; on failure fd is still ours to close.
  file_ = gzdopen(fd, "rb");
  if (file_ == nullptr) {
    ::close(fd);
    common::fail_system(1, "Unable to open \"" + escaped(name_) + "\"", ENOMEM);
  }
  // The buffer size must be set before the first read, and gzdirect() below already reads.
  gzbuffer(as_gz(file_), 1U << 17);
  // zlib reads the first bytes to tell gzip data from plain text, from a file or a pipe alike.
  kind_.compressed = gzdirect(as_gz(file_)) == 0;
  buffer_.assign(block_size, '\0');
  begin_ = end_ = 0;
  eof_ = false;
  line_number_ = 0;
}

// The unread bytes are the window from begin_ to end_. This moves them to the buffer's start and
// appends what gzread() delivers, so earlier views and pointers into the buffer no longer hold.
// False means that nothing was added; bytes may still be waiting in the window.
bool InputSource::fill() {
  if (eof_ || file_ == nullptr) {
    return false;
  }
  const std::size_t kept = end_ - begin_;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
  }
  // Keeps at least half a block free for each read: with end_ at 600000 in a buffer of 1048576,
  // 448576 bytes are left, under 524288, so the buffer grows to 1648576.
  if (buffer_.size() - end_ < block_size / 2) {
    buffer_.resize(end_ + block_size);
  }
  const std::size_t room = buffer_.size() - end_;
  const int got = gzread(as_gz(file_), buffer_.data() + end_, static_cast<unsigned>(room));
  if (got < 0) {
    int code = 0;
    const char* text = gzerror(as_gz(file_), &code);
    // Z_ERRNO means a system call failed and errno holds the reason; other codes come with zlib's
    // own text.
    if (code == Z_ERRNO) {
      common::fail_system(1, "Error reading \"" + escaped(name_) + "\"");
    }
    common::fail(1, "Error reading \"%s\": %s\n", escaped(name_).c_str(), text);
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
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

std::string escape_controls(std::string_view token, bool keep_tabs) {
  std::string text;
  for (const char c : token) {
    // As a signed char, bytes from 0x80 up would be negative and pass for control bytes; unsigned,
    // they are copied unchanged, which keeps UTF-8 text readable.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && !(keep_tabs && c == '\t')) || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

}  // namespace

std::string escaped(std::string_view token) { return escape_controls(token, false); }

std::string escaped_keeping_tabs(std::string_view token) { return escape_controls(token, true); }

// The tokens are views into line and last only as long as its bytes do.
void split_tokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && common::is_space(line[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && !common::is_space(line[i])) {
      ++i;
    }
    // Trailing white space leaves an empty run at the end, which is no token; a blank line gives
    // none.
    if (i > start) {
      tokens.push_back(line.substr(start, i - start));
    }
  }
}

}  // namespace readers
