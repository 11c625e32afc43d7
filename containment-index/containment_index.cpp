// The containment index: the vertex table, recording of a set with all memory secured before
// the first list changes, and the containment search, a leapfrog intersection of the tested
// vertices' block lists driven by the shortest of them.
#include "containment-index/containment_index.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/failure.hpp"

namespace containment {

namespace {

constexpr const char* growth_failure = "Error enlarging quasi-clique maximality index";
constexpr std::size_t min_slots = 16;
constexpr std::size_t min_list_capacity = 4;
// Set sizes are kept up to this value; larger sets count as this size.
constexpr std::int64_t max_size_class = 255;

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
  if (index.heads.size() != 0) {
    const std::uint32_t head = index.heads[static_cast<std::size_t>(vertex)];
    return head == 0 ? nullptr : &index.lists[head - 1];
  }
  const Slot& slot = index.slots[probe(index.slots, vertex)];
  return slot.vertex == -1 ? nullptr : &index.lists[slot.list];
}

// The same for an index that is being changed.
[[nodiscard]] List* find_list(Index& index, vertex_t vertex) noexcept {
  return const_cast<List*>(find_list(std::as_const(index), vertex));
}

// Where the position of vertex's list is kept: its head or its slot's list field. In the table,
// vertex gets the empty slot where it would go when it has none; fresh says whether it had none.
// Requires room in the table for one more list.
[[nodiscard]] std::uint32_t& list_entry(Index& index, vertex_t vertex, bool& fresh) noexcept {
  if (index.heads.size() != 0) {
    std::uint32_t& head = index.heads[static_cast<std::size_t>(vertex)];
    fresh = head == 0;
    return head;
  }
  Slot& slot = index.slots[probe(index.slots, vertex)];
  fresh = slot.vertex == -1;
  slot.vertex = vertex;
  return slot.list;
}

// Makes the table big enough for needed lists at half load, rebuilding it when it grows. May
// throw std::bad_alloc; the old table is kept then.
void reserve_slots(Index& index, std::size_t needed) {
  if (index.heads.size() != 0 || 2 * needed <= index.slots.size()) {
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
  const auto at = static_cast<std::size_t>(index.num_lists);
  if (at == index.lists.size()) {
    index.lists.emplace_back();  // before the entry is taken, so that a throw leaves none
  }
  bool fresh = false;
  std::uint32_t& entry = list_entry(index, vertex, fresh);
  if (!fresh) {
    return index.lists[index.heads.size() != 0 ? entry - 1 : entry];
  }
  index.lists[at].vertex = vertex;
  index.lists[at].blocks.clear();
  entry = static_cast<std::uint32_t>(index.heads.size() != 0 ? at + 1 : at);
  ++index.num_lists;
  return index.lists[at];
}

// The bits of the sets of block whose sizes are at least size (255 stands for 255 or more).
[[nodiscard]] std::uint32_t large_enough(const Index& index, std::uint32_t block,
                                         std::uint8_t size) noexcept {
  const std::size_t first = std::size_t{block} * block_sets;
  const std::size_t count = std::min<std::size_t>(block_sets, index.sizes.size() - first);
  const std::uint8_t* const sizes = index.sizes.data() + first;
  std::uint32_t bits = 0;
  if (count == block_sets) {
#if defined(__SSE2__)
    const __m128i least = _mm_set1_epi8(static_cast<char>(size));
    const auto half = [least](const std::uint8_t* at) {
      const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(values, least), values)));
    };
    return half(sizes) | half(sizes + 16) << 16;
#endif
  }
  for (std::size_t j = 0; j < count; ++j) {
    bits |= static_cast<std::uint32_t>(sizes[j] >= size) << j;
  }
  return bits;
}

// Room for count more values in values, at least doubling its capacity when it must grow, so that
// filling it stays linear in its size. May throw std::bad_alloc or std::length_error.
template <class T>
void reserve_more(std::vector<T>& values, std::size_t count) {
  if (values.capacity() - values.size() < count) {
    values.reserve(std::max({min_slots, 2 * values.capacity(), values.size() + count}));
  }
}

// Room for one more block in list, doubling its capacity when full, so that recording stays
// linear in the total size. May throw std::bad_alloc or std::length_error.
void reserve_one(List& list) {
  if (list.blocks.size() == list.blocks.capacity()) {
    list.blocks.reserve(std::max(min_list_capacity, 2 * list.blocks.capacity()));
  }
}

