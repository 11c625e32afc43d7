// libFuzzer target for the numbered graph file reader. The first byte of an input chooses the
// side structure (hash tables or lists only), the rest is the file. Every graph
// that is read is checked against the store's invariants; a file that is refused must be
// refused with a Failure of status 1. Headers that ask for more than a small graph are skipped,
// so that a run stays within the fuzzer's memory limit.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

#include <unistd.h>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "graph-store/graph.hpp"

namespace {

constexpr std::int64_t largest_fuzzed_count = 100000;

// True when the text starts with a header naming more vertices or edges than are fuzzed.
bool header_too_large(std::string_view text) {
  for (int value = 0; value < 2; ++value) {
    while (!text.empty() && common::is_space(text.front())) {
      text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '+') {
      text.remove_prefix(1);
    }
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error == std::errc::result_out_of_range) {
      return false;  // refused by the reader before anything is allocated
    }
    if (error != std::errc{}) {
      return false;
    }
    if (count > largest_fuzzed_count) {
      return true;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  }
  return false;
}

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

void check_graph(const graph::Graph& G) {
  std::int64_t entries = 0;
  const graph::Edge* next_list = G.edge_array;
  for (graph::graph_enum_t u = 0; u < G.num_vertices; ++u) {
    const graph::Vertex& vertex = G.vertex[u];
    check(G.active[u] == 1, "every vertex is present");
    check(vertex.degree <= G.max_degree, "max_degree bounds every degree");
    if (vertex.degree > 0) {
      check(vertex.edge_list == next_list, "lists are consecutive slices");
      next_list += vertex.degree;
    }
    entries += vertex.degree;
    for (graph::graph_size_t i = 0; i < vertex.degree; ++i) {
      const graph::graph_enum_t v = vertex.edge_list[i].vertex;
      check(v >= 0 && v < G.num_vertices, "list entries are vertex numbers");
      check(graph::connected(G, u, v) == 1 && graph::connected(G, v, u) == 1,
            "neighbours are connected both ways");
    }
  }
  check(entries <= 2 * G.num_edges, "no more entries than the header allows");
  check(entries % 2 == 0, "every edge is stored from both ends");
}

struct FuzzFile {
  std::string path;
  FuzzFile() : path("/tmp/graph_reader_fuzz." + std::to_string(::getpid())) {}
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;
  ~FuzzFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  static const FuzzFile file;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (header_too_large(text)) {
    return 0;
  }
  std::ofstream(file.path, std::ios::binary | std::ios::trunc) << text;
  constexpr std::int64_t all = std::numeric_limits<std::int64_t>::max();
  const int mode = data[0] % 3;
  try {
    const graph::GraphPtr G =
        graph::read_graph(file.path, mode == 0 ? all : -1, mode == 1 ? all : -1);
    check_graph(*G);
  } catch (const common::Failure& failure) {
    check(failure.status() == 1, "a refused file ends with status 1");
    check(!failure.message().empty() && failure.message().back() == '\n',
          "a refusal is one complete message");
  }
  return 0;
}
