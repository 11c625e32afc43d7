// The fast exact search: every maximal (mu, gamma)-quasi-clique with at least the minimum size
// that holds a query vertex, each once, by divide and conquer over the query vertices with a
// bit-parallel local graph per subproblem, and an ordered commit through the containment index.
//
// A run has three steps, so that seeds can be searched on several threads and committed in order:
//   1. prepare_graph: a read-only PreparedGraph (compact sorted adjacency of the core of the
//      queries' two-hop region, the seed order, the size thresholds), built once in time linear
//      in the edges of the queries and of their neighbours (O(n + m) at most);
//   2. search_seed: one subproblem, a function of (PreparedGraph, seed index, own Workspace) that
//      buffers the sets it finds in a SeedSets record and touches nothing shared;
//   3. commit_seed: seeds in seed order, each seed's sets largest first; a set is written when no
//      set written before contains it.
// A seed past its StreamLimits (too many sets to buffer, or a long search) starts again with the
// branches that take more vertices first, so that every set of the seed that holds a found set
// is found before it: it hands its sets over in parts, in the order found, and the commit tests
// each against every set written before it, so that memory stays bounded and the output grows
// while the seed is searched.
// run_fast_search does all three on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "common/set_sink.hpp"
#include "common/zeroed_array.hpp"
#include "containment-index/containment_index.hpp"
#include "fast-search/container_rows.hpp"
#include "graph-store/graph.hpp"

namespace fast {

using vertex_t = std::int32_t;

// The problem: a set S is a quasi-clique when every member has at least gamma (|S| - 1) - 1e-10
// neighbours in S and at least mu |S| - 1e-10 of its members are query vertices; it is
// maximal when no proper superset is a quasi-clique. Requires 0.5 <= gamma <= 1 and
// 0 < mu <= 1; a min_size below 1 acts as 1.
struct Params {
  double gamma = 1;
  double mu = 1;
  std::int32_t min_size = 1;
};

// Integer forms of the two density tests for every size the run can meet, and bounds derived
// from them. need and query_need are non-decreasing and grow by at most one per size.
struct Thresholds {
  std::int32_t min_size = 1;       // at least 1
  std::int32_t max_size = 1;       // no quasi-clique of the core is larger
  std::vector<std::int32_t> need;  // [t]: neighbours a member of a t-set needs, t <= max_size + 1
  std::vector<std::int32_t> query_need;  // [t]: query members a t-set needs
  std::vector<std::int32_t> size_cap;    // [d]: largest t whose need[t] <= d
  std::vector<std::int32_t> query_cap;   // [c]: largest t whose query_need[t] <= c
  // [L]: common neighbours a pair of members of a set of at least L vertices needs, adjacent or
  // not (INT32_MAX: no such pair can be non-adjacent).
  std::vector<std::int32_t> adjacent_from;
  std::vector<std::int32_t> distant_from;
  std::int32_t adjacent_common = 0;  // common neighbours an adjacent pair of members needs
  std::int32_t distant_common = 0;   // the same for a non-adjacent pair; INT32_MAX: none can be
  // gamma = 1: the quasi-cliques are cliques (with the query count), so a set that no single
  // vertex extends is maximal.
  bool hereditary = false;
};

// The read-only state of a run. Its vertices are those of the queries' region, the vertices of
// G within two hops of a query vertex (every quasi-clique that holds a query vertex lies there),
// numbered 0 .. num_vertices - 1 in the order of G's numbers; when the region is all of G they
// are G's own numbers and original is empty. The adjacency is that of the subgraph the region
// induces, peeled to its core (every vertex that can be in a quasi-clique of min_size vertices
// around a query vertex), sorted, without repeats or self-loops; the other vertices have empty
// lists.
struct PreparedGraph {
  Params params;
  Thresholds thresholds;
  vertex_t num_vertices = 0;
  std::vector<vertex_t> original;     // local vertex -> vertex of G, ascending; empty: the same
  std::vector<std::int64_t> offsets;  // num_vertices + 1 entries into neighbours
  std::vector<vertex_t> neighbours;
  std::vector<std::uint8_t> query;      // per local vertex: 1 for every vertex of the query list
  std::vector<std::int32_t> seed_rank;  // per local vertex: position in seeds, INT32_MAX for none
  // The distinct query vertices of the core in search order (the degeneracy order of the core),
  // as vertices of G and as local vertices.
  std::vector<vertex_t> seeds;
  std::vector<vertex_t> local_seeds;

