// A text input read line by line, gzip data decompressed through zlib, so that a gzip-compressed
// file, a plain file and standard input ("-") are read alike. Gzip data is read whole or refused:
// every member complete with its checks, nothing but further members after the first. The
// readers of users' graph and query files read through this; the classic numbered graph reader
// of the graph store keeps its own block reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace readers {

// The longest line any reader accepts: a longer one is refused as soon as it is seen, before it
// costs more memory.
constexpr std::size_t max_line_length = std::size_t{1} << 24;

// The refusal of line number line of the input name: longer than max_line_length.
[[noreturn]] void refuse_long_line(const std::string& name, std::int64_t line);

// How an input looks before any of it is consumed: its first bytes and what kind of file it is.
struct InputKind {
  bool compressed = false;      // gzip data, decompressed while read
  bool standard_input = false;  // the path was "-"
  bool regular_file = false;    // a regular file the graph store can open by its path
  std::uint64_t size = 0;       // the bytes of a regular file when opened
};

class InputSource {
 public:
  // How much of the input peek() shows at most.
  static constexpr std::size_t block_size = std::size_t{1} << 20;

  InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;
  InputSource(InputSource&& other) noexcept;
  InputSource& operator=(InputSource&& other) noexcept;
  ~InputSource();

  // Opens path ("-": standard input) for reading; input that starts with the two bytes of a gzip
  // header is gzip data. Raises common::Failure(1) naming the file and the system's reason when
  // it cannot be opened or is a directory.
  void open(const std::string& path);

  // The first bytes of the input (up to block_size, fewer at its end), consuming nothing.
  [[nodiscard]] std::string_view peek();
  [[nodiscard]] const InputKind& kind() const noexcept { return kind_; }

  // The next line, without its line feed and a carriage return before it; false at the end of
  // the input. A line longer than max_line_length, a read error and damaged gzip data raise
  // common::Failure(1) "Error reading \"<name>\": <reason>": "compressed data ends early" for a
  // stream cut inside a member, "trailing bytes after the compressed data" for anything after a
  // member that is not another member, zlib's reason for the rest (a bad check value, length or
  // block). peek() raises the same.
  // The view stays valid until the next call.
  [[nodiscard]] bool next_line(std::string_view& line);
  // As next_line when the next line is wholly in the buffer already; false, consuming nothing,
  // when reading it needs more of the input. Views returned by earlier calls stay valid then,
  // so a caller can hold the lines of a whole buffer until this returns false.
  [[nodiscard]] bool next_buffered_line(std::string_view& line);
  // The number of the line next_line returned last, from 1.
  [[nodiscard]] std::int64_t line_number() const noexcept { return line_number_; }

  // The path as given; "standard input" for "-", as messages name it.
  [[nodiscard]] const std::string& name() const noexcept { return name_; }

 private:
  bool fill();
  void close() noexcept;
  // Takes the line of length bytes at the window's start, followed by consumed bytes.
  void take_line(std::string_view& line, std::size_t length, std::size_t consumed);
  [[noreturn]] void refuse_long_line() const;

  struct Inflater;
  [[nodiscard]] std::size_t read_some(char* to, std::size_t room);
  bool fill_compressed(std::size_t room);
  bool read_compressed();
  [[noreturn]] void refuse_compressed(const char* reason) const;

  int fd_ = -1;
  std::unique_ptr<Inflater> inflater_;  // gzip data's decompression state; null for plain input
  std::string name_;
  InputKind kind_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::int64_t line_number_ = 0;
};

// A token as a message shows it: at most 40 bytes, control bytes (below 0x20, 0x7f, the C1
// controls U+0080 to U+009F) and bytes that are no part of valid UTF-8 written as \xNN so that
// no terminal sequence reaches the screen, "..." when cut.
[[nodiscard]] std::string shown(std::string_view token);
// A path or name as a message shows it: whole, escaped as shown() escapes.
[[nodiscard]] std::string escaped(std::string_view text);
// The same with the tab kept as it is, for a line of a file shown whole (a header line).
[[nodiscard]] std::string escaped_keeping_tabs(std::string_view text);

// The white-space separated tokens of a line (blanks, tabs, \v, \f, \r), appended to tokens
// after clearing it.
void split_tokens(std::string_view line, std::vector<std::string_view>& tokens);

}  // namespace readers
