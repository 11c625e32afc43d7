// libFuzzer target of the input source's gzip reading: a text is compressed in one or two
// members and then damaged (cut inside a member, a byte of a member's deflate data or trailer
// inverted, bytes that are no member appended, the second member cut) or left whole. A whole
// stream must read back to the text line by line; a damaged one must be refused with "Error
// reading" naming the input, from the file and from standard input alike. Fuzz code only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/failure.hpp"
#include "readers/fuzz_input.hpp"
#include "readers/input_source.hpp"

namespace {

using readers_fuzz::check;

// The fuzz input: one byte of mode, four bytes of damage position and value, the text.
struct Damage {
  enum Kind : std::uint8_t { none, cut, invert, append, cut_second };
  Kind kind = none;
  bool two_members = false;
  bool standard_input = false;
  std::uint32_t where = 0;
};

Damage damage_of(const std::uint8_t* data, std::size_t size) {
  Damage d;
  if (size < 5) {
    return d;
  }
  d.kind = static_cast<Damage::Kind>(data[0] % 5);
  d.two_members = (data[0] & 0x08) != 0;
  d.standard_input = (data[0] & 0x10) != 0;
  d.where = static_cast<std::uint32_t>(data[1]) | static_cast<std::uint32_t>(data[2]) << 8 |
            static_cast<std::uint32_t>(data[3]) << 16 | static_cast<std::uint32_t>(data[4]) << 24;
  return d;
}

// The start of the second member of stream, the gzip data of text made by readers_fuzz::gzip
// (its first member's size); the whole size when there is one member.
std::size_t second_member_at(std::string_view text, bool two_members, const std::string& stream) {
  if (!two_members) {
    return stream.size();
  }
  return readers_fuzz::gzip(text.substr(0, text.size() / 2), false).size();
}

// The stream damaged as d says; false when the damage does not apply (the stream is kept whole).
bool apply(const Damage& d, std::string& stream, std::size_t second, const std::uint8_t* extra,
           std::size_t extra_size) {
  switch (d.kind) {
    case Damage::none:
      return false;
    case Damage::cut: {  // kept: at least the two bytes that make it gzip data, not all of it
      // A cut at the end of the first member leaves a whole stream: one byte more is kept.
      std::size_t keep = 2 + d.where % (stream.size() - 2);
      keep += keep == second ? 1 : 0;
      stream.resize(keep);
      return true;
    }
    case Damage::invert: {
      // A byte of a member past its fixed header (magic, method, flags, time, extra flags,
      // system: the last four change nothing that is checked), all its bits inverted, so that
      // the padding bits of the deflate data can never take all of the change.
      const std::size_t member_begin = d.where % 2 == 1 && second < stream.size() ? second : 0;
      const std::size_t member_end = member_begin == 0 ? second : stream.size();
      if (member_end - member_begin <= 10) {
        return false;
      }
      const std::size_t at = member_begin + 10 + d.where / 2 % (member_end - member_begin - 10);
      stream[at] = static_cast<char>(~static_cast<unsigned char>(stream[at]));
      return true;
    }
    case Damage::append: {
      // One byte or more that cannot start a member.
      std::string after(reinterpret_cast<const char*>(extra), extra_size % 16);
      after.insert(after.begin(), static_cast<char>(d.where % 256 == 0x1f ? 0x1e : d.where % 256));
      stream += after;
      return true;
    }
    case Damage::cut_second: {  // the first member whole, one byte or more of the second
      const std::size_t second_size = stream.size() - second;
      if (second_size < 2) {
        return false;
      }
      stream.resize(second + 1 + d.where % (second_size - 1));
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Damage d = damage_of(data, size);
  const std::size_t skip = size < 5 ? size : 5;
  const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);
  std::string stream = readers_fuzz::gzip(text, d.two_members);
  const std::size_t second = second_member_at(text, d.two_members, stream);
  const bool damaged = apply(d, stream, second, data + skip, size - skip);

  static const readers_fuzz::FuzzFile file("korvex-gzip-damage-fuzz.");
  {
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    check(out != nullptr, "temporary file");
    check(std::fwrite(stream.data(), 1, stream.size(), out) == stream.size(), "write");
    check(std::fclose(out) == 0, "close");
  }
  const std::string name = d.standard_input ? "standard input" : file.path;
  std::string read_back;
  bool refused = false;
  file.read_as(d.standard_input, [&](const std::string& path) {
    try {
      readers::InputSource in;
      in.open(path);
      check(in.kind().compressed, "gzip data is read as such");
      std::string_view line;
      while (in.next_line(line)) {
        read_back.append(line).append("\n");
      }
    } catch (const common::Failure& failure) {
      refused = true;
      check(failure.status() == 1, "refused with status 1");
      check(failure.message().rfind("Error reading \"" + readers::escaped(name) + "\": ", 0) == 0 ||
                failure.message().rfind("Line ", 0) == 0,
            "the refusal names the input");
    }
    return 0;
  });
  if (damaged) {
    check(refused, "a damaged gzip stream is refused");
    return 0;
  }
  if (refused) {
    // Only a line beyond the longest one read may refuse a whole stream.
    check(text.size() > readers::max_line_length, "a whole gzip stream is read");
    return 0;
  }
  // The lines read back, each with a line feed, are the text's lines: carriage returns before a
  // line feed are dropped.
  std::string expected;
  for (std::string_view line : readers_fuzz::lines_of(text)) {
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    expected.append(line).append("\n");
  }
  check(read_back == expected, "a whole gzip stream reads back to its text");
  return 0;
}
