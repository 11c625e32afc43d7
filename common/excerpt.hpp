// The form in which a message shows bytes taken from a user's file: short, and with every byte
// that a terminal could act on written as an escape, so that a failure message stays one line
// of plain text whatever the input holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// The most bytes of an offending token that a message shows.
constexpr std::size_t excerpt_length = 40;

// bytes as a message shows them: at most limit of them, followed by "..." when there are more;
// printable ASCII as it is, except the backslash, which is doubled; every other byte (control
// bytes, line ends, escape 0x1b, bytes of 0x7f and above) as \xNN in lower-case hex.
[[nodiscard]] std::string excerpt(std::string_view bytes, std::size_t limit = excerpt_length);

}  // namespace common
