// Benchmark of the maximality index: the cost of recording quasi-cliques and of the growth
// that the 4097th one triggers, on an index with one byte per vertex of a large graph, and
// the cost of a containment test against a filled index.
//
//   max_index_bench grow NVERTICES
//       records 4096 quasi-cliques of 20 random vertices, then the 4097th, which grows the
//       index from 585 to 4681 blocks; prints the seconds of both steps and the bytes mapped
//   max_index_bench test NVERTICES RECORDED SETSIZE TESTS
//       records RECORDED random quasi-cliques of 20 vertices drawn from the first 2000 vertices,
//       then times TESTS containment tests of SETSIZE vertices, every other one a subset of a
//       recorded quasi-clique (when there is one); prints nanoseconds per test and how many were
//       contained
#include "max_index.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "failure.hpp"

namespace {

using bench::Clock;
using bench::Random;
using bench::seconds_since;
using korvex::graph_enum_t;

std::vector<graph_enum_t> random_set(Random& random, graph_enum_t range, int size) {
  std::vector<graph_enum_t> set;
  while (static_cast<int>(set.size()) < size) {
    const graph_enum_t u = random.below(range);
    bool seen = false;
    for (const graph_enum_t w : set) {
      seen = seen || w == u;
    }
    if (!seen) {
      set.push_back(u);
    }
  }
  return set;
}

int grow(graph_enum_t num_vertices) {
  korvex::MaxIndex index;
  korvex::init_max_index(index, 3, num_vertices);
  Random random{12345};
  const Clock::time_point start = Clock::now();
  for (std::int64_t k = 0; k < 4096; ++k) {
    korvex::record_qc(index, k, random_set(random, num_vertices, 20));
  }
  const double recording = seconds_since(start);
  const Clock::time_point growth_start = Clock::now();
  korvex::record_qc(index, 4096, random_set(random, num_vertices, 20));
  const double growth = seconds_since(growth_start);
  std::printf("vertices %d: 4096 records %.4f s, growth to 4681 blocks %.4f s, mapped %.1f MB\n",
              num_vertices, recording, growth, static_cast<double>(index.qc_index.size()) / 1e6);
  return 0;
}

int test(graph_enum_t num_vertices, int recorded, int set_size, int tests) {
  korvex::MaxIndex index;
  korvex::init_max_index(index, 3, num_vertices);
  Random random{777};
  const graph_enum_t window = num_vertices < 2000 ? num_vertices : 2000;
  std::vector<std::vector<graph_enum_t>> sets;
  for (int k = 0; k < recorded; ++k) {
    sets.push_back(random_set(random, window, 20));
    korvex::record_qc(index, k, sets.back());
  }
  std::vector<std::vector<graph_enum_t>> tested;
  for (int t = 0; t < 1024; ++t) {
    if (t % 2 == 0 && !sets.empty()) {
      const std::vector<graph_enum_t>& source = sets[random.next() % sets.size()];
      tested.emplace_back(source.begin(), source.begin() + (set_size < 20 ? set_size : 20));
    } else {
      tested.push_back(random_set(random, window, set_size));
    }
  }
  std::int64_t contained = 0;
  const Clock::time_point start = Clock::now();
  for (int t = 0; t < tests; ++t) {
    const std::vector<graph_enum_t>& set = tested[static_cast<std::size_t>(t) % tested.size()];
    contained += korvex::find_container(index, index.maxlevel, 0, set.back(), set) >= 0 ? 1 : 0;
  }
  const double elapsed = seconds_since(start);
  std::printf(
      "vertices %d, %d recorded (top level %d), sets of %d: %.0f ns per test, %lld of %d "
      "contained\n",
      num_vertices, recorded, index.maxlevel, set_size, elapsed * 1e9 / tests,
      static_cast<long long>(contained), tests);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "grow" && argc == 3) {
      return grow(std::atoi(argv[2]));
    }
    if (mode == "test" && argc == 6) {
      return test(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    }
    std::fprintf(stderr, "usage: %s grow NVERTICES | test NVERTICES RECORDED SETSIZE TESTS\n",
                 argv[0]);
    return 1;
  } catch (const common::Failure& f) {
    return common::report(f);
  }
}
