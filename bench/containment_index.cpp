// Benchmark of the containment index: the cost of recording sets and of containment tests
// against a filled index, on random sets and on the lines of a korvex output file.
//
//   containment_index_bench record NVERTICES RECORDED
//       records RECORDED sets of 20 random vertices out of NVERTICES; prints the seconds, the
//       nanoseconds per set and the bytes the index holds
//   containment_index_bench test NVERTICES RECORDED SETSIZE TESTS
//       records RECORDED random sets of 20 vertices drawn from the first 2000 vertices, then
//       times TESTS containment tests of SETSIZE vertices, every other one a part of a recorded
//       set (when there is one); prints nanoseconds per test and how many were contained
//   containment_index_bench file CLIQUEFILE
//       records every line of a korvex output file, then tests each line for the lowest other
//       line that holds it (tarnic's question); prints both times and the contained lines
#include "containment-index/containment_index.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "common/failure.hpp"

namespace {

using bench::Clock;
using bench::Random;
using bench::seconds_since;
using containment::vertex_t;

std::vector<vertex_t> random_set(Random& random, vertex_t range, int size) {
  std::vector<vertex_t> set;
  while (static_cast<int>(set.size()) < size) {
    const vertex_t u = random.below(range);
    bool seen = false;
    for (const vertex_t w : set) {
      seen = seen || w == u;
    }
    if (!seen) {
      set.push_back(u);
    }
  }
  return set;
}

// The bytes the index's arrays hold (their capacities), lists included; the heads are pages
// mapped on first use and not counted.
double index_megabytes(const containment::Index& index) {
  std::size_t bytes = index.slots.capacity() * sizeof(containment::Slot) +
                      index.lists.capacity() * sizeof(containment::List) + index.sizes.capacity() +
                      index.members.capacity() * sizeof(containment::vertex_t) +
                      index.starts.capacity() * sizeof(std::uint64_t);
  for (const containment::List& list : index.lists) {
    bytes += list.blocks.capacity() * sizeof(containment::Block);
  }
  return static_cast<double>(bytes) / 1e6;
}

int record(vertex_t num_vertices, int recorded) {
  containment::Index index;
  containment::init_index(index, num_vertices);
  Random random{12345};
  std::vector<std::vector<vertex_t>> sets;
  sets.reserve(static_cast<std::size_t>(recorded));
  for (int k = 0; k < recorded; ++k) {
    sets.push_back(random_set(random, num_vertices, 20));
  }
  const Clock::time_point start = Clock::now();
  for (const auto& set : sets) {
    (void)containment::add_set(index, set);
  }
  const double elapsed = seconds_since(start);
  std::printf("vertices %d: %d records %.4f s (%.0f ns each), index %.1f MB\n", num_vertices,
              recorded, elapsed, elapsed * 1e9 / recorded, index_megabytes(index));
  return 0;
}

int test(vertex_t num_vertices, int recorded, int set_size, int tests) {
  containment::Index index;
  containment::init_index(index, num_vertices);
  Random random{777};
  const vertex_t window = num_vertices < 2000 ? num_vertices : 2000;
  std::vector<std::vector<vertex_t>> sets;
  for (int k = 0; k < recorded; ++k) {
    sets.push_back(random_set(random, window, 20));
    (void)containment::add_set(index, sets.back());
  }
  std::vector<std::vector<vertex_t>> tested;
  for (int t = 0; t < 1024; ++t) {
    if (t % 2 == 0 && !sets.empty()) {
      const std::vector<vertex_t>& source = sets[random.next() % sets.size()];
      tested.emplace_back(source.begin(), source.begin() + (set_size < 20 ? set_size : 20));
    } else {
      tested.push_back(random_set(random, window, set_size));
    }
  }
  std::int64_t contained = 0;
  const Clock::time_point start = Clock::now();
  for (int t = 0; t < tests; ++t) {
    const std::vector<vertex_t>& set = tested[static_cast<std::size_t>(t) % tested.size()];
    contained += containment::has_container(index, set) ? 1 : 0;
  }
  const double elapsed = seconds_since(start);
  std::printf("vertices %d, %d recorded, sets of %d: %.0f ns per test, %lld of %d contained\n",
              num_vertices, recorded, set_size, elapsed * 1e9 / tests,
              static_cast<long long>(contained), tests);
  return 0;
}

int file(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return 1;
  }
  std::vector<std::vector<vertex_t>> lines;
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream numbers(text);
    lines.emplace_back();
    for (vertex_t u = 0; numbers >> u;) {
      lines.back().push_back(u);
    }
  }
  containment::Index index;
  containment::init_index(index);
  const Clock::time_point start = Clock::now();
  for (const auto& line : lines) {
    (void)containment::add_set(index, line);
  }
  const double recording = seconds_since(start);
  std::int64_t contained = 0;
  const Clock::time_point test_start = Clock::now();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!lines[k].empty()) {
      contained +=
          containment::find_container(index, lines[k], static_cast<std::int64_t>(k)) >= 0 ? 1 : 0;
    }
  }
  const double testing = seconds_since(test_start);
  std::printf(
      "%zu lines: recording %.3f s, tests %.3f s (%.0f ns each), %lld contained, index %.1f MB\n",
      lines.size(), recording, testing,
      testing * 1e9 / static_cast<double>(lines.empty() ? 1 : lines.size()),
      static_cast<long long>(contained), index_megabytes(index));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record" && argc == 4) {
      return record(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    if (mode == "test" && argc == 6) {
      return test(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    }
    if (mode == "file" && argc == 3) {
      return file(argv[2]);
    }
    std::fprintf(stderr,
                 "usage: %s record NVERTICES RECORDED | test NVERTICES RECORDED SETSIZE TESTS | "
                 "file CLIQUEFILE\n",
                 argv[0]);
    return 1;
  } catch (const common::Failure& f) {
    return common::report(f);
  }
}
