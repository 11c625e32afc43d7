// The whole search against a brute-force enumerator: on a few hundred random graphs of up to 14
// vertices (planted dense groups, random query order with repeats, some repeated edges and
// self-loops), korvex must write exactly the maximal (mu, gamma)-quasi-cliques with at least the
// minimum size, each once, each line starting with its seed. The oracle checks every subset in
// exact integer arithmetic, with gamma and mu as fractions.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enumerator/quasi_clique_oracle.hpp"
#include "enumerator/random_instance.hpp"
#include "enumerator/search_test_support.hpp"

namespace korvex {
namespace {

using search_testing::Fraction;
using search_testing::Instance;
using search_testing::maximal_quasi_cliques;
using search_testing::random_instance;
using search_testing::vertex_mask;

// Sets run up from the instance's graph, query vertices and parameters, through temporary files.
void set_up_instance(korvex::Run& run, const search_testing::RunFiles& files,
                     const Instance& instance) {
  search_testing::set_up_run(run, files, instance.graph_file(), instance.queries,
                             instance.gamma.text(), instance.mu.text(),
                             std::to_string(instance.min_size));
}

// Runs korvex end to end on the instance and checks its output file line by line.
void check_instance(std::uint64_t seed) {
  const Instance instance = random_instance(seed);
  SCOPED_TRACE("instance " + std::to_string(seed) + ": " + instance.describe());
  search_testing::RunFiles files;
  korvex::Run run;
  set_up_instance(run, files, instance);
  run_queries(run, nullptr);
  const std::string summary = search_testing::capture_stdout([&run] { finish_run(run); });
  std::set<vertex_mask> written;
  std::istringstream lines(::test_support::read_file(files.file("out.txt")));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    std::vector<int> members;
    for (int u = 0; numbers >> u;) {
      members.push_back(u);
    }
    ASSERT_FALSE(members.empty()) << "empty line";
    vertex_mask s = 0;
    for (const int u : members) {
      ASSERT_EQ(s >> u & 1U, 0U) << "vertex " << u << " twice in the line " << line;
      s |= vertex_mask{1} << u;
    }
    EXPECT_TRUE(written.insert(s).second) << "written twice: " << line;
    // The seed of a quasi-clique is its first query vertex in query file order.
    graph_enum_t seed_vertex = -1;
    for (const graph_enum_t q : instance.queries) {
      if (seed_vertex < 0 && (s >> q & 1U) != 0) {
        seed_vertex = q;
      }
    }
    EXPECT_EQ(members.front(), seed_vertex) << "line " << line;
  }
  EXPECT_EQ(written, maximal_quasi_cliques(instance));
  EXPECT_EQ(
      summary.rfind(std::to_string(written.size()) + " mu, gamma-quasi-cliques discovered!", 0),
      0U);
}

// The bounds of every member and candidate from their definitions, over the instance's own
// adjacency: each other vertex contributes by adjacency, query bit and region, a candidate the
// larger of 0 and what it would contribute as a member.
void check_seeded_bounds(const korvex::Run& run, const std::vector<vertex_mask>& adjacent) {
  const Quasiclique& qc = run.search.qc;
  const double gamma = run.input.gamma;
  const double mu = run.input.mu;
  const double x = 1 - mu - gamma;
  const auto query = [&run](graph_enum_t u) {
    return (run.search.marks[static_cast<std::size_t>(u)] & query_bit) != 0;
  };
  double e = 0;
  for (int p = 0; p < qc.n; ++p) {
    const graph_enum_t u = qc.v[p];
    const double qu = query(u) ? 1 : 0;
    e += p < qc.c ? qu - mu : qu * (1 - mu);
    double dv = 0;
    double gv = gamma * (qu - mu);
    double mv = (1 - gamma) * (qu - mu);
    for (int o = 0; o < qc.n; ++o) {
      const graph_enum_t w = qc.v[o];
      if (o == p) {
        continue;
      }
      const bool adj = (adjacent[u] >> w & 1U) != 0;
      const bool qw = query(w);
      double cd = adj ? 1 - gamma : -gamma;
      double cg = adj ? (qw ? 1 - mu : x) : (qw ? 0 : -gamma);
      double cm = adj ? (qw ? 1 - gamma : 0) : (qw ? x : -mu);
      if (o >= qc.c) {
        cd = std::max(cd, 0.0);
        cg = std::max(cg, 0.0);
        cm = std::max(cm, 0.0);
      }
      dv += cd;
      gv += cg;
      mv += cm;
    }
    EXPECT_NEAR(qc.dv[p], dv, 1e-9) << "dv of vertex " << u;
    EXPECT_NEAR(qc.gv[p], gv, 1e-9) << "gv of vertex " << u;
    EXPECT_NEAR(qc.mv[p], mv, 1e-9) << "mv of vertex " << u;
  }
  EXPECT_NEAR(qc.e, e, 1e-9);
}

// Seeds from every query vertex in turn, checks the seeded bounds against their definitions,
// searches, and checks that the search gave back exactly the seeded state, with no mark left.
void check_restored(std::uint64_t seed) {
  const Instance instance = random_instance(seed);
  SCOPED_TRACE("instance " + std::to_string(seed) + ": " + instance.describe());
  search_testing::RunFiles files;
  korvex::Run run;
  set_up_instance(run, files, instance);
  std::vector<vertex_mask> adjacent(instance.n, 0);
  for (const auto& [u, v] : instance.edges) {
    adjacent[u] |= vertex_mask{1} << v;
    adjacent[v] |= vertex_mask{1} << u;
  }
  for (const graph_enum_t q : instance.queries) {
    prepare_qc(run.search, q);
    check_seeded_bounds(run, adjacent);
    const Quasiclique seeded = run.search.qc;
    // Seeding's marks stay on the candidates of a seed that is not searched; the next seeding
    // clears them on every vertex it places.
    if (check_maximality(run.search) == 0) {
      continue;
    }
    enumerate(run.search);
    const Quasiclique& qc = run.search.qc;
    ASSERT_EQ(qc.c, 1);
    ASSERT_EQ(qc.n, seeded.n);
    EXPECT_EQ(qc.v[0], q);
    EXPECT_NEAR(qc.e, seeded.e, 1e-9);
    for (int p = 0; p < qc.n; ++p) {
      const int before = search_testing::position_of(run, qc.v[p]);
      const auto old = std::find(seeded.v.begin(), seeded.v.begin() + seeded.n, qc.v[p]);
      ASSERT_NE(old, seeded.v.begin() + seeded.n) << "vertex " << qc.v[p] << " is new";
      const auto o = static_cast<std::size_t>(old - seeded.v.begin());
      EXPECT_NEAR(qc.dv[p], seeded.dv[o], 1e-9) << "vertex " << qc.v[p] << " at " << before;
      EXPECT_NEAR(qc.gv[p], seeded.gv[o], 1e-9) << "vertex " << qc.v[p];
      EXPECT_NEAR(qc.mv[p], seeded.mv[o], 1e-9) << "vertex " << qc.v[p];
    }
    for (int p = 0; p < qc.size; ++p) {
      EXPECT_FALSE(search_testing::marked(run, qc.v[p])) << "vertex " << qc.v[p] << " still marked";
    }
  }
}

TEST(SearchOracle, SeedingMatchesTheBoundDefinitionsAndEverySearchRestoresIt) {
  for (std::uint64_t seed = 1; seed <= 150; ++seed) {
    check_restored(seed);
    if (::testing::Test::HasFailure()) {
      break;
    }
  }
}

TEST(SearchOracle, WritesExactlyTheMaximalQuasiCliquesOnRandomGraphs) {
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    check_instance(seed);
    if (::testing::Test::HasFailure()) {
      break;  // one instance is enough to debug
    }
  }
}

