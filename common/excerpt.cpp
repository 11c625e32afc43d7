// Escaped excerpts of input for messages.
#include "common/excerpt.hpp"

namespace common {

std::string excerpt(std::string_view bytes, std::size_t limit) {
  constexpr char hex[] = "0123456789abcdef";
  const std::string_view shown = bytes.substr(0, limit);
  std::string text;
  text.reserve(shown.size() + 8);
  for (const char c : shown) {
    // As a plain char, a byte of 0x80 or above could be negative and index before the hex table.
    const auto code = static_cast<unsigned char>(c);
    if (code == '\\') {
      text += "\\\\";
    } else if (code >= 0x20 && code < 0x7f) {
      text += c;
    } else {
      text += "\\x";
      text += hex[code >> 4];
      text += hex[code & 0xf];
    }
  }
  // The limit counts input bytes, not output characters: 40 newlines become 160 characters with no
  // dots.
  if (bytes.size() > limit) {
    text += "...";
  }
  return text;
}

}  // namespace common
