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

#include "workspace.hpp"

namespace fast {
namespace {

// Marks v as a vertex of the subproblem with the next local position.
void enter(WorkspaceData& data, vertex_t v) {
  data.local[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(data.vertex.size());
  data.vertex.push_back(v);
  data.touched.push_back(v);
}

// Collects the seed, its neighbours, and the vertices at distance two that share at least
// distant_common neighbours with it. Returns the number of neighbours entered (positions 1 ..
// that number).
std::int32_t collect(const PreparedGraph& p, vertex_t seed, WorkspaceData& data) {
  data.vertex.clear();
  data.touched.clear();
  enter(data, seed);
  for (const vertex_t v : p.adjacent(seed)) {
    enter(data, v);
  }
  const auto adjacent_end = static_cast<std::int32_t>(data.vertex.size());
  if (p.thresholds.distant_common == INT32_MAX) {
    return adjacent_end - 1;
  }
  // Paths seed - v - w: count them per w in paths, each w once in queue.
  data.queue.clear();
  for (std::int32_t i = 1; i < adjacent_end; ++i) {
    for (const vertex_t w : p.adjacent(data.vertex[static_cast<std::size_t>(i)])) {
      const auto ww = static_cast<std::size_t>(w);
      if (data.local[ww] >= 0) {
        continue;
      }
      if (data.paths[ww]++ == 0) {
        data.queue.push_back(w);
      }
    }
  }
  std::sort(data.queue.begin(), data.queue.end());
  for (const vertex_t w : data.queue) {
    if (data.paths[static_cast<std::size_t>(w)] >= p.thresholds.distant_common) {
      enter(data, w);
    }
    data.paths[static_cast<std::size_t>(w)] = 0;
  }
  return adjacent_end - 1;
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
  for (std::int32_t i = 0; i < size; ++i) {
    std::int32_t degree = 0;
    std::int32_t common = 0;
    for (const vertex_t u : p.adjacent(data.vertex[static_cast<std::size_t>(i)])) {
      const std::int32_t position = data.local[static_cast<std::size_t>(u)];
      degree += position >= 0 ? 1 : 0;
      common += is_adjacent(position) ? 1 : 0;
    }
    data.degree_in[static_cast<std::size_t>(i)] = degree;
    data.common_in[static_cast<std::size_t>(i)] = common;
  }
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
    for (const vertex_t u : p.adjacent(data.vertex[static_cast<std::size_t>(x)])) {
      const std::int32_t position = data.local[static_cast<std::size_t>(u)];
      if (position < 0 || data.degree_in[static_cast<std::size_t>(position)] < 0) {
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
// the other eligible vertices (no earlier seed), then the earlier seeds. Clears the marks of
// the others, and builds the bit rows and masks.
void build_rows(const PreparedGraph& p, WorkspaceData& data) {
  const std::int32_t rank = p.seed_rank[static_cast<std::size_t>(data.vertex[0])];
  const auto eligible = [&p, rank](vertex_t v) {
    return p.seed_rank[static_cast<std::size_t>(v)] >= rank;
  };
  std::vector<vertex_t>& kept = data.queue;
  kept.clear();
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < data.vertex.size(); ++i) {
      const vertex_t v = data.vertex[i];
      if (data.degree_in[i] >= 0 && eligible(v) == (pass == 0)) {
        kept.push_back(v);
      }
    }
    if (pass == 0) {
      data.eligible_words = (static_cast<std::int32_t>(kept.size()) + 63) / 64;
    }
  }
  for (std::size_t i = 0; i < data.vertex.size(); ++i) {
    if (data.degree_in[i] < 0) {
      data.local[static_cast<std::size_t>(data.vertex[i])] = -1;
    }
  }
  data.vertex.swap(kept);
  const auto size = static_cast<std::int32_t>(data.vertex.size());
  for (std::int32_t i = 0; i < size; ++i) {
    data.local[static_cast<std::size_t>(data.vertex[static_cast<std::size_t>(i)])] = i;
  }
  data.size = size;
  data.words = (size + 63) / 64;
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
  for (std::int32_t i = 0; i < size; ++i) {
    const vertex_t v = data.vertex[static_cast<std::size_t>(i)];
    word_t* row = data.row(i);
    for (const vertex_t u : p.adjacent(v)) {
      const std::int32_t position = data.local[static_cast<std::size_t>(u)];
      if (position >= 0) {
        set_bit(row, position);
      }
    }
    set_bit(data.all_mask.data(), i);
    if (eligible(v)) {
      set_bit(data.eligible_mask.data(), i);
    }
    if (p.query[static_cast<std::size_t>(v)] != 0) {
      set_bit(data.query_mask.data(), i);
    }
  }
}

}  // namespace

bool build_subproblem(const PreparedGraph& prepared, std::size_t seed_index, WorkspaceData& data,
                      Counters& counters) {
  const auto n = static_cast<std::size_t>(prepared.num_vertices);
  if (data.local.size() != n) {
    data.local.assign(n, -1);
    data.paths.assign(n, 0);
  }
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
  // Only the surviving positions stay marked; a dead seed leaves no mark at all.
  for (const vertex_t v : data.touched) {
    if (!alive) {
      data.local[static_cast<std::size_t>(v)] = -1;
    }
  }
  data.touched.clear();
  if (!alive) {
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