// The tested vertices' lists with a forward cursor each, for the first cached_lists of them; the
// lists of the others are looked up again at every step.
constexpr std::size_t cached_lists = 512;

struct Cursor {
  const Block* at;
  const Block* end;
};

// The first block of tested[i]'s list whose number is >= target (at == end when there is none),
// with the list's end; moves the cursor of a cached list there.
[[nodiscard]] Cursor seek_list(const Index& index, std::span<const vertex_t> tested,
                               std::span<Cursor> cursors, std::size_t i,
                               std::uint32_t target) noexcept {
  if (i < cursors.size()) {
    Cursor& cursor = cursors[i];
    cursor.at = seek_block(cursor.at, cursor.end, target);
    return cursor;
  }
  const std::vector<Block>& blocks = find_list(index, tested[i])->blocks;
  const Block* const end = blocks.data() + blocks.size();
  return Cursor{seek_block(blocks.data(), end, target), end};
}

}  // namespace

void init_index(Index& index, vertex_t num_vertices, Members members) {
  assert(num_vertices >= 0);
  const std::int64_t generation = index.generation + 1;
  index = Index{};
  index.generation = generation;
  index.vertex_limit = num_vertices;
  index.keep_members = members == Members::kept;
  if (!index.heads.allocate(static_cast<std::size_t>(num_vertices))) {
    common::fail_system(1, "Error allocating quasi-clique maximality index");
  }
}

void init_index(Index& index) {
  const std::int64_t generation = index.generation + 1;
  index = Index{};
  index.generation = generation;
  index.vertex_limit = std::int64_t{INT32_MAX} + 1;
}

std::int64_t add_set(Index& index, std::span<const vertex_t> members) {
  const std::int64_t number = index.sets;
  if (number >= max_sets) {
    common::fail_system(1, growth_failure, EOVERFLOW);
  }
  const auto block = static_cast<std::uint32_t>(number / block_sets);
  const std::uint32_t bit = std::uint32_t{1} << (number % block_sets);
  // Every allocation comes first: a failure leaves at most some empty lists behind.
  try {
    reserve_slots(index, static_cast<std::size_t>(index.num_lists) + members.size());
    reserve_more(index.sizes, 1);
    if (index.heads.size() != 0 && index.keep_members) {
      reserve_more(index.starts, index.starts.empty() ? 2 : 1);
      reserve_more(index.members, members.size());
    }
    for (const vertex_t u : members) {
      assert(u >= 0 && u < index.vertex_limit);
      List& list = list_for(index, u);
      if (list.blocks.empty() || list.blocks.back().block != block) {
        reserve_one(list);
      }
    }
  } catch (const std::bad_alloc&) {
    common::fail_system(1, growth_failure, ENOMEM);
  } catch (const std::length_error&) {
    common::fail_system(1, growth_failure, ENOMEM);
  }
  // Every push_back below stays within the capacity reserved above.
  std::int64_t size = 0;  // members without their repeats
  const bool forward = index.heads.size() != 0 && index.keep_members;
  if (forward && index.starts.empty()) {
    index.starts.push_back(0);
  }
  for (const vertex_t u : members) {
    std::vector<Block>& blocks = find_list(index, u)->blocks;
    const bool seen = !blocks.empty() && blocks.back().block == block;
    if (seen && (blocks.back().bits & bit) != 0) {
      continue;  // a repeat
    }
    if (seen) {
      blocks.back().bits |= bit;
    } else {
      blocks.push_back(Block{block, bit});
    }
    ++size;
    if (forward) {
      index.members.push_back(u);
    }
  }
  if (forward) {
    index.starts.push_back(index.members.size());
  }
  index.sizes.push_back(static_cast<std::uint8_t>(std::min<std::int64_t>(size, max_size_class)));
  ++index.sets;
  return number;
}

