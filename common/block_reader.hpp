// Sequential reading of a text file in large blocks, and the scanning of white-space separated
// decimal numbers on top of it. Every text parser of the project reads through this, so that no
// parser pays for per-character or per-number library calls.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// A file opened for reading, buffered in blocks. The unconsumed bytes of the buffer are the
// window; refill() keeps them and appends the next block, growing the buffer when a token is
// longer than the room left, so a token of any length can be seen whole.
class BlockReader {
 public:
  static constexpr std::size_t block_size = std::size_t{1} << 20;

  BlockReader() = default;
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  BlockReader(BlockReader&&) noexcept = default;
  BlockReader& operator=(BlockReader&&) noexcept = default;
  ~BlockReader() = default;

  // Opens path for reading. Returns false, with errno set by the failed call, when it cannot be
  // opened; the reader is then closed.
  [[nodiscard]] bool open(const std::string& path);
  // Reads bytes held in memory (kept by the reader) as if they were a file named name. Returns
  // false, with errno set, when the memory stream cannot be opened.
  [[nodiscard]] bool open_bytes(std::vector<char> bytes, const std::string& name);

  // The bytes read and not yet consumed. Empty at the start and whenever everything read so far
  // has been consumed; refill() tells whether more follows.
  [[nodiscard]] std::string_view window() const noexcept {
    return {buffer_.data() + begin_, end_ - begin_};
  }
  // Marks the first count bytes of the window as consumed (count <= window().size()).
  void consume(std::size_t count) noexcept { begin_ += count; }

  // Reads the next block behind the window. Returns false at the end of the file, when nothing
  // more was read. A read error raises Failure(1) naming the file.
  bool refill();

  // True when the window is empty and the file has no more bytes.
  [[nodiscard]] bool at_end() { return begin_ == end_ && !refill(); }

  // Reads the rest of the file into the buffer, so that rewind() starts again from memory: for
  // a pipe or a FIFO, which cannot be read twice. Requires that nothing was consumed since the
  // file was opened. Memory grows with the file; a read error or a failed allocation raises
  // Failure(1) naming the file.
  void read_whole();

  // Starts again from the first byte of the file (of the memory after read_whole()).
  void rewind();

  // The byte of the file that the window starts at: the bytes consumed since the file's start.
  [[nodiscard]] std::uint64_t position() const noexcept { return buffer_start_ + begin_; }

  // Continues reading at byte offset of the file (a regular file). A failed seek raises
  // Failure(1) naming the file.
  void seek(std::uint64_t offset);

  [[nodiscard]] const std::string& path() const noexcept { return path_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string path_;
  std::vector<char> buffer_;
  std::vector<char> bytes_;  // what open_bytes reads
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t buffer_start_ = 0;  // the file offset of buffer_[0]
  bool eof_ = false;
  bool whole_ = false;  // the whole file is in buffer_ (read_whole)
};

// True for the bytes that C's isspace accepts in the "C" locale.
[[nodiscard]] constexpr bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Calls take(word) for every run of bytes of text that are no white space (is_space), in order.
template <class Take>
void for_each_word(std::string_view text, const Take& take) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) {
      ++i;
    }
    if (i > start) {
      take(text.substr(start, i - start));
    }
  }
}

enum class ScanStatus {
  ok,       // a number was read into the result
  end,      // only white space was left before the end of the file
  invalid,  // the next token is not a decimal integer of the type (e.g. "12x", "-3" as unsigned)
  out_of_range,  // the next token is a decimal integer too large for the type, or longer than
                 // longest_number_token
};

// Skips white space and reads the next token as a decimal integer of type T: digits with an
// optional leading '-' (signed types only) or '+'. The whole token, up to the next white space
// or the end of the file, must be the number. On any status but ok, the result is unchanged and
// the offending token is left at the start of the window (not necessarily whole: see
// longest_number_token).
template <std::integral T>
[[nodiscard]] ScanStatus scan_number(BlockReader& in, T& result);

// Skips white space. Returns false when the end of the file follows.
[[nodiscard]] bool skip_space(BlockReader& in);

// The length of the token at the start of the window (non-white-space bytes), refilling as
// needed so that the whole token lies in the window.
[[nodiscard]] std::size_t token_length(BlockReader& in);

// The length of the token at the start of the window, but at most limit: the reader is refilled
// only until the token ends or limit of its bytes lie in the window, so that a huge token costs
// no more than limit bytes of buffer.
[[nodiscard]] std::size_t token_length_up_to(BlockReader& in, std::size_t limit);

// Consumes the token at the start of the window, however long, without holding it whole.
void skip_token(BlockReader& in);

// The token at the start of the window as a message shows it: an escaped excerpt of at most
// excerpt_length bytes (see excerpt), read without holding more of the token than that.
[[nodiscard]] std::string shown_token(BlockReader& in);

// The longest token that scan_number reads as a number. Every decimal integer of 64 bits is
// far shorter, so a longer token is refused as soon as this many of its bytes are seen, padded
// with leading zeros or not, without buffering the rest of it.
constexpr std::size_t longest_number_token = 256;

// True when token is a decimal integer as written: an optional sign and at least one digit.
[[nodiscard]] constexpr bool is_decimal(std::string_view token) noexcept {
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    token.remove_prefix(1);
  }
  if (token.empty()) {
    return false;
  }
  for (const char c : token) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

template <std::integral T>
ScanStatus scan_number(BlockReader& in, T& result) {
  if (!skip_space(in)) {
    return ScanStatus::end;
  }
  const std::size_t length = token_length_up_to(in, longest_number_token + 1);
  const std::string_view token = in.window().substr(0, length);
  if (length > longest_number_token) {
    return is_decimal(token) ? ScanStatus::out_of_range : ScanStatus::invalid;
  }
  std::string_view digits = token;
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') {
    digits.remove_prefix(1);
  }
  if constexpr (std::unsigned_integral<T>) {
    if (!digits.empty() && digits.front() == '-') {
      return ScanStatus::invalid;
    }
  }
  T value{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    // A decimal too large for T, not one that only starts like one ("99999999999x").
    return is_decimal(token) ? ScanStatus::out_of_range : ScanStatus::invalid;
  }
  if (error != std::errc{} || end != digits.data() + digits.size()) {
    return ScanStatus::invalid;
  }
  result = value;
  in.consume(length);
  return ScanStatus::ok;
}

}  // namespace common