  [[nodiscard]] vertex_t graph_vertex(vertex_t v) const {
    return original.empty() ? v : original[static_cast<std::size_t>(v)];
  }
  // Turns local vertices into G's in place; the order of the numbers is kept.
  void to_graph_vertices(std::span<vertex_t> vertices) const {
    if (!original.empty()) {
      for (vertex_t& v : vertices) {
        v = original[static_cast<std::size_t>(v)];
      }
    }
  }
  [[nodiscard]] std::span<const vertex_t> adjacent(vertex_t v) const {
    const auto begin = static_cast<std::size_t>(offsets[static_cast<std::size_t>(v)]);
    const auto end = static_cast<std::size_t>(offsets[static_cast<std::size_t>(v) + 1]);
    return {neighbours.data() + begin, end - begin};
  }
};

// The sizes of one search or of a whole run.
struct Counters {
  std::int64_t seeds = 0;       // subproblems searched
  std::int64_t nodes = 0;       // nodes of the search trees
  std::int64_t candidates = 0;  // local vertices of the subproblems, seeds included
  std::int64_t found = 0;       // sets buffered
  std::int64_t written = 0;     // sets written
};

// The sets one subproblem found, back to back: set i is members[ends[i-1] .. ends[i]), its seed
// first and the others in increasing vertex number.
struct SeedSets {
  vertex_t seed = -1;
  std::vector<vertex_t> members;
  std::vector<std::int64_t> ends;
  // Per set: 1 when a set of an earlier seed may hold it, 0 when none can (the commit then
  // need not ask).
  std::vector<std::uint8_t> earlier;
  Counters counters;
  bool complete = false;  // false: the search was stopped; the record must not be committed
  // The sets are in commit order (largest first, ties in the order found) and none holds
  // another, so that the commit need only ask the sets of earlier seeds.
  bool settled = false;
  // Of settled sets, when the settling gives them: every vertex of the sets (each once) and its
  // row of bits over the sets, bit i % 64 of word i / 64 set when set i holds it, row r at
  // rows[r * row_words ..] with row_words = (ends.size() + 63) / 64. The commit records the
  // written sets in its index by these rows, a list per vertex instead of one per member.
  std::vector<vertex_t> row_vertices;
  std::vector<std::uint64_t> rows;
  // The sets are in the order found, not settled: every set of the seed that holds one of them
  // came before it (in an earlier part or earlier in this one). A seed past its StreamLimits
  // gives its sets this way, in parts. The searching thread has dropped those that a set of the
  // seed holds; earlier then says per set what the commit must ask (found_order_none: nothing,
  // found_order_earlier: the earlier seeds' sets, over rows of row_vertices, the vertices of the
  // seed's subproblem; found_order_index, or no entry: every set written before it).
  bool found_order = false;
};
inline constexpr std::uint8_t found_order_none = 0;
inline constexpr std::uint8_t found_order_earlier = 1;
inline constexpr std::uint8_t found_order_index = 2;

// Takes a part of a seed's sets (part.found_order) while the seed is still searched, on the
// searching thread: the parts of a seed come in the order found, before the seed's own record,
// and must be committed in that order after every earlier seed's sets. part.counters are the
// seed's so far (the record has them all). Returns false to stop the search, as the stop hook
// would.
using SeedStream = std::function<bool(SeedSets& part)>;

// A poll hook: called between seeds and every few thousand search nodes; true stops the run at
// that point. It must be cheap; an empty function never stops.
using StopHook = std::function<bool()>;

// When a seed's search starts again with the branches that take more vertices first, to hand
// its sets over in parts, in the order found, instead of buffering them to be settled and written
// largest first: once its buffered sets pass `entries` vertex entries (16 MB of vertex numbers),
// or its search passes `nodes` nodes without passing them (about four seconds; six times the
// longest seed of the benchmark tables). The second catches a seed whose sets come late in the
// common order: with the branches that take a vertex first it writes as it goes. The output's
// order depends on them, so every search of one run must use the same limits.
// The node limit is also work / (positions of the subproblem), whichever is lower: a node costs
// more in a larger subproblem, so that a seed of thousands of positions starts again (and hands
// its sets over as found) within about half a second, and what a restart repeats stays bounded.
// The benchmark tables' seeds stay far below it (the largest takes 2.6e7 of 5.4e8).
struct StreamLimits {
  std::size_t entries = std::size_t{1} << 22;
  std::int64_t nodes = std::int64_t{1} << 22;
  std::int64_t work = std::int64_t{1} << 29;
};

struct WorkspaceData;
// The working memory of one search thread, sized on first use and reused from seed to seed.
struct Workspace {
  Workspace();
  ~Workspace();
  Workspace(Workspace&&) noexcept;
  Workspace& operator=(Workspace&&) noexcept;
  std::unique_ptr<WorkspaceData> data;
  StreamLimits stream_limits;
};

// Receives the written sets in order (common::SetSink): the seed first, then the other members
// ascending.
using common::SetSink;

// Told, on the thread that writes the sets, once the seeds are known and after each seed's sets
// are written: seeds_committed(done, total), done of total seeds are committed. For a progress
// line; may be empty.
using SeedProgress = common::CallRef<void(std::size_t done, std::size_t total)>;

// The thresholds of params for sets of at most max_size vertices.
[[nodiscard]] Thresholds make_thresholds(const Params& params, std::int32_t max_size);

// Prepares G (read only; only the vertex records' degree and edge_list are used) for a search
// with params around queries (vertex numbers of G, repeats allowed, in any order). Requires
// params in range and every query vertex in [0, G.num_vertices). The result depends on the set
// of query vertices only, not on their order or repeats; with every vertex a query vertex the
// region is G. The lists are sorted on threads threads; the result is the same for every count.
[[nodiscard]] PreparedGraph prepare_graph(const graph::Graph& G, const Params& params,
                                          std::span<const vertex_t> queries, int threads = 1);

// Searches the subproblem of seeds[seed_index]: the seed with every vertex within two hops.
// Fills sets (cleared first) with every maximal quasi-clique of at least min_size vertices that
// holds the seed and no earlier seed, each once, and with other quasi-cliques that no single
// vertex extends but a larger quasi-clique of the seed contains (at gamma 1 there are none):
// the commit drops those. Stops early, with complete false, when stop returns true. Allocates
// only when the workspace must grow.
// Past workspace.stream_limits the seed's search starts again, its sets in the order found
// (sets.found_order), handed to stream (when given) in parts as they are found, sets holding the
// last part; without a stream sets holds them all.
void search_seed(const PreparedGraph& prepared, std::size_t seed_index, Workspace& workspace,
                 SeedSets& sets, const StopHook& stop, const SeedStream& stream = {});

// The most bytes the container rows of one seed may take; a seed whose rows would need more
// is settled by the commit, or asks the index set by set there.
constexpr std::size_t container_row_bytes = std::size_t{64} << 20;

// The scratch of settle_seed_sets, kept from seed to seed.
struct SettleScratch {
  ContainerRows rows;
  std::vector<std::int64_t> order;
  std::vector<std::uint32_t> tested;
  std::vector<std::int32_t> compact;   // per row_of number: the row given to it, -1 for none
  std::vector<vertex_t> row_vertices;  // per row: its vertex
  std::vector<vertex_t> members;
  std::vector<std::int64_t> ends;
  std::vector<std::uint8_t> earlier;
};

// Puts the sets of one seed in commit order (largest first, ties in the order found) and drops
// every set that a larger one of them, or an equal one found before, holds: that one or a set
// holding it is written before it, so the commit would drop it too. row_of[v] is the row number
// (below row_count) of every member v. Sets settled, with their rows (row_vertices, rows), unless
// the rows would pass max_bytes; then sets stays as it was, for the commit to settle.
// held, when given, has an entry per set: 0 when no quasi-clique holds that set, which then needs
// no test.
void settle_seed_sets(SeedSets& sets, std::span<const std::int32_t> row_of, std::size_t row_count,
                      std::size_t max_bytes, SettleScratch& scratch,
                      std::span<const std::uint8_t> held = {});

// The ordered commit: every set written so far, in the containment index. Every container of a
// set of the seed being committed holds the seed, so once the seed has a set to test, the sets
// of the index that hold the seed become the containers of bit rows over the vertices of the
// seed's sets (and, for a seed that is not settled, every set then written one more): a test is
// an AND of a few words where the index would follow long lists.
struct Committer {
  containment::Index index;
  bool record = true;  // false when no set can be contained (gamma 1): the index stays empty
  std::vector<std::int64_t> order;            // scratch: a seed's sets in commit order
  common::ZeroedArray<std::uint32_t> row_of;  // per vertex: 1 + its row number, 0 for none
  std::vector<vertex_t> row_vertex;           // per row: its vertex
  ContainerRows rows;
  std::vector<std::uint32_t> tested;            // scratch: the rows of a tested set
  std::vector<std::uint64_t> written;           // scratch: per set of a seed with rows, written
  std::size_t row_bytes = container_row_bytes;  // the most bytes of the rows of one seed
  // The seed whose sets in found order the rows (or the index, by rows_tests) answer for, from
  // its first part that asks to its end; -1 for none.
  vertex_t rows_seed = -1;
  int rows_tests = 0;
};

// Makes committer empty, for a graph of num_vertices vertices and the prepared run's thresholds.
void init_committer(Committer& committer, vertex_t num_vertices, const Thresholds& thresholds);

// Commits the sets of the next seed: largest first (ties in the order found), writes to sink
// every set that no set written before contains (earlier seeds' sets and this seed's larger
// ones: a maximal superset of a set is among them; at gamma 1 every set), records each written
// set in the index, and returns the number written; sets in found order are taken in that
// order. Requires sets.complete (or a part handed over while it is searched) and that the seeds
// are committed in seed order.
std::int64_t commit_seed(Committer& committer, const SeedSets& sets, SetSink sink);

// What a run did.
struct Summary {
  Counters counters;
  // stop returned true; the sets of the seeds committed so far are written, and the parts of a
  // seed that was handing over its sets in found order
  bool stopped = false;
};

// The whole search on one thread: prepare, then search and commit every seed in order. Writes
// the maximal quasi-cliques to sink; stops at the next poll where stop returns true. limits are
// the workspace's (StreamLimits); progress, when given, is told of the seeds committed.
[[nodiscard]] Summary run_fast_search(const graph::Graph& G, const Params& params,
                                      std::span<const vertex_t> queries, SetSink sink,
                                      const StopHook& stop = {}, StreamLimits limits = {},
                                      SeedProgress progress = {});

}  // namespace fast
