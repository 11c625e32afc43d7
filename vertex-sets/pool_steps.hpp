// Steps shared by the pool operations, the set algebra and the neighbourhood graph: slot
// arithmetic on the current block, the checked system allocation, and moving a set that has
// outgrown its block.
#pragma once

#include <cstddef>

#include "vertex-sets/velmo.hpp"

namespace velmo::detail {

// The most vertices a set may hold: a fresh block's slots from 3 to 9,999.
inline constexpr std::ptrdiff_t max_set_vertices = VS_BLOCK_SLOTS - 4;

// The highest end index that a copy or a union may reach in the current block; past it the set is
// placed in, or moved to, a new block.
inline constexpr std::ptrdiff_t last_end_index = VS_BLOCK_SLOTS - 1;

// The number of vertices of `a`.
[[nodiscard]] inline std::ptrdiff_t setSize(PVertexSet a) { return a->p - a - 1; }

// The position of `slot` in the current block.
[[nodiscard]] inline std::ptrdiff_t slotIndex(PVertexSet slot) { return slot - current_block; }

// The header of the current block's top set.
[[nodiscard]] inline PVertexSet topSet() { return current_block[1].p; }

// `bytes` from the system allocator (at least one byte, so that an empty request cannot look
// like a failure). On failure prints `message` through perror and ends the program with `status`.
[[nodiscard]] void* allocateOrExit(std::size_t bytes, const char* message, int status);

// An array of `count` elements of T from the system allocator, as `allocateOrExit`.
template <typename T>
[[nodiscard]] T* allocateArrayOrExit(std::size_t count, const char* message, int status) {
  // T may itself be a pointer (the neighbourhood array holds set pointers).
  // NOLINTNEXTLINE(bugprone-sizeof-expression)
  return static_cast<T*>(allocateOrExit(sizeof(T) * count, message, status));
}

// Adds a block and copies the vertex slots of `a` to its slot 3 onward, behind a header at slot 2,
// which is the block's top set. Returns that header; `a`'s old slots stay behind, part of no set.
[[nodiscard]] PVertexSet moveSet(PVertexSet a);

}  // namespace velmo::detail
