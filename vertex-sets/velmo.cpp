// The block pool of velmo: making, copying and moving sets, and adding and removing single
// vertices. The first free slot of the current block is always the end of its top set.
#include "vertex-sets/velmo.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "vertex-sets/pool_steps.hpp"

namespace velmo {

// The pool's state is part of the library's interface (see velmo.hpp).
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
PVertexSet current_block = nullptr;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
PVertexSet vs_frame_pointer = nullptr;

namespace {

// The highest index at which `newVertexSet` still places a header: it leaves the header, its end
// slot and one more slot inside the block.
constexpr std::ptrdiff_t last_new_set_index = VS_BLOCK_SLOTS - 3;

// Gives a fresh block the layout of an empty one: `previous` in slot 0, and slot 2 standing as
// the top set whose end, the first free slot, is slot 2 itself.
void layOutBlock(PVertexSet block, PVertexSet previous) {
  block[0].p = previous;
  block[1].p = block + 2;
  block[2].p = block + 2;
}

}  // namespace

namespace detail {

void* allocateOrExit(std::size_t bytes, const char* message, int status) {
  void* memory = std::malloc(std::max<std::size_t>(bytes, 1));
  if (memory == nullptr) {
    std::perror(message);
    std::exit(status);
  }
  return memory;
}

PVertexSet moveSet(PVertexSet a) {
  assert(setSize(a) <= max_set_vertices);
  allocateNewBlock();
  const PVertexSet header = current_block + 2;
  const PVertexSet end = std::copy(a + 1, a->p, header + 1);
  header->p = end;
  return header;
}

}  // namespace detail

using detail::setSize;
using detail::slotIndex;
using detail::topSet;

void init() {
  auto* block = detail::allocateArrayOrExit<vs>(VS_BLOCK_SLOTS,
                                                "Error allocating memory for vertex sets: ", 1);
  layOutBlock(block, nullptr);
  current_block = block;
}

void cleanup() {
  PVertexSet block = current_block;
  while (block != nullptr) {
    const PVertexSet previous = block[0].p;
    std::free(block);
    block = previous;
  }
  current_block = nullptr;
}

void allocateNewBlock() {
  auto* block = detail::allocateArrayOrExit<vs>(VS_BLOCK_SLOTS,
                                                "Error allocating memory for new vertex sets: ", 1);
  layOutBlock(block, current_block);
  current_block = block;
  vs_frame_pointer = block + 2;
}

PVertexSet newVertexSet() {
  assert(current_block != nullptr);
  PVertexSet header = topSet()->p;
  if (slotIndex(header) > last_new_set_index) {
    allocateNewBlock();
    header = current_block + 2;
  }
  header->p = header + 1;
  current_block[1].p = header;
  return header;
}

PVertexSet setCopy(PVertexSet a) {
  assert(current_block != nullptr);
  assert(setSize(a) <= detail::max_set_vertices);
  const std::ptrdiff_t n = setSize(a);
  PVertexSet header = topSet()->p;
  if (slotIndex(header) + n + 1 > detail::last_end_index) {
    allocateNewBlock();
    header = current_block + 2;
  }
  header->p = std::copy(a + 1, a->p, header + 1);
  current_block[1].p = header;
  return header;
}

PVertexSet deepCopy(PVertexSet a) {
  const std::ptrdiff_t n = setSize(a);
  auto* header = detail::allocateArrayOrExit<vs>(static_cast<std::size_t>(n + 1),
                                                 "Error allocating vertex set copy", 1);
  header->p = std::copy(a + 1, a->p, header + 1);
  return header;
}

PVertexSet addVertex(PVertex u, PVertexSet a) {
  assert(current_block != nullptr && a == topSet());
  assert(setSize(a) < detail::max_set_vertices);
  if (slotIndex(a->p) == VS_BLOCK_SLOTS) {
    a = detail::moveSet(a);
  }
  // Walk back from the last vertex, shifting every larger one up by a slot; the header's `v` is
  // never read.
  PVertexSet slot = a->p - 1;
  a->p += 1;
  while (slot != a && slot->v > u.v) {
    slot[1] = slot[0];
    --slot;
  }
  slot[1] = u;
  return a;
}

void removeVertex(PVertex u, PVertexSet a) {
  const PVertexSet found = std::lower_bound(
      a + 1, a->p, u.v, [](const vs& slot, std::uint32_t id) { return slot.v < id; });
  assert(found != a->p && found->v == u.v);
  std::copy(found + 1, a->p, found);
  a->p -= 1;
}

}  // namespace velmo