// How a run answers adjacency questions: one region of the whole graph (the default for graphs
// this small), a region per seed with bit matrices, or a region per seed with sorted lists.
enum class Regions { whole_graph, per_seed_matrices, per_seed_lists };

// The output file and counters of a whole run on the instance with the given regions.
std::string run_with_regions(std::uint64_t seed, Regions regions) {
  const Instance instance = random_instance(seed);
  search_testing::RunFiles files{std::to_string(static_cast<int>(regions)) + "_"};
  korvex::Run run;
  set_up_instance(run, files, instance);
  EXPECT_TRUE(run.search.adjacency.whole_graph);
  if (regions != Regions::whole_graph) {
    limit_region_matrices(run.search.adjacency,
                          regions == Regions::per_seed_lists ? 0 : default_matrix_bytes);
  }
  run_queries(run, nullptr);
  const Counters& k = run.search.counters;
  std::ostringstream result;
  result << ::test_support::read_file(files.file("out.txt"));
  for (const std::int64_t count : {k.enumcount, k.addcount, k.remcount, k.dvcand, k.gvcand,
                                   k.mvcand, k.cdvcand, k.cgvcand, k.cmvcand, k.cecand, k.d2cand}) {
    result << ' ' << count;
  }
  (void)search_testing::capture_stdout([&run] { finish_run(run); });
  return result.str();
}

TEST(SearchOracle, PerSeedRegionsGiveTheAnswersOfTheWholeGraph) {
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    const std::string whole = run_with_regions(seed, Regions::whole_graph);
    ASSERT_EQ(run_with_regions(seed, Regions::per_seed_matrices), whole)
        << "instance " << seed << ": " << random_instance(seed).describe();
    ASSERT_EQ(run_with_regions(seed, Regions::per_seed_lists), whole)
        << "instance " << seed << ": " << random_instance(seed).describe();
  }
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

