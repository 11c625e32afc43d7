// Validation of UTF-8 for the writers of names and messages, which keep valid UTF-8 as it is
// and escape every other byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace common {

// The length (2 to 4) of the valid UTF-8 sequence of a non-ASCII character at the start of
// text: no overlong form, no surrogate, nothing beyond U+10FFFF; 0 when there is none (also for
// an ASCII byte and for empty text).
[[nodiscard]] inline std::size_t utf8_length(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fU;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fU;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07U;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xc0U) != 0x80U) {
      return 0;
    }
    code = (code << 6) | (byte & 0x3fU);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
    return 0;
  }
  return length;
}

// True when the valid UTF-8 sequence of length bytes at the start of text (see utf8_length) is
// a C1 control character (U+0080 to U+009F), which terminals may take for a control sequence.
[[nodiscard]] inline bool is_c1_control(std::string_view text, std::size_t length) {
  return length == 2 && static_cast<unsigned char>(text[0]) == 0xc2 &&
         static_cast<unsigned char>(text[1]) < 0xa0;
}

}  // namespace common
