// What the readers' libFuzzer targets share: the plain splitting of a text into lines and tokens
// that their reference readings use, gzip data made in memory, and the temporary file of the
// process, read by its path or as standard input. Fuzz code only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "common/block_reader.hpp"

namespace readers_fuzz {

// Aborts, naming what failed, unless condition holds: libFuzzer keeps the input.
inline void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "readers fuzz check failed: %s\n", what);
    std::abort();
  }
}

// The white-space separated tokens of text (blanks, tabs, \v, \f, \r, line feeds).
inline std::vector<std::string_view> tokens_of(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (common::is_space(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && !common::is_space(text[i])) {
      ++i;
    }
    tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

// The lines of text: each ends at a line feed, and a last one without it counts unless empty.
inline std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// The bytes as gzip data, in one member or, split in the middle, two.
inline std::string gzip(std::string_view text, bool two_members) {
  std::string out;
  const std::size_t half = two_members ? text.size() / 2 : text.size();
  for (const std::string_view part : {text.substr(0, half), text.substr(half)}) {
    if (part.empty() && !out.empty()) {
      continue;
    }
    z_stream z{};
    check(deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK, "deflateInit2");
    std::string member(deflateBound(&z, part.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
    z.avail_in = static_cast<uInt>(part.size());
    z.next_out = reinterpret_cast<Bytef*>(member.data());
    z.avail_out = static_cast<uInt>(member.size());
    check(deflate(&z, Z_FINISH) == Z_STREAM_END, "deflate");
    member.resize(z.total_out);
    deflateEnd(&z);
    out += member;
  }
  return out;
}

// The temporary file of this process, /tmp/<stem>.<process id>, removed at its end.
struct FuzzFile {
  std::string path;
  int saved_input = ::dup(STDIN_FILENO);
  explicit FuzzFile(const std::string& stem) : path("/tmp/" + stem + std::to_string(::getpid())) {}
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;
  ~FuzzFile() { std::remove(path.c_str()); }

  // read(path) by the file's path, or read("-") with the file as standard input (restored
  // afterwards, also when read throws).
  template <class Read>
  auto read_as(bool standard_input, Read read) const {
    if (!standard_input) {
      return read(path);
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    check(fd >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO, "standard input");
    ::close(fd);
    struct Restore {
      int saved;
      ~Restore() { ::dup2(saved, STDIN_FILENO); }
    } restore{saved_input};
    return read(std::string("-"));
  }
};

}  // namespace readers_fuzz
