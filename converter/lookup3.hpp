// The lookup3 hash functions (public domain, 2006): 32-bit hashes of word arrays and byte
// strings under a caller-chosen seed. Every function returns exactly the value of the published
// algorithm of the same name, for keys at any address, and reads no byte past the key's end.
// The functions are pure: they keep no state and may be called from any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lookup3 {

// Hashes the length 32-bit words at k under the seed initval. A key of length 0 gives
// 0xdeadbeef + initval. On a little-endian machine the result equals hashlittle of the same
// 4 * length bytes.
[[nodiscard]] std::uint32_t hashword(const std::uint32_t* k, std::size_t length,
                                     std::uint32_t initval) noexcept;

// Two hashes of the length words at k at the cost of one. On entry *pc is the primary seed and
// *pb the secondary seed; on return *pc holds the primary hash and *pb the secondary hash. With
// *pb = 0 on entry, *pc receives hashword(k, length, *pc).
void hashword2(const std::uint32_t* k, std::size_t length, std::uint32_t* pc,
               std::uint32_t* pb) noexcept;

// Hashes the length bytes at key under the seed initval, taking each group of four bytes as a
// little-endian word. The key may lie at any address; a key of length 0 gives
// 0xdeadbeef + initval.
[[nodiscard]] std::uint32_t hashlittle(const void* key, std::size_t length,
                                       std::uint32_t initval) noexcept;

// Two hashes of the length bytes at key, as hashlittle takes them, through *pc (primary seed
// in, primary hash out) and *pb (secondary seed in, secondary hash out). With *pb = 0 on entry,
// *pc receives hashlittle(key, length, *pc).
void hashlittle2(const void* key, std::size_t length, std::uint32_t* pc,
                 std::uint32_t* pb) noexcept;

// As hashlittle, but each group of four bytes is taken as a big-endian word (first byte most
// significant), so the result differs from hashlittle's for keys of one byte or more.
[[nodiscard]] std::uint32_t hashbig(const void* key, std::size_t length,
                                    std::uint32_t initval) noexcept;

}  // namespace lookup3
