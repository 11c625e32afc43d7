// The containment index: the vertex table, recording of a set with all memory secured before
// the first list changes, and the containment search, a leapfrog intersection of the tested
// vertices' lists driven by the shortest of them.
#include "containment_index.hpp"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "failure.hpp"

namespace containment {

namespace {

constexpr const char* growth_failure = "Error enlarging quasi-clique maximality index";
constexpr std::size_t min_slots = 16;
constexpr std::size_t min_list_capacity = 4;

// The first slot to probe for vertex in a table of mask + 1 slots (Fibonacci hashing: the high
// bits of the product spread consecutive vertex numbers over the whole table).
[[nodiscard]] std::size_t home_slot(vertex_t vertex, std::size_t mask) noexcept {
  const std::uint64_t product =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(vertex)) * UINT64_C(0x9e3779b97f4a7c15);
  return static_cast<std::size_t>(product >> 32) & mask;
}

// The slot that holds vertex, or the empty slot where it would go. Requires a non-empty table
// with at least one empty slot.
[[nodiscard]] std::size_t probe(const std::vector<Slot>& slots, vertex_t vertex) noexcept {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = home_slot(vertex, mask);
  while (slots[at].vertex != vertex && slots[at].vertex != -1) {
    at = (at + 1) & mask;
  }
  return at;
}

// The list of vertex, or nullptr when vertex is in no set.
[[nodiscard]] const List* find_list(const Index& index, vertex_t vertex) noexcept {
  if (index.num_lists == 0) {
    return nullptr;
  }
  const Slot& slot = index.slots[probe(index.slots, vertex)];
  return slot.vertex == -1 ? nullptr : &index.lists[slot.list];
}

// Makes the table big enough for needed lists at half load, rebuilding it when it grows. May
// throw std::bad_alloc; the old table is kept then.
void reserve_slots(Index& index, std::size_t needed) {
  if (2 * needed <= index.slots.size()) {
    return;
  }
  std::size_t size = std::max(min_slots, index.slots.size());
  while (size < 2 * needed) {
    size *= 2;
  }
  std::vector<Slot> grown(size);
  for (std::int64_t i = 0; i < index.num_lists; ++i) {
    const List& list = index.lists[static_cast<std::size_t>(i)];
    grown[probe(grown, list.vertex)] = Slot{list.vertex, static_cast<std::uint32_t>(i)};
  }
  index.slots = std::move(grown);
}

// The list of vertex, made (empty) when vertex has none; a spare record left by clear is reused.
// Requires room in the table for one more list. May throw std::bad_alloc; a list made before the
// throw stays, empty, which changes no answer.
List& list_for(Index& index, vertex_t vertex) {
  Slot& slot = index.slots[probe(index.slots, vertex)];
  if (slot.vertex == -1) {
    const auto at = static_cast<std::size_t>(index.num_lists);
    if (at == index.lists.size()) {
      index.lists.emplace_back();
    }
    index.lists[at].vertex = vertex;
    index.lists[at].numbers.clear();
    slot = Slot{vertex, static_cast<std::uint32_t>(at)};
    ++index.num_lists;
  }
  return index.lists[slot.list];
}

// Room for one more number in list, doubling its capacity when full, so that recording stays
// linear in the total size. May throw std::bad_alloc or std::length_error.
void reserve_one(List& list) {
  if (list.numbers.size() == list.numbers.capacity()) {
    list.numbers.reserve(std::max(min_list_capacity, 2 * list.numbers.capacity()));
  }
}

// The first position at or after from where numbers holds a value >= target (numbers.size()
// when there is none): doubling steps, then a binary search in the last step.
[[nodiscard]] std::size_t gallop(std::span<const std::uint32_t> numbers, std::size_t from,
                                 std::uint32_t target) noexcept {
  std::size_t low = from;
  std::size_t step = 1;
  while (low + step < numbers.size() && numbers[low + step] < target) {
    low += step;
    step *= 2;
  }
  if (low >= numbers.size() || numbers[low] >= target) {
    return low;
  }
  const std::size_t high = std::min(numbers.size(), low + step + 1);
  return static_cast<std::size_t>(
      std::lower_bound(numbers.begin() + static_cast<std::ptrdiff_t>(low) + 1,
                       numbers.begin() + static_cast<std::ptrdiff_t>(high), target) -
      numbers.begin());
}

}  // namespace