// One seed of SeedContainerRowsAnswerAsTheIndex: the first half of sets recorded before the
// seed is prepared (in the index, or, outside, those that hold the seed as its prior sets), the
// rest after; random tested sets of the seed's region must get the answer of an index of every
// set recorded so far.
void check_seed_rows(const korvex::Run& run, const std::vector<std::vector<graph_enum_t>>& sets,
                     graph_enum_t s, std::size_t room, bool outside, std::mt19937& random) {
  struct Recorded {
    containment::Index index;  // what the search reads
    containment::Index all;    // every set recorded so far
    std::vector<graph_enum_t> prior_vertices;
    std::vector<std::uint64_t> prior_ends;
    std::vector<std::uint64_t> picked;
    Search search;
  } r;
  containment::init_index(r.index, run.G->num_vertices);
  containment::init_index(r.all, run.G->num_vertices);
  r.search.index = &r.index;
  init_search(r.search, run.input);
  if (room == 0) {
    init_seed_containers(r.search.containers,
                         static_cast<std::size_t>(run.G->num_vertices) * sizeof(row_word_t));
  }
  for (std::size_t k = 0; k < sets.size() / 2; ++k) {
    (void)containment::add_set(r.all, sets[k]);
    if (outside && std::ranges::find(sets[k], s) != sets[k].end()) {
      r.picked.push_back(r.prior_ends.size());
      r.prior_vertices.insert(r.prior_vertices.end(), sets[k].begin(), sets[k].end());
      r.prior_ends.push_back(r.prior_vertices.size());
    } else {
      (void)containment::add_set(r.index, sets[k]);
    }
  }
  r.search.prior =
      PriorSets{.vertices = r.prior_vertices,
                .ends = r.prior_ends,
                .picked = r.picked,
                .to_index =
                    [](void* context) {
                      auto& self = *static_cast<Recorded*>(context);
                      for (const std::uint64_t k : self.picked) {
                        (void)containment::add_set(self.index, self.search.prior.set(k));
                      }
                    },
                .context = &r};
  prepare_qc(r.search, s);
  Quasiclique& qc = r.search.qc;
  const int size = qc.n;
  bool answered = false;
  for (int trial = 0; trial < 40; ++trial) {
    if (trial == 20) {
      for (std::size_t k = sets.size() / 2; k < sets.size(); ++k) {
        (void)containment::add_set(r.index, sets[k]);
        (void)containment::add_set(r.all, sets[k]);
      }
    }
    for (int p = 1; p < size; ++p) {
      qc_swap(qc, p, 1 + static_cast<int>(random() % static_cast<unsigned>(size - 1)));
    }
    qc.n = 1 + static_cast<int>(random() % static_cast<unsigned>(size));
    const bool expected = containment::has_container(
        r.all, std::span<const graph_enum_t>(qc.v.data(), static_cast<std::size_t>(qc.n)));
    const int found = find_seed_container(r.search.containers, r.index, r.search.adjacency, qc);
    if (found >= 0) {
      answered = true;
      ASSERT_EQ(found == 1, expected) << "seed " << s << ", trial " << trial;
    }
    EXPECT_EQ(check_max(r.search) == 0, expected) << "seed " << s << ", trial " << trial;
  }
  const std::int64_t holding = std::ssize(containment::sets_holding(r.all, s));
  if (room != 0) {
    EXPECT_TRUE(answered) << "seed " << s;
    EXPECT_FALSE(r.search.prior.indexed) << "seed " << s;
  } else if (holding > 64) {
    EXPECT_FALSE(r.search.containers.active) << "seed " << s;
    EXPECT_EQ(r.search.prior.indexed, !r.picked.empty()) << "seed " << s;
  }
  qc.n = size;
}

// The seed's container rows against the index itself: for every query vertex of random
// instances as the seed, half of the run's sets recorded before the seed is prepared (in the
// index, or as the seed's prior sets) and the rest after (appended at the next test), random
// tested sets of the seed's region get the index's answer, and with room for one word of bits
// a seed of more containers gives way to it, its prior sets then put into the index.
TEST(SearchOracle, SeedContainerRowsAnswerAsTheIndex) {
  std::mt19937 random(7);
  for (std::uint64_t seed = 1; seed <= 150; ++seed) {
    const Instance instance = random_instance(seed);
    SCOPED_TRACE("instance " + std::to_string(seed) + ": " + instance.describe());
    search_testing::RunFiles files{"rows_"};
    korvex::Run run;
    set_up_instance(run, files, instance);
    run_queries(run, nullptr);
    std::vector<std::vector<graph_enum_t>> sets(static_cast<std::size_t>(run.commit.num_qcs));
    for (graph_enum_t u = 0; u < run.G->num_vertices; ++u) {
      for (const std::int64_t k : containment::sets_holding(run.commit.index, u)) {
        sets[static_cast<std::size_t>(k)].push_back(u);
      }
    }
    // Repeats of the sets make seeds of more than 64 containers.
    for (std::size_t k = 0, end = sets.size(); k < end && k < 40; ++k) {
      sets.push_back(sets[k]);
      sets.push_back(sets[k]);
    }
    // outside: the first half's sets that hold the seed are its prior sets, kept out of the
    // index, which must take them (to_index) once the rows cannot answer.
    for (const std::size_t room : {default_container_bytes, std::size_t{0}}) {
      for (const bool outside : {false, true}) {
        for (const graph_enum_t s : instance.queries) {
          check_seed_rows(run, sets, s, room, outside, random);
        }
      }
    }
    (void)search_testing::capture_stdout([&run] { finish_run(run); });
  }
}

}  // namespace
}  // namespace korvex
