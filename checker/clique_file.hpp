// Reading of a clique file, the output format of korvex: lines of decimal vertex numbers
// separated by single blanks, each ended by a line feed. Every line is checked against that
// format as it is read, so that input which is not a clique file is refused with the number of
// the offending line instead of being read as something else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/block_reader.hpp"

namespace tarnic {

// The largest vertex number a line may hold: korvex numbers vertices with 32-bit ints.
inline constexpr std::int64_t largest_vertex = INT32_MAX;

// A clique file open for reading, and the number of lines read from it since it was opened or
// last rewound.
struct CliqueFile {
  common::BlockReader in;
  std::int64_t line = 0;
};

// What is wrong with a line that is not in the clique file format.
enum class LineFault {
  empty,             // the line holds nothing
  leading_blank,     // a blank before the first number
  double_blank,      // two blanks in a row
  trailing_blank,    // a blank after the last number
  bad_character,     // a byte that is neither a digit, a blank nor a line end
  lone_return,       // a carriage return that is not directly followed by a line feed
  number_too_large,  // a vertex number above largest_vertex
};

// Opens path; a file that is no regular file (a pipe, a FIFO, /dev/stdin) is read whole into
// memory at once, so that it can be read again from its start. Raises common::Failure(1) in
// the system form, "Unable to open clique file "path"", when it cannot be opened, and as
// common::BlockReader::read_whole does.
void open_clique_file(CliqueFile& file, const std::string& path);

// Starts again at the first line.
void rewind_clique_file(CliqueFile& file);

// Raises common::Failure(1) naming the file, the line being read (file.line + 1) and the fault;
// byte is the offending byte of a bad_character fault.
[[noreturn]] void fail_line(const CliqueFile& file, LineFault fault, char byte = '\0');

// Reads the next line and calls add(vertex) with each of its numbers in line order. A carriage
// return directly before the line feed belongs to the line end, and a last line without a line
// feed is a line like any other. Returns false, calling nothing, at the end of the file. Raises
// common::Failure(1) through fail_line when the line is not in the format (nothing of it is
// left unread then), and as common::BlockReader does on a read error.
template <class Add>
bool read_clique_line(CliqueFile& file, Add&& add) {
  std::int64_t value = -1;  // the number being read; -1 before its first digit
  bool any_number = false;  // a number of this line has ended at a blank
  bool any_byte = false;
  for (;;) {
    const std::string_view window = file.in.window();
    if (window.empty()) {
      if (file.in.refill()) {
        continue;
      }
      if (!any_byte) {
        return false;
      }
      // The last line, without a line feed.
      if (value < 0) {
        fail_line(file, any_number ? LineFault::trailing_blank : LineFault::empty);
      }
      add(static_cast<std::int32_t>(value));
      ++file.line;
      return true;
    }
    any_byte = true;
    std::size_t i = 0;
    for (; i < window.size(); ++i) {
      const char c = window[i];
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
        if (value > largest_vertex) {
          fail_line(file, LineFault::number_too_large);
        }
      } else if (c == ' ') {
        if (value < 0) {
          fail_line(file, any_number ? LineFault::double_blank : LineFault::leading_blank);
        }
        add(static_cast<std::int32_t>(value));
        any_number = true;
        value = -1;
      } else if (c == '\n' || c == '\r') {
        if (c == '\r') {
          if (i + 1 == window.size()) {
            break;  // the byte after it is not read yet
          }
          if (window[i + 1] != '\n') {
            fail_line(file, LineFault::lone_return);
          }
          ++i;
        }
        if (value < 0) {
          fail_line(file, any_number ? LineFault::trailing_blank : LineFault::empty);
        }
        add(static_cast<std::int32_t>(value));
        file.in.consume(i + 1);
        ++file.line;
        return true;
      } else {
        fail_line(file, LineFault::bad_character, c);
      }
    }
    file.in.consume(i);
    if (i < window.size() && !file.in.refill()) {
      fail_line(file, LineFault::lone_return);  // a carriage return is the file's last byte
    }
  }
}

}  // namespace tarnic