void init_index(Index& index, vertex_t num_vertices) {
  assert(num_vertices >= 0);
  index = Index{};
  index.vertex_limit = num_vertices;
}

void init_index(Index& index) {
  index = Index{};
  index.vertex_limit = std::int64_t{INT32_MAX} + 1;
}

std::int64_t add_set(Index& index, std::span<const vertex_t> members) {
  const std::int64_t number = index.sets;
  if (number >= max_sets) {
    common::fail_system(1, growth_failure, EOVERFLOW);
  }
  // Every allocation comes first: a failure leaves at most some empty lists behind.
  try {
    reserve_slots(index, static_cast<std::size_t>(index.num_lists) + members.size());
    for (const vertex_t u : members) {
      assert(u >= 0 && u < index.vertex_limit);
      reserve_one(list_for(index, u));
    }
  } catch (const std::bad_alloc&) {
    common::fail_system(1, growth_failure, ENOMEM);
  } catch (const std::length_error&) {
    common::fail_system(1, growth_failure, ENOMEM);
  }
  const auto stored = static_cast<std::uint32_t>(number);
  for (const vertex_t u : members) {
    std::vector<std::uint32_t>& numbers =
        index.lists[index.slots[probe(index.slots, u)].list].numbers;
    if (numbers.empty() || numbers.back() != stored) {
      numbers.push_back(stored);  // within the capacity reserved above
    }
  }
  ++index.sets;
  return number;
}

std::int64_t find_container(const Index& index, std::span<const vertex_t> tested,
                            std::int64_t skip) {
  assert(!tested.empty());
  // The shortest list bounds the candidates; a vertex in no set ends the search at once.
  std::span<const std::uint32_t> base;
  std::size_t base_at = 0;
  for (std::size_t i = 0; i < tested.size(); ++i) {
    assert(tested[i] >= 0 && tested[i] < index.vertex_limit);
    const List* list = find_list(index, tested[i]);
    if (list == nullptr || list->numbers.empty()) {
      return -1;
    }
    if (base.empty() || list->numbers.size() < base.size()) {
      base = list->numbers;
      base_at = i;
    }
  }
  // Leapfrog: a candidate is checked against the other lists, starting with the one that refuted
  // the last candidate; a refuting list names the next value worth trying.
  std::size_t first = 0;
  std::size_t p = 0;
  while (p < base.size()) {
    const std::uint32_t candidate = base[p];
    if (candidate == skip) {
      ++p;
      continue;
    }
    bool held = true;
    for (std::size_t step = 0; step < tested.size(); ++step) {
      const std::size_t i =
          first + step < tested.size() ? first + step : first + step - tested.size();
      if (i == base_at) {
        continue;
      }
      const std::span<const std::uint32_t> numbers = find_list(index, tested[i])->numbers;
      const auto at = std::lower_bound(numbers.begin(), numbers.end(), candidate);
      if (at == numbers.end()) {
        return -1;
      }
      if (*at != candidate) {
        first = i;
        p = gallop(base, p + 1, *at);
        held = false;
        break;
      }
    }
    if (held) {
      return candidate;
    }
  }
  return -1;
}

bool has_container(const Index& index, std::span<const vertex_t> tested) {
  return find_container(index, tested) >= 0;
}

std::int64_t num_sets(const Index& index) { return index.sets; }

std::span<const std::uint32_t> sets_holding(const Index& index, vertex_t vertex) {
  const List* list = find_list(index, vertex);
  return list == nullptr ? std::span<const std::uint32_t>() : std::span(list->numbers);
}

void clear(Index& index) {
  // Latest first: the probe path of a vertex holds only vertices that entered the table before
  // it, so taking the latest out never cuts the path of one still in.
  for (std::int64_t i = index.num_lists - 1; i >= 0; --i) {
    List& list = index.lists[static_cast<std::size_t>(i)];
    index.slots[probe(index.slots, list.vertex)].vertex = -1;
    list.numbers.clear();
  }
  index.num_lists = 0;
  index.sets = 0;
}

}  // namespace containment