std::int64_t add_sets_by_rows(Index& index, std::span<const vertex_t> vertices,
                              std::span<const std::uint64_t> rows,
                              std::span<const std::uint64_t> keep,
                              std::span<const std::int64_t> ends) {
  constexpr std::int64_t word_sets = 64;
  static_assert(word_sets % block_sets == 0);
  constexpr int blocks_per_word = word_sets / block_sets;
  const auto count = static_cast<std::int64_t>(ends.size());
  const auto row_words = static_cast<std::size_t>((count + word_sets - 1) / word_sets);
  assert(!index.keep_members || index.heads.size() == 0);
  assert(rows.size() == vertices.size() * row_words && keep.size() == row_words);
  const std::int64_t base = (index.sets + word_sets - 1) / word_sets * word_sets;
  if (base > max_sets - count) {
    common::fail_system(1, growth_failure, EOVERFLOW);
  }
  // The blocks a row adds: the halves of its kept words that are not zero.
  const auto blocks_of = [&](std::size_t r) {
    std::size_t blocks = 0;
    for (std::size_t w = 0; w < row_words; ++w) {
      const std::uint64_t bits = rows[r * row_words + w] & keep[w];
      for (int h = 0; h < blocks_per_word; ++h) {
        blocks +=
            static_cast<std::size_t>(static_cast<std::uint32_t>(bits >> (h * block_sets)) != 0);
      }
    }
    return blocks;
  };
  // Every allocation comes first: a failure leaves at most some empty lists behind.
  try {
    reserve_slots(index, static_cast<std::size_t>(index.num_lists) + vertices.size());
    reserve_more(index.sizes, static_cast<std::size_t>(base + count - index.sets));
    for (std::size_t r = 0; r < vertices.size(); ++r) {
      assert(vertices[r] >= 0 && vertices[r] < index.vertex_limit);
      if (const std::size_t blocks = blocks_of(r); blocks != 0) {
        std::vector<Block>& list = list_for(index, vertices[r]).blocks;
        if (list.capacity() - list.size() < blocks) {
          list.reserve(std::max({min_list_capacity, 2 * list.capacity(), list.size() + blocks}));
        }
      }
    }
  } catch (const std::bad_alloc&) {
    common::fail_system(1, growth_failure, ENOMEM);
  } catch (const std::length_error&) {
    common::fail_system(1, growth_failure, ENOMEM);
  }
  // Every push_back below stays within the capacity reserved above.
  index.sizes.resize(static_cast<std::size_t>(base), 0);
  for (std::int64_t i = 0; i < count; ++i) {
    const bool kept = ((keep[static_cast<std::size_t>(i / word_sets)] >> (i % word_sets)) & 1) != 0;
    const std::int64_t size =
        ends[static_cast<std::size_t>(i)] - (i == 0 ? 0 : ends[static_cast<std::size_t>(i) - 1]);
    index.sizes.push_back(
        kept ? static_cast<std::uint8_t>(std::min<std::int64_t>(size, max_size_class)) : 0);
  }
  const auto first_block = static_cast<std::uint32_t>(base / block_sets);
  for (std::size_t r = 0; r < vertices.size(); ++r) {
    List* const list = find_list(index, vertices[r]);
    if (list == nullptr) {
      continue;  // in no kept set
    }
    for (std::size_t w = 0; w < row_words; ++w) {
      const std::uint64_t bits = rows[r * row_words + w] & keep[w];
      for (int h = 0; h < blocks_per_word; ++h) {
        if (const auto half = static_cast<std::uint32_t>(bits >> (h * block_sets)); half != 0) {
          list->blocks.push_back(
              Block{first_block + static_cast<std::uint32_t>(w * blocks_per_word + h), half});
        }
      }
    }
  }
  index.sets = base + count;
  return base;
}

