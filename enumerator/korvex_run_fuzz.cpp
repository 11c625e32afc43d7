// libFuzzer target for a whole korvex run: the input's bytes become a small instance (a graph of
// at most 12 vertices, query vertices with repeats, gamma, mu and a minimum size), korvex runs
// it through its graph and output files, and the output must be exactly the brute-force oracle's
// maximal quasi-cliques, each written once and seeded by its first query vertex in file order.
// A mismatch aborts, so that the fuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/failure.hpp"
#include "enumerator/clock.hpp"
#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"
#include "testing/quasi_clique_oracle.hpp"
#include "testing/random_instance.hpp"

namespace {

using korvex::search_testing::Fraction;
using korvex::search_testing::Instance;
using korvex::search_testing::vertex_mask;

// The bytes of the input, read from the front; zeros once they run out.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t next() {
    if (size == 0) {
      return 0;
    }
    --size;
    return *data++;
  }
};

// The instance the bytes describe: n, gamma, mu, minimum size, the query count and vertices,
// then edge records of two bytes each (repeats and self-loops included) up to the end.
Instance decode(Bytes bytes) {
  Instance instance;
  instance.n = 1 + bytes.next() % 12;
  const int gamma_q = 2 + bytes.next() % 9;
  const int gamma_low = (gamma_q + 1) / 2;
  instance.gamma = {gamma_low + bytes.next() % (gamma_q - gamma_low + 1), gamma_q};
  const int mu_q = 1 + bytes.next() % 10;
  instance.mu = {1 + bytes.next() % mu_q, mu_q};
  instance.min_size = 1 + bytes.next() % 4;
  for (int count = 1 + bytes.next() % (instance.n + 2); count > 0; --count) {
    instance.queries.push_back(bytes.next() % instance.n);
  }
  while (bytes.size >= 2 && instance.edges.size() < 200) {
    const int u = bytes.next() % instance.n;
    const int v = bytes.next() % instance.n;
    instance.edges.emplace_back(u, v);
  }
  return instance;
}

std::string scratch_path(const char* name) {
  return "/tmp/korvex_run_fuzz_" + std::to_string(::getpid()) + "_" + name;
}

void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void check(bool ok, const char* what, const Instance& instance) {
  if (!ok) {
    std::fprintf(stderr, "korvex_run_fuzz: %s\n%s", what, instance.describe().c_str());
    std::abort();
  }
}

// The written sets, checked line by line for format, repeats and seeds.
std::set<vertex_mask> read_output(const std::string& path, const Instance& instance) {
  std::ifstream in(path, std::ios::binary);
  std::set<vertex_mask> written;
  for (std::string line; std::getline(in, line);) {
    std::istringstream numbers(line);
    std::vector<int> members;
    for (int u = 0; numbers >> u;) {
      members.push_back(u);
    }
    check(!members.empty(), "empty line", instance);
    vertex_mask s = 0;
    for (const int u : members) {
      check(u >= 0 && u < instance.n && (s >> u & 1U) == 0, "bad or repeated vertex", instance);
      s |= vertex_mask{1} << u;
    }
    check(written.insert(s).second, "a set written twice", instance);
    int seed = -1;
    for (const auto q : instance.queries) {
      if (seed < 0 && (s >> q & 1U) != 0) {
        seed = q;
      }
    }
    check(members.front() == seed, "line not led by its first query vertex", instance);
  }
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The run summaries go to standard output; the fuzzer's own report goes to standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Instance instance = decode({data, size});
  const std::string graph = scratch_path("graph.txt");
  const std::string out = scratch_path("out.txt");
  write(graph, instance.graph_file());
  const std::string gamma = instance.gamma.text();
  const std::string mu = instance.mu.text();
  try {
    korvex::Run run;
    korvex::switch_clock(run.commit.clock, &run.commit.clock.inittime);
    korvex::set_up_search(
        run, graph::read_graph(graph), std::strtod(gamma.c_str(), nullptr),
        std::strtod(mu.c_str(), nullptr), static_cast<int>(instance.min_size),
        std::vector<korvex::graph_enum_t>(instance.queries.begin(), instance.queries.end()));
    if (!run.commit.out.open(out)) {
      common::fail_system(1, "Unable to open output file for writing");
    }
    korvex::run_queries(run, nullptr);
    korvex::finish_run(run);
  } catch (const common::Failure& f) {
    check(false, f.message().c_str(), instance);
  }
  check(read_output(out, instance) == korvex::search_testing::maximal_quasi_cliques(instance),
        "output differs from the oracle's maximal quasi-cliques", instance);
  return 0;
}
