// The bits of a 64-bit key mixed (the finaliser of splitmix64), so that keys that differ in a few
// low bits (nearby vertex numbers, integer ids with regular gaps) differ in every bit: for the
// home slot of a hash table and for hashes built from several keys.
#pragma once

#include <cstdint>

namespace common {

[[nodiscard]] constexpr std::uint64_t mix_bits(std::uint64_t x) noexcept {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace common