namespace {

// The number of distinct vertices in tested, from the begins of their lists in cursors (all of
// them when tested.size() <= cached_lists; else 1, a bound that filters nothing). Sorts cursors.
[[nodiscard]] std::size_t count_distinct(std::span<const vertex_t> tested,
                                         std::span<Cursor> cursors) {
  if (cursors.size() != tested.size()) {
    return 1;
  }
  std::sort(cursors.begin(), cursors.end(),
            [](const Cursor& a, const Cursor& b) { return a.at < b.at; });
  std::size_t distinct = 1;
  for (std::size_t i = 1; i < cursors.size(); ++i) {
    distinct += cursors[i].at != cursors[i - 1].at ? 1 : 0;
  }
  return distinct;
}

// find_container; distinct says that tested names no vertex twice, so that its size bounds the
// size of a container from below without a count.
std::int64_t search(const Index& index, std::span<const vertex_t> tested, std::int64_t skip,
                    bool distinct) {
  assert(!tested.empty());
  // The shortest list bounds the candidates; a vertex in no set ends the search at once.
  std::array<Cursor, cached_lists> storage;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  storage[0] = Cursor{nullptr, nullptr};     // the rest is written before it is read
  const std::span<Cursor> cursors(storage.data(), std::min(cached_lists, tested.size()));
  const Block* p = nullptr;  // the base list: [p, base_end)
  const Block* base_end = nullptr;
  std::size_t base_at = 0;
  for (std::size_t i = 0; i < tested.size(); ++i) {
    assert(tested[i] >= 0 && tested[i] < index.vertex_limit);
    const List* list = find_list(index, tested[i]);
    if (list == nullptr || list->blocks.empty()) {
      return -1;
    }
    const Block* const begin = list->blocks.data();
    const Block* const end = begin + list->blocks.size();
    if (i < cursors.size()) {
      cursors[i] = Cursor{begin, end};
    }
    if (p == nullptr || end - begin < base_end - p) {
      p = begin;
      base_end = end;
      base_at = i;
    }
  }
  // A container has at least as many vertices as tested names distinct ones. A vertex given
  // twice has its list twice: sorted by their begins, the repeats come side by side.
  std::size_t least_size = tested.size();
  if (!distinct) {
    least_size = count_distinct(tested, cursors);
    for (std::size_t i = 0; i < cursors.size(); ++i) {
      if (cursors[i].at == p) {
        base_at = i;
      }
    }
  }
  // Leapfrog over blocks: the bits of a block of the base list are ANDed with the same block of
  // every other list, starting with the list that refuted the last block; a list without the
  // block names the next block worth trying.
  const std::int64_t skip_block = skip >= 0 ? skip / block_sets : -1;
  const std::uint32_t skip_keep = ~(std::uint32_t{1} << (skip >= 0 ? skip % block_sets : 0));
  const auto size = static_cast<std::uint8_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(least_size), max_size_class));
  std::size_t first = 0;
  while (p != base_end) {
    // Only sets with at least as many vertices as tested can hold it.
    std::uint32_t bits = p->bits & large_enough(index, p->block, size);
    if (p->block == skip_block) {
      bits &= skip_keep;
    }
    const Block* next = p + 1;
    for (std::size_t step = 0; step < tested.size() && bits != 0; ++step) {
      const std::size_t i =
          first + step < tested.size() ? first + step : first + step - tested.size();
      if (i == base_at) {
        continue;
      }
      const Cursor found = seek_list(index, tested, cursors, i, p->block);
      if (found.at == found.end) {
        return -1;
      }
      bits = found.at->block == p->block ? bits & found.at->bits : 0;
      if (bits == 0) {
        // The next block worth trying is the refuting list's next one.
        const Block* const after = found.at->block == p->block ? found.at + 1 : found.at;
        if (after == found.end) {
          return -1;
        }
        first = i;
        next = seek_block(next, base_end, after->block);
      }
    }
    if (bits != 0) {
      return std::int64_t{p->block} * block_sets + std::countr_zero(bits);
    }
    p = next;
  }
  return -1;
}

}  // namespace

std::int64_t find_container(const Index& index, std::span<const vertex_t> tested,
                            std::int64_t skip) {
  return search(index, tested, skip, false);
}

std::span<const vertex_t> members_of(const Index& index, std::int64_t k) noexcept {
  if (index.starts.empty()) {
    return {};
  }
  const std::uint64_t first = index.starts[static_cast<std::size_t>(k)];
  const std::uint64_t last = index.starts[static_cast<std::size_t>(k) + 1];
  return {index.members.data() + first, static_cast<std::size_t>(last - first)};
}

bool has_container(const Index& index, std::span<const vertex_t> tested) {
  assert(std::all_of(tested.begin(), tested.end(), [tested](vertex_t u) {
    return std::count(tested.begin(), tested.end(), u) == 1;
  }));
  return search(index, tested, -1, true) >= 0;
}

