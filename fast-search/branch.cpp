// The branch search inside one subproblem, over sets of local positions held as bit rows.
//
// A node holds the members S (the seed and the vertices chosen so far) and the candidates C.
// It first shrinks C by degree bounds until nothing changes; when S u C is a quasi-clique it is
// the only set of the node that can be maximal, and it is found. Otherwise the node branches on
// a vertex u of least degree in S u C (which fails its degree test): a candidate u is left out
// or taken; a member u can take at most a of its non-neighbours v1 .. vk in C (k > a), so the
// branches take v1 .. v(i-1) and leave out vi for i = 1 .. a, and the last takes v1 .. va and
// leaves out the rest. Every branch removes at least one vertex, so the tree is finite, and the
// branches partition the sets of the node, so that no quasi-clique is lost.
//
// A seed's sets are buffered, then settled and written largest first. A seed past its
// StreamLimits (too many sets to buffer, or a long search) starts again with the branches in the
// order from the one that takes most to the one that takes least (a candidate taken before it is
// left out; a member's branches from the last to the first): then a set of the seed that holds a
// found set is found before it (where the two part, the larger one's branch takes every vertex
// the smaller one's takes and comes first), so the sets can be handed over as found and each
// tested against those written before. (The common order, the other way round, runs faster on
// the usual seeds.)
#include <algorithm>
#include <cassert>
#include <cstring>
#include <span>

#include "fast-search/workspace.hpp"

