// Benchmark of the readers of users' graph files: times read_input (parsing, the name table,
// the repeats left out and the lists filled) on each file, best of three runs, and prints a
// fingerprint of what was read, so that two builds, or two thread counts, can be checked to read
// the same graph. --threads N reads on N threads (readers::ReadOptions::threads; 0, the default,
// every processor the process may use); --runs N reads each file N times (default 3), so that
// --runs 1 shows the peak memory of one reading (the memory a thread's allocator arena keeps from
// one reading is counted again by the next).
//
//   read_input_bench [--threads N] [--runs N] FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.hpp"
#include "common/failure.hpp"
#include "readers/input_graph.hpp"

namespace {

using bench::Clock;
using bench::seconds_since;

// FNV-1a over the bytes of a value.
void mix(std::uint64_t& hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
}
void mix(std::uint64_t& hash, std::int64_t value) {
  mix(hash, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
}

// The names in vertex order, every list in its order and the report's counts: equal
// fingerprints mean the same graph, numbered alike, with the same names.
std::uint64_t fingerprint(const readers::InputGraph& input) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const graph::Graph& G = *input.G;
  mix(hash, G.num_vertices);
  for (graph::graph_enum_t v = 0; v < G.num_vertices; ++v) {
    if (input.named) {
      mix(hash, input.names.name(v));
    }
    mix(hash, static_cast<std::int64_t>(G.vertex[v].degree));
    for (graph::graph_size_t i = 0; i < G.vertex[v].degree; ++i) {
      mix(hash, G.vertex[v].edge_list[i].vertex);
    }
  }
  const readers::InputReport& report = input.report;
  for (const std::int64_t count :
       {report.edge_lines, report.comment_lines, report.self_loops, report.repeated_edges}) {
    mix(hash, count);
  }
  mix(hash, report.header);
  return hash;
}

// One line per file: MB, vertices, edge lines, best seconds, MB/s, fingerprint.
void time_file(const std::string& path, const readers::ReadOptions& options, int runs) {
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  double best = 1e300;
  std::uint64_t print = 0;
  graph::graph_enum_t vertices = 0;
  std::int64_t lines = 0;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    const readers::InputGraph input = readers::read_input(path, options);
    best = std::min(best, seconds_since(start));
    print = fingerprint(input);
    vertices = input.G->num_vertices;
    lines = input.report.edge_lines;
  }
  std::printf("%s %.1f %d %lld %.3f %.0f %016llx\n", std::filesystem::path(path).filename().c_str(),
              megabytes, vertices, static_cast<long long>(lines), best, megabytes / best,
              static_cast<unsigned long long>(print));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    readers::ReadOptions options;
    int runs = 3;
    int first = 1;
    for (; first + 1 < argc && std::string_view(argv[first]).starts_with("--"); first += 2) {
      const int value = std::atoi(argv[first + 1]);
      (std::string_view(argv[first]) == "--runs" ? runs : options.threads) = value;
    }
    if (argc <= first || runs < 1) {
      std::fprintf(stderr, "usage: read_input_bench [--threads N] [--runs N] FILE...\n");
      return 1;
    }
    for (int i = first; i < argc; ++i) {
      time_file(argv[i], options, runs);
    }
    return 0;
  } catch (const common::Failure& failure) {
    std::fputs(failure.message().c_str(), stderr);
    return failure.status();
  }
}
