// Benchmark of the graph store's reader: generates a random numbered graph file, and times
// read_graph on graph files, with lists only (the parsing rate) and with hash tables.
//
//   read_graph generate PATH NVERTICES NEDGES SEED [SPAN]
//       writes a random graph file; with SPAN, the edges stand in order of their first vertex
//       and join vertices at most SPAN apart (the locality of graphs numbered in order of first
//       appearance)
//   read_graph time [--lists-only] FILE...   times reading each file
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/bench_support.hpp"
#include "common/failure.hpp"
#include "common/output_file.hpp"
#include "graph-store/graph.hpp"

namespace {

using bench::Clock;
using bench::Random;
using bench::seconds_since;

int generate(const std::string& path, std::int32_t n, std::int32_t m, std::uint64_t seed,
             std::int32_t span) {
  common::OutputFile out;
  if (!out.open(path)) {
    common::fail_system(1, "Unable to create \"" + path + "\"");
  }
  Random random{seed * 0x9E3779B97F4A7C15ULL + 1};
  out.write_number(n);
  out.put(' ');
  out.write_number(m);
  out.put('\n');
  for (std::int32_t i = 0; i < m; ++i) {
    std::int32_t u = random.below(n);
    std::int32_t v = random.below(n);
    if (span > 0) {
      u = static_cast<std::int32_t>(std::int64_t{i} * n / m);
      v = static_cast<std::int32_t>((std::int64_t{u} + random.below(2 * span + 1) - span + n) % n);
    }
    out.write_number(u);
    out.put(' ');
    out.write_number(v);
    out.put('\n');
  }
  out.close();
  return 0;
}

// Best of three runs of f, in seconds.
template <class F>
double best_of_three(F&& f) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    f();
    best = std::min(best, seconds_since(start));
  }
  return best;
}

// A real graph is named by its folder (its file is always graph.txt), a generated one by its file.
std::string label(const std::string& path) {
  const std::filesystem::path file(path);
  return file.filename() == "graph.txt" ? file.parent_path().filename().string()
                                        : file.stem().string();
}

// One line per file: MB, records, best seconds with lists only and the MB/s that gives, and best
// seconds with hash tables (with_tables).
void time_file(const std::string& path, bool with_tables) {
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  graph::graph_size_t edges = 0;
  const double lists = best_of_three([&] {
    const graph::GraphPtr G = graph::read_graph(path, -1, -1);
    edges = G->num_edges;
  });
  std::printf("%-24s %8.1f %10lld %8.3f %6.0f", label(path).c_str(), megabytes,
              static_cast<long long>(edges), lists, megabytes / lists);
  if (!with_tables) {
    std::printf("        -\n");
    return;
  }
  // The hash tables' report line goes to standard output: keep it off the figures' line.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int discard = ::open("/dev/null", O_WRONLY);
  ::dup2(discard, STDOUT_FILENO);
  const double hashed =
      best_of_three([&] { const graph::GraphPtr G = graph::read_graph(path, -1, 1LL << 62); });
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(discard);
  ::close(saved);
  std::printf(" %8.3f", hashed);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if ((args.size() == 5 || args.size() == 6) && args[0] == "generate") {
      return generate(std::string(args[1]), std::atoi(argv[3]), std::atoi(argv[4]),
                      std::strtoull(argv[5], nullptr, 10),
                      args.size() == 6 ? std::atoi(argv[6]) : 0);
    }
    if (args.size() >= 2 && args[0] == "time") {
      const bool lists_only = args[1] == "--lists-only";
      for (std::size_t i = lists_only ? 2 : 1; i < args.size(); ++i) {
        time_file(std::string(args[i]), !lists_only);
      }
      return 0;
    }
    std::fprintf(stderr,
                 "usage: read_graph generate PATH NVERTICES NEDGES SEED [SPAN]\n"
                 "       read_graph time [--lists-only] FILE...\n");
    return 1;
  } catch (const common::Failure& failure) {
    return common::report(failure);
  }
}
