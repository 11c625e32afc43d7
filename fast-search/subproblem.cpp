// The subproblem of one seed: the vertices within two hops of it, peeled by degree and by
// common neighbours with the seed, as a bit-parallel local graph. Earlier seeds stay in it as
// positions that no found set may hold but that the maximality decision may add.
//
// Every quasi-clique S with gamma >= 0.5 has diameter at most two inside S (two members have
// together more than |S| - 2 neighbours among the others), so S and every quasi-clique that
// contains S lie in the closed two-hop neighbourhood of the seed, reached through their own
// members.
#include <algorithm>
#include <climits>

#include "fast-search/workspace.hpp"

namespace fast {
namespace {

// The most vertices a seed's table is made for before it sees them.
constexpr std::size_t initial_entries = std::size_t{1} << 13;

// Marks v as a vertex of the subproblem with the next local position.
void enter(WorkspaceData& data, vertex_t v) {
  data.local.insert(v).value = static_cast<std::int32_t>(data.vertex.size());
  data.vertex.push_back(v);
}

// Collects the seed, its neighbours, and the vertices at distance two that share at least
// distant_common neighbours with it. Returns the number of neighbours entered (positions 1 ..
// that number). The two-hop paths are counted in the seed's own table (a few thousand slots,
// in cache), and only the vertices that pass the count are sorted.
std::int32_t collect(const PreparedGraph& p, vertex_t seed, WorkspaceData& data) {
  data.vertex.clear();
  const std::span<const vertex_t> adjacent = p.adjacent(seed);
  // The table starts at the two-hop paths (an upper bound on the vertices it gets) up to a
  // size that stays in cache, and grows past it only for the seeds that fill it.
  std::size_t paths = 1 + adjacent.size();
  for (const vertex_t v : adjacent) {
    paths += p.adjacent(v).size();
  }
  data.local.reset(std::min(paths, initial_entries));
  enter(data, seed);
  for (const vertex_t v : adjacent) {
    enter(data, v);
  }
  const auto adjacent_end = static_cast<std::int32_t>(data.vertex.size());
  data.neighbour_slot.clear();
  data.neighbour_grown = ~std::uint64_t{0};
  if (p.thresholds.distant_common == INT32_MAX) {
    return adjacent_end - 1;
  }
  // Paths seed - v - w: counted in w's slot, which the peeling reads again for v's list.
  data.neighbour_slot.clear();
  data.neighbour_grown = data.local.grown;
  for (std::int32_t i = 1; i < adjacent_end; ++i) {
    for (const vertex_t w : p.adjacent(data.vertex[static_cast<std::size_t>(i)])) {
      LocalTable::Slot& slot = data.local.insert(w);
      data.neighbour_slot.push_back(data.local.index_of(slot));
      if (slot.value < 0) {
        --slot.value;
      }
    }
  }
  // The vertices of enough paths (the others of the table are the seed and its neighbours, or
  // are short of paths), then in vertex order.
  data.queue.clear();
  for (const std::uint32_t i : data.local.used) {
    const LocalTable::Slot& slot = data.local.slots[i];
    if (slot.value < 0 && -1 - slot.value >= p.thresholds.distant_common) {
      data.queue.push_back(slot.vertex);
    }
  }
  std::sort(data.queue.begin(), data.queue.end());
  for (const vertex_t w : data.queue) {
    enter(data, w);
  }
  return adjacent_end - 1;
}

// The neighbours of position i inside the subproblem as positions, while peeling.
std::span<const std::int32_t> inner_list(const WorkspaceData& data, std::int32_t i) {
  const std::size_t begin = data.inner_begin[static_cast<std::size_t>(i)];
  return {data.inner.data() + begin, data.inner_begin[static_cast<std::size_t>(i) + 1] - begin};
}

// Counts, for every position, its neighbours inside the subproblem and those it shares with the
// seed (positions 1 .. adjacent), then removes repeatedly every vertex below the bounds of a
// member of a quasi-clique of min_size vertices. Returns false when the seed itself goes.
bool peel(const PreparedGraph& p, WorkspaceData& data, std::int32_t adjacent) {
  const Thresholds& t = p.thresholds;
  const std::int32_t need = t.need[static_cast<std::size_t>(t.min_size)];
  const auto is_adjacent = [adjacent](std::int32_t position) {
    return position >= 1 && position <= adjacent;
  };
  const auto size = static_cast<std::int32_t>(data.vertex.size());
  // The lists of the positions in positions: the table is asked once per list entry.
  data.inner.clear();
  data.inner_begin.resize(static_cast<std::size_t>(size) + 1);
  // The neighbours' lists through the slots that collect found for them, unless the table has
  // moved its slots since.
  const bool by_slot = data.neighbour_grown == data.local.grown;
  std::size_t next_slot = 0;
  for (std::int32_t i = 0; i < size; ++i) {
    data.inner_begin[static_cast<std::size_t>(i)] = data.inner.size();
    std::int32_t common = 0;
    const auto enter_inner = [&](std::int32_t position) {
      if (position >= 0) {
        data.inner.push_back(position);
        common += is_adjacent(position) ? 1 : 0;
      }
    };
    const std::span<const vertex_t> list = p.adjacent(data.vertex[static_cast<std::size_t>(i)]);
    if (by_slot && is_adjacent(i)) {
      for (std::size_t k = 0; k < list.size(); ++k) {
        enter_inner(data.local.slots[data.neighbour_slot[next_slot++]].value);
      }
    } else {
      for (const vertex_t u : list) {
        enter_inner(data.local.position(u));
      }
    }
    data.degree_in[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
        data.inner.size() - data.inner_begin[static_cast<std::size_t>(i)]);
    data.common_in[static_cast<std::size_t>(i)] = common;
  }
  data.inner_begin[static_cast<std::size_t>(size)] = data.inner.size();
  const auto fails = [&](std::int32_t i) {
    const auto ii = static_cast<std::size_t>(i);
    if (data.degree_in[ii] < need) {
      return true;
    }
    if (i == 0) {
      return false;
    }
    return data.common_in[ii] < (is_adjacent(i) ? t.adjacent_common : t.distant_common);
  };
  data.queue.clear();
  std::vector<vertex_t>& removed = data.queue;
  for (std::int32_t i = 0; i < size; ++i) {
    if (fails(i)) {
      removed.push_back(i);
      data.degree_in[static_cast<std::size_t>(i)] = -1;  // removed
    }
  }
  for (std::size_t next = 0; next < removed.size(); ++next) {
    const std::int32_t x = removed[next];
    if (x == 0) {
      return false;
    }
    for (const std::int32_t position : inner_list(data, x)) {
      if (data.degree_in[static_cast<std::size_t>(position)] < 0) {
        continue;
      }
      --data.degree_in[static_cast<std::size_t>(position)];
      if (is_adjacent(x)) {
        --data.common_in[static_cast<std::size_t>(position)];
      }
      if (fails(position)) {
        removed.push_back(position);
        data.degree_in[static_cast<std::size_t>(position)] = -1;
      }
    }
  }
  return true;
}

// Renumbers the vertices that survived peeling to positions 0 .. size - 1: the seed at 0, then
// the other eligible vertices (no earlier seed), then the earlier seeds; the others keep no
// position in the table. Builds the bit rows (from the peeled lists) and masks.
void build_rows(const PreparedGraph& p, WorkspaceData& data) {
  const std::int32_t rank = p.seed_rank[static_cast<std::size_t>(data.vertex[0])];
  const auto eligible = [&p, rank](vertex_t v) {
    return p.seed_rank[static_cast<std::size_t>(v)] >= rank;
  };
  // The old positions that stay, in their new order, and the new position of every old one.
  std::vector<std::int32_t>& kept = data.queue;
  kept.clear();
  data.renumber.assign(data.vertex.size(), -1);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < data.vertex.size(); ++i) {
      if (data.degree_in[i] >= 0 && eligible(data.vertex[i]) == (pass == 0)) {
        data.renumber[i] = static_cast<std::int32_t>(kept.size());
        kept.push_back(static_cast<std::int32_t>(i));
      }
    }
    if (pass == 0) {
      data.eligible_words =
          static_cast<std::int32_t>(words_for(static_cast<std::int64_t>(kept.size())));
    }
  }
  for (std::size_t i = 0; i < data.vertex.size(); ++i) {
    data.local.insert(data.vertex[i]).value = data.renumber[i];
  }
  const auto size = static_cast<std::int32_t>(kept.size());
  data.size = size;
  data.words = static_cast<std::int32_t>(words_for(size));
  const auto words = static_cast<std::size_t>(data.words);
  data.rows.assign(static_cast<std::size_t>(size) * words, 0);
  data.query_mask.assign(words, 0);
  data.all_mask.assign(words, 0);
  data.eligible_mask.assign(words, 0);
  data.union_mask.assign(words, 0);
  data.extension.assign(words, 0);
  if (data.degree.size() < static_cast<std::size_t>(size)) {
    data.degree.resize(static_cast<std::size_t>(size));
    data.member_degree.resize(static_cast<std::size_t>(size));
    data.histogram.resize(static_cast<std::size_t>(size) + 1);
  }
  data.next_vertex.clear();
  for (std::int32_t i = 0; i < size; ++i) {
    const std::int32_t old = kept[static_cast<std::size_t>(i)];
    word_t* row = data.row(i);
    for (const std::int32_t q : inner_list(data, old)) {
      const std::int32_t position = data.renumber[static_cast<std::size_t>(q)];
      if (position >= 0) {
        set_bit(row, position);
      }
    }
    const vertex_t v = data.vertex[static_cast<std::size_t>(old)];
    data.next_vertex.push_back(v);
    set_bit(data.all_mask.data(), i);
    if (eligible(v)) {
      set_bit(data.eligible_mask.data(), i);
    }
    if (p.query[static_cast<std::size_t>(v)] != 0) {
      set_bit(data.query_mask.data(), i);
    }
  }
  data.vertex.swap(data.next_vertex);
}

}  // namespace

bool build_subproblem(const PreparedGraph& prepared, std::size_t seed_index, WorkspaceData& data,
                      Counters& counters) {
  data.local.clear();
  const vertex_t seed = prepared.local_seeds[seed_index];
  const std::int32_t adjacent = collect(prepared, seed, data);
  if (data.degree_in.size() < data.vertex.size()) {
    data.degree_in.resize(data.vertex.size());
  }
  if (data.common_in.size() < data.vertex.size()) {
    data.common_in.resize(data.vertex.size());
  }
  const bool alive = peel(prepared, data, adjacent);
  if (alive) {
    build_rows(prepared, data);
  }
  // Only the surviving vertices keep positions; a dead seed leaves an empty table.
  if (!alive) {
    data.local.clear();
    data.size = 0;
    return false;
  }
  counters.candidates += data.size;
  const Thresholds& t = prepared.thresholds;
  const std::int32_t queries =
      count_common(data.eligible_mask.data(), data.query_mask.data(), data.words);
  return count_bits(data.eligible_mask.data(), data.words) >= t.min_size &&
         t.query_cap[static_cast<std::size_t>(std::min(queries, t.max_size))] >= t.min_size;
}

}  // namespace fast