namespace {

// Empties slot j of recent.
void forget_slot(Recent& recent, int j) noexcept {
  const auto unmark = static_cast<std::uint16_t>(~(1U << j));
  for (const vertex_t u : recent.kept[static_cast<std::size_t>(j)]) {
    recent.marks[static_cast<std::size_t>(u)] &= unmark;
  }
  recent.kept[static_cast<std::size_t>(j)].clear();
  recent.sets[static_cast<std::size_t>(j)] = -1;
}

// Keeps set number k of index in the oldest slot of recent.
void keep(const Index& index, Recent& recent, std::int64_t k) {
  const int j = recent.next;
  recent.next = (j + 1) % recent_slots;
  forget_slot(recent, j);
  const auto first = static_cast<std::ptrdiff_t>(index.starts[static_cast<std::size_t>(k)]);
  const auto last = static_cast<std::ptrdiff_t>(index.starts[static_cast<std::size_t>(k) + 1]);
  std::vector<vertex_t>& kept = recent.kept[static_cast<std::size_t>(j)];
  kept.assign(index.members.begin() + first, index.members.begin() + last);
  const auto mark = static_cast<std::uint16_t>(1U << j);
  for (const vertex_t u : kept) {
    recent.marks[static_cast<std::size_t>(u)] |= mark;
  }
  recent.sets[static_cast<std::size_t>(j)] = k;
}

}  // namespace

void init_recent(Recent& recent, vertex_t num_vertices, std::size_t max_size) {
  recent = Recent{};
  recent.sets.fill(-1);
  if (!recent.marks.allocate(static_cast<std::size_t>(num_vertices))) {
    common::fail_system(1, "Error allocating quasi-clique maximality index");
  }
  try {
    for (std::vector<vertex_t>& kept : recent.kept) {
      kept.reserve(max_size);
    }
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating quasi-clique maximality index", ENOMEM);
  } catch (const std::length_error&) {
    common::fail_system(1, "Error allocating quasi-clique maximality index", ENOMEM);
  }
}

bool has_container(const Index& index, Recent& recent, std::span<const vertex_t> tested) {
  if (index.heads.size() == 0 || recent.marks.size() != index.heads.size()) {
    return has_container(index, tested);  // recent is not set up for this index
  }
  if (recent.generation != index.generation) {
    for (int j = 0; j < recent_slots; ++j) {
      forget_slot(recent, j);
    }
    recent.generation = index.generation;
  }
  std::uint32_t common = 0xffffU;
  for (std::size_t i = 0; i < tested.size() && common != 0; ++i) {
    common &= recent.marks[static_cast<std::size_t>(tested[i])];
  }
  if (common != 0) {
    return true;
  }
  const std::int64_t found = search(index, tested, -1, true);
  if (found < 0) {
    return false;
  }
  try {
    keep(index, recent, found);
  } catch (const std::bad_alloc&) {
    // Keeping is only a shortcut for later questions: without the memory, the slot stays empty.
  }
  return true;
}

std::int64_t num_sets(const Index& index) { return index.sets; }

const List* list_of(const Index& index, vertex_t vertex) noexcept {
  return find_list(index, vertex);
}

std::int64_t last_set_holding(const Index& index, vertex_t vertex) noexcept {
  const List* list = find_list(index, vertex);
  if (list == nullptr || list->blocks.empty()) {
    return -1;
  }
  const Block& last = list->blocks.back();
  return std::int64_t{last.block} * block_sets + 31 - std::countl_zero(last.bits);
}

std::vector<std::int64_t> sets_holding(const Index& index, vertex_t vertex) {
  std::vector<std::int64_t> numbers;
  for_each_set_holding(index, vertex, [&numbers](std::int64_t k) { numbers.push_back(k); });
  return numbers;
}

void clear(Index& index) {
  index.sizes.clear();
  index.members.clear();
  index.starts.clear();
  ++index.generation;
  // Latest first: the probe path of a vertex holds only vertices that entered the table before
  // it, so taking the latest out never cuts the path of one still in.
  for (std::int64_t i = index.num_lists - 1; i >= 0; --i) {
    List& list = index.lists[static_cast<std::size_t>(i)];
    if (index.heads.size() != 0) {
      index.heads[static_cast<std::size_t>(list.vertex)] = 0;
    } else {
      index.slots[probe(index.slots, list.vertex)].vertex = -1;
    }
    list.blocks.clear();
  }
  index.num_lists = 0;
  index.sets = 0;
}

}  // namespace containment
