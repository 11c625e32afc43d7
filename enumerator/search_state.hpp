// The state of korvex runs, in three parts: what every search reads and nobody writes (the
// graph, gamma, mu, the minimum size, the tolerances, the query vertices), the state of one
// search (the search state record, its marks, its per-seed adjacency answers, its counters),
// and the commit side of a run (the index of the sets written, the output, their count, the
// clock). A search reaches the index and the commit side only through references it holds, so
// that several searches can run side by side over one read-only input. Nothing lives in globals.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/output_file.hpp"
#include "common/set_sink.hpp"
#include "containment-index/containment_index.hpp"
#include "enumerator/clock.hpp"
#include "enumerator/run_control.hpp"
#include "enumerator/seed_adjacency.hpp"
#include "enumerator/seed_containers.hpp"
#include "graph-store/graph.hpp"

namespace korvex {

using graph::graph_enum_t;
using index_t = std::uint8_t;  // the answer of check_max

// The search's marks of one vertex, a bit set; the graph itself is never written by the search.
// The query bit and the removal mark are read and written in the hot loops through the region's
// local numbers (Search::region_marks); the others are kept per vertex (Search::marks).
using mark_t = std::uint8_t;
constexpr mark_t query_bit = 2;       // the vertex is a query vertex
constexpr mark_t placed_bit = 4;      // seeding has placed the vertex (only while it places)
constexpr mark_t removal_mark = 8;    // remove this candidate at the next pruning pass;
                                      // on the seed: the last add was abandoned early
constexpr mark_t seed_done_bit = 16;  // the vertex has been a seed

// A bound b holds when b >= -comparison_tolerance.
constexpr double comparison_tolerance = 1e-10;

// The search state. Positions [0, c) hold the quasi-clique (the seed at 0, then the vertices in
// the order they joined), [c, n) the candidates, [n, size) the removed blocks of the active
// recursion calls (the deepest call's block nearest n), and the positions after size the
// vertices seeding dropped. The four arrays are parallel: position p of v, gv, mv and dv
// describes one vertex, and every move exchanges all four (qc_swap). Each holds more elements
// than the current seed's closed two-hop neighbourhood; seeding grows them for a larger one.
struct Quasiclique {
  std::vector<graph_enum_t> v;  // vertex at each position
  std::vector<double> gv;       // per position: the gv bound
  std::vector<double> mv;       // per position: the mv bound
  std::vector<double> dv;       // per position: the dv bound
  std::vector<local_t> l;       // per position: the vertex's number in the seed's region
  double e = 0;                 // the query-excess bound of the current quasi-clique
  int s = 0;                    // first position of the quasi-clique; always 0
  int c = 0;                    // end of the quasi-clique, first candidate position
  int r = 0;                    // copy of n written by seeding and restores; never read
  int n = 0;                    // end of the candidates
  int size = 0;                 // n when seeding finished: [0, size) are the seed's positions
};

// Exchanges positions index1 and index2 in all five arrays; nothing when they are equal.
inline void qc_swap(Quasiclique& qc, int index1, int index2) {
  if (index1 == index2) {
    return;
  }
  std::swap(qc.v[index1], qc.v[index2]);
  std::swap(qc.dv[index1], qc.dv[index2]);
  std::swap(qc.gv[index1], qc.gv[index2]);
  std::swap(qc.mv[index1], qc.mv[index2]);
  std::swap(qc.l[index1], qc.l[index2]);
}

// The two halves of x = (1 - mu) - gamma, derived once before the first seed.
struct Tolerances {
  double prepgadjnqc = 0;  // gv contribution of an adjacent non-query candidate, seeding
  double remgadjnq = 0;    // the same, on removal and return of a candidate
  double addgadjnq = 0;    // member minus candidate gv contribution of an adjacent non-query vertex
  double prepmnadjqc = 0;  // mv contribution of a non-adjacent query candidate, seeding
  double remmnadjq = 0;    // the same, on removal and return
  double addmnadjq = 0;    // member minus candidate mv contribution of a non-adjacent query vertex
};

// Totals over the whole run; never reset, never read by the search. 64-bit, since long runs
// pass 2^31 rule firings (the summaries print them as any count).
struct Counters {
  std::int64_t enumcount = 0;   // calls of enumerate
  std::int64_t addcount = 0;    // calls of add_to_qc
  std::int64_t remcount = 0;    // calls of remove_from_c
  std::int64_t dvcand = 0;      // candidates marked because their dv bound failed
  std::int64_t dvbound = 0;     // member dv bound failures
  std::int64_t cdvcand = 0;     // candidates marked because a member's dv bound is critical
  std::int64_t ecount = 0;      // nothing increments it
  std::int64_t ebound = 0;      // e bound failures
  std::int64_t cecand = 0;      // candidates marked because e is critical
  std::int64_t gvcand = 0;      // candidates marked because their gv bound failed
  std::int64_t gvbound = 0;     // member gv bound failures
  std::int64_t cgvcand = 0;     // candidates marked because a member's gv bound is critical
  std::int64_t mvcand = 0;      // candidates marked because their mv bound failed
  std::int64_t mvbound = 0;     // member mv bound failures
  std::int64_t cmvcand = 0;     // candidates marked because a member's mv bound is critical
  std::int64_t d2cand = 0;      // candidates beyond two hops of the vertex just added
  std::int64_t lowdegcand = 0;  // second-order neighbours of a seed dropped for too low a degree
};

// What every search of a run reads; nobody writes it while searches run.
struct SearchInput {
  const graph::Graph* G = nullptr;  // the graph
  double gamma = 0;                 // every member needs gamma x (|S| - 1) neighbours in S
  double mu = 0;                    // at least mu x |S| members are query vertices
  int min_qc_size = 1;              // smaller sets of members and candidates are not searched
  Tolerances tolerances;            // derived from gamma and mu
  std::vector<mark_t> query;        // per vertex: query_bit for a query vertex, else 0
};

// The state of one search. One search runs on one thread at a time; several may run side by
// side over one input, each with its own index reference and sink.
struct Search {
  const SearchInput* input = nullptr;         // read-only
  const containment::Index* index = nullptr;  // what check_maximality tests against
  common::SetSink sink;                       // where found sets go, in position order
  RunControl* control = nullptr;              // stop requests and polls; none: never stopped
  Clock* clock = nullptr;                     // seeding's time goes to its preptime; none: untimed
  std::int64_t steps_left = 0;                // steps until the next poll of control
  Quasiclique qc;                             // the search state record
  std::vector<mark_t> marks;                  // per vertex: query, placed and seed-done bits
  std::vector<mark_t> region_marks;           // per local number: query bit and removal mark
  SeedAdjacency adjacency;                    // the current seed's adjacency answers
  std::vector<graph_enum_t> second_order_below;  // seeding: second-order vertices below the seed
  std::vector<graph_enum_t> second_order_above;  // seeding: those above it
  Counters counters;                             // the search's statistics
  containment::Recent recent;                    // containers check_maximality found lately
  SeedContainers containers;  // the current seed's containers as rows over its region
  PriorSets prior;            // the current seed's sets written before it, outside the index
};

// The commit side of a run: every set found is written and recorded here, in order.
struct RunCommit {
  containment::Index index;  // the quasi-cliques written so far, numbered as written
  // false: the sets written go to the sink only, not into index (a parallel run, whose searches
  // each keep an index of their own)
  bool index_written = true;
  std::int64_t num_qcs = 0;       // quasi-cliques written so far
  std::int64_t seeds_done = 0;    // query vertices whose search is complete
  common::SetSink line;           // writes a set's line to out; none: its vertex numbers
  Clock clock;                    // the phase timers
  common::OutputFile out;         // the output file, one quasi-clique per line
  RunControl* control = nullptr;  // its max_results stops the run; none: no limit
};

// One run of korvex: the loaded graph, the input every search reads, the commit side, the one
// search of the sequential run (its index is the commit side's, its sink writes there), the
// query vertices in file order and the run's control. Neither copied nor moved (the clock and
// the search point into the record).
struct Run {
  graph::GraphPtr G;  // the loaded graph, read-only during the search
  SearchInput input;
  RunCommit commit;
  Search search;
  std::vector<graph_enum_t> query;  // the query vertices in file order
  RunControl control;

  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  Run(Run&&) = delete;
  Run& operator=(Run&&) = delete;
  ~Run() = default;
};

}  // namespace korvex
