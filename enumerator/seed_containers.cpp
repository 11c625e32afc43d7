// The seed's containers as bit rows over its region: building them when the seed is prepared,
// appending the sets written since, and the AND test of the tested vertices' rows.
#include "enumerator/seed_containers.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <span>

#include "enumerator/search_state.hpp"

namespace korvex {
namespace {

constexpr std::size_t word_bits = 64;

// The local number of graph vertex u in the region, or -1 when u is not in it.
std::int64_t local_of(const SeedAdjacency& adjacency, graph_enum_t u) {
  if (adjacency.whole_graph) {
    return u;
  }
  return adjacency.local[static_cast<std::size_t>(u)];
}

// Words per row to start a seed with: room for the containers the seed has now (a bound from
// the index's blocks of sets holding it) and a few more, so that most seeds never grow.
constexpr std::size_t first_capacity = 4;

// The most rows the summaries are kept for (16 MB of them).
constexpr std::size_t most_summaries = std::size_t{1} << 21;

// Gives every row room for at least one more word, moving the rows apart (the last first, so
// that no row is overwritten before it moves). False when the buffer has no room for it.
bool widen_rows(SeedContainers& containers) {
  const std::size_t most = containers.words.size() / containers.rows;
  const std::size_t wider = std::min(most, std::max(first_capacity, 2 * containers.capacity));
  if (wider <= containers.blocks) {
    return false;
  }
  row_word_t* const words = containers.words.data();
  for (std::size_t a = containers.rows; a-- > 1;) {
    std::memmove(words + a * wider, words + a * containers.capacity,
                 containers.blocks * sizeof(row_word_t));
  }
  containers.capacity = wider;
  return true;
}

// Starts word blocks of the rows: zero in every region vertex's row. False when it does not fit.
bool add_block(SeedContainers& containers, const Quasiclique& qc) {
  if (containers.blocks == containers.capacity && !widen_rows(containers)) {
    return false;
  }
  row_word_t* const words = containers.words.data();
  for (int p = 0; p < qc.size; ++p) {
    const auto a = static_cast<std::size_t>(qc.l[static_cast<std::size_t>(p)]);
    words[a * containers.capacity + containers.blocks] = 0;
  }
  ++containers.blocks;
  return true;
}

// Records the set of members (which holds the seed) as the next bit. False when it does not fit.
bool add_members(SeedContainers& containers, std::span<const graph_enum_t> members,
                 const SeedAdjacency& adjacency, const Quasiclique& qc) {
  const auto bit = static_cast<std::size_t>(containers.count);
  if (bit / word_bits == containers.blocks && !add_block(containers, qc)) {
    return false;
  }
  row_word_t* const column = containers.words.data() + bit / word_bits;
  const row_word_t mask = row_word_t{1} << (bit % word_bits);
  const row_word_t summary_bit = row_word_t{1} << (bit / word_bits % word_bits);
  for (const graph_enum_t u : members) {
    const std::int64_t a = local_of(adjacency, u);
    // A member outside the region is never tested in this seed's search.
    if (a >= 0 && static_cast<std::size_t>(a) < containers.rows) {
      column[static_cast<std::size_t>(a) * containers.capacity] |= mask;
      containers.summary[static_cast<std::size_t>(a)] |= summary_bit;
    }
  }
  ++containers.count;
  return true;
}

// Records set k of index (which holds the seed) as the next bit. False when it does not fit.
bool add_container(SeedContainers& containers, const containment::Index& index,
                   const SeedAdjacency& adjacency, const Quasiclique& qc, std::int64_t k) {
  const auto begin = static_cast<std::size_t>(index.starts[static_cast<std::size_t>(k)]);
  const auto end = static_cast<std::size_t>(index.starts[static_cast<std::size_t>(k) + 1]);
  return add_members(containers, std::span(index.members).subspan(begin, end - begin), adjacency,
                     qc);
}

// Whether set k of index holds vertex.
bool holds(const containment::Index& index, std::int64_t k, graph_enum_t vertex) {
  const auto begin = static_cast<std::ptrdiff_t>(index.starts[static_cast<std::size_t>(k)]);
  const auto end = static_cast<std::ptrdiff_t>(index.starts[static_cast<std::size_t>(k) + 1]);
  return std::find(index.members.begin() + begin, index.members.begin() + end, vertex) !=
         index.members.begin() + end;
}

}  // namespace

void init_seed_containers(SeedContainers& containers, std::size_t bytes) {
  containers = SeedContainers{};
  // A summary word per row, for regions of up to 2^21 vertices: there are no more rows than
  // words, and a larger region would leave each row too few words to be worth building.
  const std::size_t words = bytes / sizeof(row_word_t);
  if (!containers.words.allocate(words) ||
      !containers.summary.allocate(std::min(words, most_summaries))) {
    containers.words.release();
    containers.summary.release();
  }
}

void prepare_seed_containers(SeedContainers& containers, const containment::Index& index,
                             const PriorSets& prior, const SeedAdjacency& adjacency,
                             const Quasiclique& qc) {
  containers.active = false;
  containers.blocks = 0;
  containers.count = 0;
  containers.seed = qc.v[0];
  containers.index = &index;
  containers.generation = index.generation;
  containers.seen = containment::num_sets(index);
  // The members of the sets are kept only by an index over a vertex range.
  if (containers.words.size() == 0 || index.heads.size() == 0) {
    return;
  }
  local_t highest = 0;
  for (int p = 0; p < qc.size; ++p) {
    highest = std::max(highest, qc.l[static_cast<std::size_t>(p)]);
  }
  containers.rows = static_cast<std::size_t>(highest) + 1;
  containers.capacity = 0;
  if (containers.rows > containers.summary.size()) {
    return;
  }
  for (int p = 0; p < qc.size; ++p) {
    containers.summary[static_cast<std::size_t>(qc.l[static_cast<std::size_t>(p)])] = 0;
  }
  const std::size_t most = containers.words.size() / containers.rows;  // words per row at most
  const containment::List* list = containment::list_of(index, containers.seed);
  // The count of the seed's sets, a bound from the index's blocks, decides before any work.
  std::size_t sets = prior.picked.size();
  if (list != nullptr) {
    sets += list->blocks.size() * containment::block_sets;
    if (sets > most * word_bits) {
      sets = prior.picked.size();
      for (const containment::Block& entry : list->blocks) {
        sets += static_cast<std::size_t>(std::popcount(entry.bits));
      }
    }
  }
  if (sets > most * word_bits) {
    return;
  }
  containers.capacity =
      std::min(most, std::max(first_capacity, (sets + word_bits - 1) / word_bits));
  for (const std::uint64_t k : prior.picked) {
    if (!add_members(containers, prior.set(k), adjacency, qc)) {
      return;
    }
  }
  if (list != nullptr) {
    for (const containment::Block& entry : list->blocks) {
      for (std::uint32_t bits = entry.bits; bits != 0; bits &= bits - 1) {
        const std::int64_t k =
            std::int64_t{entry.block} * containment::block_sets + std::countr_zero(bits);
        if (!add_container(containers, index, adjacency, qc, k)) {
          return;
        }
      }
    }
  }
  containers.active = true;
}

int find_seed_container(SeedContainers& containers, const containment::Index& index,
                        const SeedAdjacency& adjacency, const Quasiclique& qc) {
  if (!containers.active || containers.index != &index ||
      index.generation != containers.generation || containment::num_sets(index) < containers.seen) {
    containers.active = false;
    return -1;
  }
  assert(qc.v[0] == containers.seed);
  for (; containers.seen < containment::num_sets(index); ++containers.seen) {
    if (holds(index, containers.seen, containers.seed) &&
        !add_container(containers, index, adjacency, qc, containers.seen)) {
      containers.active = false;
      return -1;
    }
  }
  if (qc.n == 1) {
    return containers.count > 0 ? 1 : 0;
  }
  // The seed is in every container: its row is all ones and is left out. The AND of the
  // tested vertices' summaries leaves the residues j (mod 64) of the words that may hold a
  // common container; only those words are tested, the newest first, since a search finds its
  // own sets' subsets most often.
  const local_t* tested = qc.l.data() + 1;
  const auto others = static_cast<std::size_t>(qc.n - 1);
  row_word_t candidates = ~row_word_t{0};
  for (std::size_t t = 0; candidates != 0 && t < others; ++t) {
    candidates &= containers.summary[static_cast<std::size_t>(tested[t])];
  }
  const row_word_t* const words = containers.words.data();
  const std::size_t capacity = containers.capacity;
  const std::size_t blocks = containers.blocks;
  const row_word_t* const first = words + static_cast<std::size_t>(tested[0]) * capacity;
  while (candidates != 0) {
    const auto j = static_cast<std::size_t>(std::bit_width(candidates) - 1);
    candidates ^= row_word_t{1} << j;
    // The words j, j + 64, ... below blocks, the last first.
    for (std::size_t w = j + (blocks - 1 - j) / word_bits * word_bits + word_bits; w > j;) {
      w -= word_bits;
      row_word_t all = first[w];
      for (std::size_t t = 1; all != 0 && t < others; ++t) {
        all &= words[static_cast<std::size_t>(tested[t]) * capacity + w];
      }
      if (all != 0) {
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace korvex