namespace fast {
namespace {

constexpr std::int64_t poll_interval = 4096;  // search nodes between two calls of the stop hook

// The vertex entries of the parts a seed hands over once it streams: small, so that its output
// grows steadily.
constexpr std::size_t stream_part = std::size_t{1} << 16;

struct Search {
  const PreparedGraph& prepared;
  const Thresholds& t;
  WorkspaceData& data;
  SeedSets& sets;
  const StopHook& stop;
  bool stopped = false;
  // Words of a bit row that hold the positions the search may use as members: the eligible
  // positions come first, so the search reads only their words.
  std::int32_t width = 0;
  // The words [low, high) of a bit row that hold S u C of the node being searched: below the
  // root S u C lies in a few of them, so the loops over S u C, or a part of it, read only those.
  // Set at a node's start; the children's change it, so it holds until the node branches.
  std::int32_t low = 0;
  std::int32_t high = 0;
  // Of the node being searched, from measure: the sum of the members' degrees inside S; and in
  // data.histogram[0 .. |S|] the candidates of each member degree, kept as candidates leave.
  std::int64_t member_total = 0;
  // The node's degrees inside S u C and inside S, per position of S u C (data.degree and
  // data.member_degree hold one such array per depth, so that a child can start from its
  // parent's).
  std::span<std::int32_t> degree{};
  std::span<std::int32_t> member_degree{};
  const SeedStream& stream;
  // Past these the seed's search starts again, its sets in the order found and handed over as
  // they come.
  StreamLimits limits;
  bool larger_first = false;  // the branches that take more vertices come first
  bool restart = false;       // the search was stopped to start again with larger_first
};

// count_common, count_bits and for_each_bit over the words [search.low, search.high), for sets
// that lie inside S u C of the node.
[[nodiscard]] std::int32_t count_common_in(const Search& search, const word_t* a, const word_t* b) {
  return count_common(a + search.low, b + search.low, search.high - search.low);
}
[[nodiscard]] std::int32_t count_bits_in(const Search& search, const word_t* bits) {
  return count_bits(bits + search.low, search.high - search.low);
}
template <class Visit>
void for_each_bit_in(const Search& search, const word_t* bits, Visit&& visit) {
  for (std::int32_t i = search.low; i < search.high; ++i) {
    for (word_t w = bits[i]; w != 0; w &= w - 1) {
      visit(static_cast<std::int32_t>(i * word_bits + std::countr_zero(w)));
    }
  }
}

// Sets search.low and search.high to the words that hold S u C of the node (members and
// candidates within the first search.width words; the seed is always a member).
void find_span(Search& search, const word_t* members, const word_t* candidates) {
  std::int32_t low = search.width;
  std::int32_t high = 0;
  for (std::int32_t i = 0; i < search.width; ++i) {
    if ((members[i] | candidates[i]) != 0) {
      low = std::min(low, i);
      high = i + 1;
    }
  }
  search.low = std::min(low, high);
  search.high = high;
}

// Whether search.degree and search.member_degree hold for every position of S u C
// (data.union_mask) its neighbours there and among the members: the check of the derived
// counts in debug builds.
[[maybe_unused]] bool counts_hold(Search& search, const word_t* members) {
  WorkspaceData& data = search.data;
  const word_t* mask = data.union_mask.data();
  bool hold = true;
  for_each_bit_in(search, mask, [&](std::int32_t p) {
    const word_t* row = data.row(p);
    hold = hold &&
           search.degree[static_cast<std::size_t>(p)] == count_common(row, mask, search.width) &&
           search.member_degree[static_cast<std::size_t>(p)] ==
               count_common(row, members, search.width);
  });
  return hold;
}

// The fewest words of S u C's rows at which a node derives its degrees from its parent's: over
// fewer, the recount of every row costs less than the copy and the corrections.
constexpr std::int32_t derive_span = 3;

// When the node at depth differs from its parent (as the parent left it after its reduce) by
// few vertices, takes its degrees from the parent's and corrects them by the rows of the
// vertices that left S u C and of those that joined S: a few row walks in place of a recount of
// every row. Returns false, doing nothing, when a recount is cheaper.
bool derive_from_parent(Search& search, const word_t* members, std::int32_t depth) {
  WorkspaceData& data = search.data;
  const word_t* mask = data.union_mask.data();
  const word_t* parent_members = data.frame(depth - 1, 0);
  const word_t* parent_candidates = data.frame(depth - 1, 1);
  std::int32_t changes = 0;
  for (std::int32_t i = 0; i < search.width; ++i) {
    changes += std::popcount((parent_members[i] | parent_candidates[i]) & ~mask[i]) +
               std::popcount(members[i] & ~parent_members[i]);
  }
  if (search.high - search.low < derive_span || 2 * changes > count_bits_in(search, mask)) {
    return false;
  }
  const auto stride = static_cast<std::size_t>(data.size);
  const std::int32_t* parent_degree =
      data.degree.data() + (static_cast<std::size_t>(depth) - 1) * stride;
  const std::int32_t* parent_member_degree =
      data.member_degree.data() + (static_cast<std::size_t>(depth) - 1) * stride;
  for_each_bit_in(search, mask, [&](std::int32_t p) {
    search.degree[static_cast<std::size_t>(p)] = parent_degree[p];
    search.member_degree[static_cast<std::size_t>(p)] = parent_member_degree[p];
  });
  // Adds step to counts[q] for every neighbour q of x in S u C.
  const auto add_to_neighbours = [&](std::int32_t x, std::span<std::int32_t> counts,
                                     std::int32_t step) {
    const word_t* row = data.row(x);
    for (std::int32_t i = search.low; i < search.high; ++i) {
      for (word_t w = row[i] & mask[i]; w != 0; w &= w - 1) {
        const std::int32_t q = i * word_bits + std::countr_zero(w);  // a position, as x is
        counts[static_cast<std::size_t>(q)] += step;
      }
    }
  };
  for (std::int32_t i = 0; i < search.width; ++i) {
    for (word_t w = (parent_members[i] | parent_candidates[i]) & ~mask[i]; w != 0; w &= w - 1) {
      add_to_neighbours(i * word_bits + std::countr_zero(w), search.degree, -1);
    }
    for (word_t w = members[i] & ~parent_members[i]; w != 0; w &= w - 1) {
      add_to_neighbours(i * word_bits + std::countr_zero(w), search.member_degree, 1);
    }
  }
  return true;
}

// The degrees inside S u C and inside S of the vertices of S u C, in search.degree and
// search.member_degree, data.union_mask = S u C, and the members' degree sum and the histogram
// of the candidates' member degrees (search.member_total, data.histogram) for the chosen
// members, of the node at depth. Returns the size of S u C.
std::int32_t measure(Search& search, const word_t* members, const word_t* candidates,
                     std::int32_t chosen, std::int32_t depth) {
  WorkspaceData& data = search.data;
  word_t* mask = data.union_mask.data();
  for (std::int32_t i = 0; i < data.words; ++i) {
    mask[i] = members[i] | candidates[i];
  }
  std::fill_n(data.histogram.begin(), chosen + 1, 0);
  search.member_total = 0;
  std::int32_t size = 0;
  // A vertex of S u C counted: its member degree to the members' total, or, for a candidate, to
  // the histogram the size bound reads.
  const auto tally = [&](std::int32_t p, std::int32_t member_degree) {
    if (test_bit(members, p)) {
      search.member_total += member_degree;
    } else {
      ++data.histogram[static_cast<std::size_t>(member_degree)];
    }
    ++size;
  };
  if (depth > 0 && derive_from_parent(search, members, depth)) {
    assert(counts_hold(search, members));
    for_each_bit_in(search, mask, [&](std::int32_t p) {
      tally(p, search.member_degree[static_cast<std::size_t>(p)]);
    });
    return size;
  }
  for_each_bit_in(search, mask, [&](std::int32_t p) {
    const word_t* row = data.row(p);
    std::int32_t degree = 0;
    std::int32_t member_degree = 0;
    for (std::int32_t i = search.low; i < search.high; ++i) {
      degree += std::popcount(row[i] & mask[i]);
      member_degree += std::popcount(row[i] & members[i]);
    }
    search.degree[static_cast<std::size_t>(p)] = degree;
    search.member_degree[static_cast<std::size_t>(p)] = member_degree;
    tally(p, member_degree);
  });
  return size;
}

// Takes the candidates that left the node since data.union_mask was measured out of it and
// lowers the degrees of their neighbours that stay, so that data.union_mask and search.degree
// are again those of S u C as measure would count them (member degrees do not change: only
// candidates left), and data.histogram that of the candidates left. A dropped vertex costs one
// pass over its row instead of a recount of every row. Returns the new size of S u C.
std::int32_t drop_removed(Search& search, const word_t* members, const word_t* candidates) {
  WorkspaceData& data = search.data;
  word_t* mask = data.union_mask.data();
  word_t* removed = data.extension.data();
  std::int32_t size = 0;
  for (std::int32_t i = search.low; i < search.high; ++i) {
    const word_t kept = members[i] | candidates[i];
    removed[i] = mask[i] & ~kept;
    mask[i] = kept;
    size += std::popcount(kept);
  }
  for_each_bit_in(search, removed, [&](std::int32_t x) {
    --data.histogram[static_cast<std::size_t>(search.member_degree[static_cast<std::size_t>(x)])];
    const word_t* row = data.row(x);
    for (std::int32_t i = search.low; i < search.high; ++i) {
      for (word_t w = row[i] & mask[i]; w != 0; w &= w - 1) {
        const std::int32_t q = i * word_bits + std::countr_zero(w);  // a position, as x is
        --search.degree[static_cast<std::size_t>(q)];
      }
    }
  });
  return size;
}

// The largest size chosen + k of a quasi-clique T of the node by the members' degrees: the
// members have at most sum(deg_S) + (the k largest member degrees of candidates) neighbours in T
// together, and need chosen x need[chosen + k]. Returns chosen - 1 when no k fits. Needs
// search.member_total and data.histogram of the node.
std::int32_t sum_bound(Search& search, std::int32_t chosen, std::int32_t size) {
  const Thresholds& t = search.t;
  const std::vector<std::int32_t>& histogram = search.data.histogram;
  std::int64_t total = search.member_total;
  const std::int32_t most = std::min(size, t.max_size) - chosen;
  std::int32_t best =
      total >= std::int64_t{chosen} * t.need[static_cast<std::size_t>(chosen)] ? 0 : -1;
  std::int32_t k = 0;
  for (std::int32_t d = chosen; d >= 0 && k < most; --d) {
    for (std::int32_t c = histogram[static_cast<std::size_t>(d)]; c > 0 && k < most; --c) {
      total += d;
      ++k;
      if (total >= std::int64_t{chosen} *
                       t.need[static_cast<std::size_t>(chosen) + static_cast<std::size_t>(k)]) {
        best = k;
      }
    }
  }
  return chosen + best;
}

// The vertex of least degree in S u C of a node and its member of least degree.
struct Least {
  std::int32_t vertex = -1;
  std::int32_t degree = INT32_MAX;
  std::int32_t member = -1;
  std::int32_t member_degree = INT32_MAX;
};

// Shrinks the candidates of a node until every vertex of S u C meets the bounds of a member of
// a quasi-clique T of the node (lower <= |T| <= upper): need[lower] neighbours in S u C, and,
// since need[t] - t never grows with t, at least need[upper] - upper + |S| neighbours in S
// (one more for a candidate, which is not in S). Returns false when no quasi-clique of at least
// the minimum size is left in the node. On return data.union_mask and search.degree describe S u C,
// and least holds the vertex of least degree in S u C and the member of least degree (on ties
// the lowest position), read in the last pass, which changed nothing.
bool reduce(Search& search, std::int32_t depth, const word_t* members, word_t* candidates,
            std::int32_t& size, std::int32_t& upper, Least& least) {
  WorkspaceData& data = search.data;
  const Thresholds& t = search.t;
  const std::int32_t chosen = count_bits_in(search, members);
  const std::int32_t lower = std::max(chosen, t.min_size);
  size = measure(search, members, candidates, chosen, depth);
  for (;;) {
    const std::int32_t queries =
        count_common_in(search, data.union_mask.data(), data.query_mask.data());
    upper = std::min(size, t.query_cap[static_cast<std::size_t>(std::min(queries, t.max_size))]);
    for_each_bit_in(search, members, [&](std::int32_t p) {
      upper = std::min(
          upper, t.size_cap[static_cast<std::size_t>(search.degree[static_cast<std::size_t>(p)])]);
    });
    upper = std::min(upper, sum_bound(search, chosen, size));
    if (upper < lower) {
      return false;
    }
    const std::int32_t need = t.need[static_cast<std::size_t>(lower)];
    const std::int32_t member_need = t.need[static_cast<std::size_t>(upper)] - upper + chosen;
    const bool full = upper == chosen;  // no candidate can join
    bool member_fails = false;
    bool changed = false;
    least = Least{};
    for_each_bit_in(search, data.union_mask.data(), [&](std::int32_t p) {
      const bool member = test_bit(members, p);
      const std::int32_t in_members = search.member_degree[static_cast<std::size_t>(p)];
      const std::int32_t degree = search.degree[static_cast<std::size_t>(p)];
      if (degree < least.degree) {
        least.degree = degree;
        least.vertex = p;
      }
      if (member && degree < least.member_degree) {
        least.member_degree = degree;
        least.member = p;
      }
      if (degree >= need && in_members >= member_need + (member ? 0 : 1) && (member || !full)) {
        return;
      }
      if (member) {
        member_fails = true;
      } else {
        clear_bit(candidates, p);
        changed = true;
      }
    });
    if (member_fails) {
      return false;
    }
    if (!changed) {
      return true;
    }
    size = drop_removed(search, members, candidates);
  }
}

// True when some position outside S u C is adjacent to all of it and, as a query vertex or by
// the members' query count, would keep every quasi-clique of the node one: then none of them
// is maximal.
bool dominated(Search& search, const word_t* members, std::int32_t upper) {
  WorkspaceData& data = search.data;
  const std::int32_t words = data.words;
  word_t* outside = data.extension.data();
  const word_t* mask = data.union_mask.data();
  for (std::int32_t i = 0; i < words; ++i) {
    outside[i] = data.all_mask[i] & ~mask[i];
  }
  const std::int32_t member_queries = count_common_in(search, members, data.query_mask.data());
  if (member_queries < search.t.query_need[static_cast<std::size_t>(upper) + 1]) {
    for (std::int32_t i = 0; i < words; ++i) {
      outside[i] &= data.query_mask[i];
    }
  }
  bool any = false;
  for (std::int32_t i = 0; i < words; ++i) {
    any = any || outside[i] != 0;
  }
  if (!any) {
    return false;
  }
  bool left = true;
  for_each_bit_in(search, mask, [&](std::int32_t p) {
    if (!left) {
      return;
    }
    const word_t* row = data.row(p);
    word_t rest = 0;
    for (std::int32_t i = 0; i < words; ++i) {
      outside[i] &= row[i];
      rest |= outside[i];
    }
    left = rest != 0;
  });
  return left;
}

// True when one vertex of the subproblem outside the quasi-clique S u C (of size members, with
// degrees in search.degree) extends it to a quasi-clique.
bool extendable(Search& search, std::int32_t size) {
  WorkspaceData& data = search.data;
  const Thresholds& t = search.t;
  const std::int32_t words = data.words;
  const std::int32_t need = t.need[static_cast<std::size_t>(size) + 1];
  const word_t* mask = data.union_mask.data();
  const std::int32_t queries = count_common_in(search, mask, data.query_mask.data());
  word_t* outside = data.extension.data();
  for (std::int32_t i = 0; i < words; ++i) {
    outside[i] = data.all_mask[i] & ~mask[i];
    if (queries < t.query_need[static_cast<std::size_t>(size) + 1]) {
      outside[i] &= data.query_mask[i];
    }
  }
  // A member short of need for the larger set must be adjacent to the new vertex.
  bool possible = true;
  for_each_bit_in(search, mask, [&](std::int32_t p) {
    const std::int32_t degree = search.degree[static_cast<std::size_t>(p)];
    if (degree >= need || !possible) {
      return;
    }
    if (degree + 1 < need) {
      possible = false;
      return;
    }
    const word_t* row = data.row(p);
    for (std::int32_t i = 0; i < words; ++i) {
      outside[i] &= row[i];
    }
  });
  if (!possible) {
    return false;
  }
  bool found = false;
  for_each_bit(outside, words, [&](std::int32_t x) {
    found = found || count_common_in(search, data.row(x), mask) >= need;
  });
  return found;
}

// Whether a set of an earlier seed may strictly hold the quasi-clique F = data.union_mask of
// size vertices. Such a set M lies in the subproblem (every vertex of a quasi-clique of the
// minimum size with the seed does) and holds its own seed, an earlier seed p outside F. M has
// at most upper vertices, by the query vertices of the subproblem and by F's members' degrees
// there; p has need[|M|] neighbours in M, of which at most |M| - |F| - 1 outside F, and since
// need[t] - t never grows with t, at least need[upper] - upper + |F| + 1 in F.
bool earlier_may_hold(Search& search, std::int32_t size) {
  WorkspaceData& data = search.data;
  const Thresholds& t = search.t;
  const std::int32_t words = data.words;
  const word_t* set = data.union_mask.data();
  std::int32_t upper = t.query_cap[static_cast<std::size_t>(
      std::min(count_bits(data.query_mask.data(), words), t.max_size))];
  for_each_bit(set, words, [&](std::int32_t u) {
    upper = std::min(upper, t.size_cap[static_cast<std::size_t>(count_bits(data.row(u), words))]);
  });
  if (upper < size + 1) {
    return false;
  }
  const std::int32_t least = t.need[static_cast<std::size_t>(upper)] - upper + size + 1;
  for (std::int32_t i = 0; i < words; ++i) {
    for (word_t w = data.all_mask[static_cast<std::size_t>(i)] &
                    ~data.eligible_mask[static_cast<std::size_t>(i)];
         w != 0; w &= w - 1) {
      const auto p = static_cast<std::int32_t>(i * word_bits + std::countr_zero(w));
      if (count_common_in(search, data.row(p), set) >= least) {
        return true;
      }
    }
  }
  return false;
}

// Hands the buffered sets to the stream as G's vertices, and empties the buffer.
void hand_over(Search& search) {
  SeedSets& sets = search.sets;
  search.prepared.to_graph_vertices(sets.members);
  if (!search.stream(sets)) {
    search.stopped = true;
  }
  sets.members.clear();
  sets.ends.clear();
  sets.earlier.clear();
}

// Buffers S u C of the node at depth as a set of the prepared graph's vertices (the search maps
// them to G's after settling the seed's sets): the seed first, the others ascending. Past
// limits.entries the seed starts again; then its sets go to the stream in parts.
void keep(Search& search, std::int32_t depth) {
  WorkspaceData& data = search.data;
  std::vector<vertex_t>& found = data.found;
  found.clear();
  const word_t* members = data.frame(depth, 0);
  const word_t* candidates = data.frame(depth, 1);
  for (std::int32_t i = 0; i < data.words; ++i) {
    data.union_mask[static_cast<std::size_t>(i)] = members[i] | candidates[i];
  }
  for_each_bit(data.union_mask.data(), data.words, [&](std::int32_t p) {
    if (p != 0) {
      found.push_back(data.vertex[static_cast<std::size_t>(p)]);
    }
  });
  std::sort(found.begin(), found.end());
  SeedSets& sets = search.sets;
  sets.members.push_back(data.vertex[0]);
  sets.members.insert(sets.members.end(), found.begin(), found.end());
  sets.ends.push_back(static_cast<std::int64_t>(sets.members.size()));
  const auto size = static_cast<std::int32_t>(found.size()) + 1;
  sets.earlier.push_back(
      search.t.hereditary || search.larger_first ? 0 : earlier_may_hold(search, size));
  ++sets.counters.found;
  if (!search.larger_first && sets.members.size() > search.limits.entries) {
    search.restart = true;
    search.stopped = true;
  } else if (search.larger_first && search.stream &&
             sets.members.size() >= std::min(search.limits.entries, stream_part)) {
    hand_over(search);
  }
}

// The frames and degree arrays of depth + 1, grown when the recursion first goes that deep.
void reserve_frame(WorkspaceData& data, std::int32_t depth) {
  const std::size_t needed =
      (static_cast<std::size_t>(depth) + 2) * 3 * static_cast<std::size_t>(data.words);
  if (data.frames.size() < needed) {
    data.frames.resize(std::max(needed, data.frames.size() * 2));
  }
  const std::size_t counts =
      (static_cast<std::size_t>(depth) + 2) * static_cast<std::size_t>(data.size);
  if (data.degree.size() < counts) {
    data.degree.resize(std::max(counts, data.degree.size() * 2));
    data.member_degree.resize(data.degree.size());
  }
}

void node(Search& search, std::int32_t depth);

// Starts the child at depth + 1 with members and candidates copied from depth, then changed by
// the caller through the returned pointers' frame.
void copy_frame(WorkspaceData& data, std::int32_t depth) {
  reserve_frame(data, depth);
  const auto words = static_cast<std::size_t>(data.words);
  std::memcpy(data.frame(depth + 1, 0), data.frame(depth, 0), words * sizeof(word_t));
  std::memcpy(data.frame(depth + 1, 1), data.frame(depth, 1), words * sizeof(word_t));
}

// Branches on the candidate p: without it and with it, the latter first when larger_first.
void branch_on_candidate(Search& search, std::int32_t depth, std::int32_t p) {
  WorkspaceData& data = search.data;
  for (int branch = 0; branch < 2 && !search.stopped; ++branch) {
    copy_frame(data, depth);
    clear_bit(data.frame(depth + 1, 1), p);
    if ((branch == 0) == search.larger_first) {
      set_bit(data.frame(depth + 1, 0), p);
    }
    node(search, depth + 1);
  }
}

// Branches on the non-neighbours in C of the member p, which may take at most allowed of them
// (fewer than there are): branch i < allowed takes the first i of them and leaves out the next,
// and branch allowed takes the first allowed and leaves out the rest; they run from the first to
// the last, or the other way when larger_first. The frames may move when a child grows them, so
// they are looked up again after every child.
void branch_on_member(Search& search, std::int32_t depth, std::int32_t p, std::int32_t allowed) {
  WorkspaceData& data = search.data;
  const std::int32_t words = data.words;
  {
    word_t* distant = data.frame(depth, 2);
    const word_t* candidates = data.frame(depth, 1);
    const word_t* row = data.row(p);
    for (std::int32_t i = 0; i < words; ++i) {
      distant[i] = candidates[i] & ~row[i];
    }
    clear_bit(distant, p);
  }
  for (std::int32_t branch = 0; branch <= allowed && !search.stopped; ++branch) {
    const std::int32_t taken = search.larger_first ? allowed - branch : branch;
    copy_frame(data, depth);
    word_t* child_members = data.frame(depth + 1, 0);
    word_t* child_candidates = data.frame(depth + 1, 1);
    std::int32_t seen = 0;
    for_each_bit(data.frame(depth, 2), words, [&](std::int32_t v) {
      if (seen < taken) {
        set_bit(child_members, v);
        clear_bit(child_candidates, v);
      } else if (seen == taken || taken == allowed) {
        clear_bit(child_candidates, v);
      }
      ++seen;
    });
    node(search, depth + 1);
  }
}

void node(Search& search, std::int32_t depth) {
  WorkspaceData& data = search.data;
  const Thresholds& t = search.t;
  Counters& counters = search.sets.counters;
  ++counters.nodes;
  if (!search.larger_first && counters.nodes > search.limits.nodes) {
    search.restart = true;
    search.stopped = true;
    return;
  }
  if (counters.nodes % poll_interval == 0 && search.stop && search.stop()) {
    search.stopped = true;
    return;
  }
  word_t* members = data.frame(depth, 0);
  word_t* candidates = data.frame(depth, 1);
  const auto stride = static_cast<std::size_t>(data.size);
  search.degree = {data.degree.data() + static_cast<std::size_t>(depth) * stride, stride};
  search.member_degree = {data.member_degree.data() + static_cast<std::size_t>(depth) * stride,
                          stride};
  std::int32_t size = 0;
  std::int32_t upper = 0;
  Least least_of{};
  find_span(search, members, candidates);
  if (!reduce(search, depth, members, candidates, size, upper, least_of)) {
    return;
  }
  if (dominated(search, members, upper)) {
    return;
  }
  // The vertex of least degree in S u C; on ties the lowest position.
  std::int32_t pivot = least_of.vertex;
  std::int32_t least = least_of.degree;
  // A member short of neighbours is preferred: branching on its non-neighbours takes or drops
  // several vertices per branch.
  if (size <= t.max_size && least_of.member_degree < t.need[static_cast<std::size_t>(size)]) {
    pivot = least_of.member;
    least = least_of.member_degree;
  }
  const std::int32_t queries =
      count_common_in(search, data.union_mask.data(), data.query_mask.data());
  const bool dense = size <= t.max_size && least >= t.need[static_cast<std::size_t>(size)];
  if (dense && queries >= t.query_need[static_cast<std::size_t>(size)]) {
    if (!extendable(search, size)) {
      keep(search, depth);
    }
    return;
  }
  if (dense) {
    // Too few query members: some non-query candidate must go (dropping query vertices never
    // helps, since query_need falls by at most one per vertex).
    pivot = -1;
    least = INT32_MAX;
    for_each_bit_in(search, candidates, [&](std::int32_t p) {
      if (!test_bit(data.query_mask.data(), p) &&
          search.degree[static_cast<std::size_t>(p)] < least) {
        least = search.degree[static_cast<std::size_t>(p)];
        pivot = p;
      }
    });
    if (pivot >= 0) {
      branch_on_candidate(search, depth, pivot);
    }
    return;
  }
  // When the query count caps the size below |S u C|, the query candidates are decided first:
  // once they are, the cap is fixed and the members' neighbour bounds shrink the rest at once.
  if (t.query_cap[static_cast<std::size_t>(std::min(queries, t.max_size))] < size) {
    std::int32_t query_pivot = -1;
    std::int32_t query_least = INT32_MAX;
    for_each_bit_in(search, candidates, [&](std::int32_t p) {
      if (test_bit(data.query_mask.data(), p) &&
          search.degree[static_cast<std::size_t>(p)] < query_least) {
        query_least = search.degree[static_cast<std::size_t>(p)];
        query_pivot = p;
      }
    });
    if (query_pivot >= 0) {
      branch_on_candidate(search, depth, query_pivot);
      return;
    }
  }
  if (!test_bit(members, pivot)) {
    branch_on_candidate(search, depth, pivot);
    return;
  }
  // A member short of neighbours: the final set of at most upper vertices leaves it at most
  // upper - 1 - need[upper] non-neighbours, some of them members already.
  const std::int32_t chosen = count_bits_in(search, members);
  const std::int32_t member_neighbours = count_common_in(search, data.row(pivot), members);
  const std::int32_t distant_members = chosen - 1 - member_neighbours;
  const std::int32_t allowed =
      upper - 1 - t.need[static_cast<std::size_t>(upper)] - distant_members;
  if (allowed >= 0) {
    branch_on_member(search, depth, pivot, allowed);
  }
}

}  // namespace

void search_subproblem(const PreparedGraph& prepared, WorkspaceData& data, SeedSets& sets,
                       const StopHook& stop, const SeedStream& stream, StreamLimits limits) {
  Search search{.prepared = prepared,
                .t = prepared.thresholds,
                .data = data,
                .sets = sets,
                .stop = stop,
                .width = data.eligible_words,
                .stream = stream,
                .limits = limits};
  // The degree arrays grow with the depth (reserve_frame), so the subproblem's own sizing of the
  // histogram by theirs does not cover it.
  if (data.histogram.size() < static_cast<std::size_t>(data.size) + 1) {
    data.histogram.resize(static_cast<std::size_t>(data.size) + 1);
  }
  for (;;) {
    reserve_frame(data, 0);
    const auto words = static_cast<std::size_t>(data.words);
    std::fill_n(data.frame(0, 0), 2 * words, 0);
    set_bit(data.frame(0, 0), 0);
    std::memcpy(data.frame(0, 1), data.eligible_mask.data(), words * sizeof(word_t));
    clear_bit(data.frame(0, 1), 0);
    node(search, 0);
    if (!search.restart) {
      break;
    }
    // Too many sets to buffer, or a long search: again from the root, the sets in the order
    // found. The sets found so far are found again.
    search.restart = false;
    search.stopped = false;
    search.larger_first = true;
    sets.counters.found -= static_cast<std::int64_t>(sets.ends.size());
    sets.members.clear();
    sets.ends.clear();
    sets.earlier.clear();
    sets.found_order = true;
  }
  sets.complete = !search.stopped;
}

}  // namespace fast
