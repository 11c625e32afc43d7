// Helpers of the velmo tests: distinct payload pointers, sets built from id lists, and the
// contents of a set read back as ids or as (id, payload) slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vertex-sets/velmo.hpp"

namespace velmo_test {

using Ids = std::vector<std::uint32_t>;
using Slots = std::vector<std::pair<std::uint32_t, const velmo::vs*>>;

// A payload pointer standing for (id, side): tests give the vertices of different sets different
// sides, so that a payload shows which set a slot came from. The library never follows them.
inline velmo::PVertexSet payload(std::uint32_t id, int side) {
  constexpr std::size_t span = 16384;
  static std::vector<velmo::vs> targets(2 * span);
  return &targets[static_cast<std::size_t>(side) * span + id % span];
}

// A new pool set (the new top set) holding `ids` with the payloads of `side`.
inline velmo::PVertexSet make_set(const Ids& ids, int side) {
  velmo::PVertexSet set = velmo::newVertexSet();
  for (const std::uint32_t id : ids) {
    set = velmo::addVertex(velmo::vs{id, payload(id, side)}, set);
  }
  return set;
}

// A new pool set whose header is the current first free slot and whose end is at index `end` of
// the current block, holding the ids 0, 1, 2, … with the payloads of side 0.
inline velmo::PVertexSet fill_to(std::ptrdiff_t end) {
  velmo::PVertexSet set = velmo::newVertexSet();
  const std::ptrdiff_t count = end - (set - velmo::current_block) - 1;
  for (std::ptrdiff_t id = 0; id < count; ++id) {
    const auto v = static_cast<std::uint32_t>(id);
    set = velmo::addVertex(velmo::vs{v, payload(v, 0)}, set);
  }
  return set;
}

// The ids `from` to `to`, both included, `step` apart.
inline Ids id_range(std::uint32_t from, std::uint32_t to, std::uint32_t step) {
  Ids ids;
  for (std::uint32_t id = from; id <= to; id += step) {
    ids.push_back(id);
  }
  return ids;
}

inline Ids ids_of(velmo::PVertexSet set) {
  Ids ids;
  for (const velmo::vs* slot = set + 1; slot != set->p; ++slot) {
    ids.push_back(slot->v);
  }
  return ids;
}

inline Slots slots_of(velmo::PVertexSet set) {
  Slots slots;
  for (const velmo::vs* slot = set + 1; slot != set->p; ++slot) {
    slots.emplace_back(slot->v, slot->p);
  }
  return slots;
}

// The slots that `ids` with the payloads of `side` make up.
inline Slots slots_with(const Ids& ids, int side) {
  Slots slots;
  for (const std::uint32_t id : ids) {
    slots.emplace_back(id, payload(id, side));
  }
  return slots;
}

// The position of `slot` in the current block.
inline std::ptrdiff_t index_of(velmo::PVertexSet slot) { return slot - velmo::current_block; }

// A fixture with a fresh pool around every test.
class Pool : public testing::Test {
 protected:
  void SetUp() override { velmo::init(); }
  void TearDown() override { velmo::cleanup(); }
};

// The text that perror prints for `message` when the allocator has run out of memory, as a
// death-test pattern that must match all of standard error.
inline std::string out_of_memory_pattern(const std::string& message) {
  return "^" + message + ": Cannot allocate memory\n$";
}

}  // namespace velmo_test
