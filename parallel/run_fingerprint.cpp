#include "parallel/run_fingerprint.hpp"

#include <algorithm>
#include <atomic>
#include <vector>

#include "common/run_threads.hpp"

namespace parallel {
namespace {

// The kinds of run, so that a classic run and a fast one over the same input differ.
constexpr std::uint64_t graph_kind = 1;
constexpr std::uint64_t classic_kind = 2;
constexpr std::uint64_t fast_kind = 3;

// The digest of vertices [begin, end), block number block: each one's degree, whether it is
// present (readers and builders mark presence differently) and its list, two entries to a word.
std::uint64_t block_digest(const graph::Graph& G, std::size_t begin, std::size_t end,
                           std::size_t block) {
  Fingerprint digest(block);
  for (std::size_t v = begin; v < end; ++v) {
    const graph::Vertex& record = G.vertex[v];
    digest.add_signed(record.degree);
    digest.add(static_cast<std::uint64_t>(G.active[v] != 0 ? 1 : 0));
    const auto entry = [&record](graph::graph_size_t k) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(record.edge_list[k].vertex));
    };
    graph::graph_size_t k = 0;
    for (; k + 1 < record.degree; k += 2) {
      digest.add(entry(k) | entry(k + 1) << 32);
    }
    if (k < record.degree) {
      digest.add(entry(k));
    }
  }
  return digest.value();
}

// A run's digest: its kind, the graph, the parameters and the query vertices in order.
std::uint64_t run_digest(std::uint64_t kind, const graph::Graph& G, double gamma, double mu,
                         std::int64_t min_size, std::span<const graph::graph_enum_t> queries,
                         int threads) {
  Fingerprint digest(kind);
  digest.add(graph_fingerprint(G, threads));
  digest.add(gamma);
  digest.add(mu);
  digest.add_signed(min_size);
  digest.add(static_cast<std::uint64_t>(queries.size()));
  for (const graph::graph_enum_t q : queries) {
    digest.add_signed(q);
  }
  return digest.value();
}

}  // namespace

std::uint64_t graph_fingerprint(const graph::Graph& G, int threads, std::size_t block_vertices) {
  const auto n = static_cast<std::size_t>(std::max(G.num_vertices, 0));
  block_vertices = std::max<std::size_t>(block_vertices, 1);
  std::vector<std::uint64_t> digests((n + block_vertices - 1) / block_vertices);
  // Blocks are taken in turn as threads come free: one high-degree vertex makes its block long.
  std::atomic<std::size_t> next{0};
  const std::size_t entries =
      2 * static_cast<std::size_t>(std::max<graph::graph_size_t>(G.num_edges, 0));
  const int workers = common::threads_for(
      n + entries, static_cast<int>(std::min<std::size_t>(digests.size(), std::max(threads, 1))));
  common::run_threads(workers, [&](int) {
    for (std::size_t b = next++; b < digests.size(); b = next++) {
      const std::size_t begin = b * block_vertices;
      digests[b] = block_digest(G, begin, std::min(n, begin + block_vertices), b);
    }
  });
  Fingerprint digest(graph_kind);
  digest.add(static_cast<std::uint64_t>(n));
  for (const std::uint64_t d : digests) {
    digest.add(d);
  }
  return digest.value();
}

std::uint64_t classic_fingerprint(const korvex::SearchInput& input,
                                  std::span<const graph::graph_enum_t> queries, int threads) {
  return run_digest(classic_kind, *input.G, input.gamma, input.mu, input.min_qc_size, queries,
                    threads);
}

std::uint64_t fast_fingerprint(const graph::Graph& G, const fast::Params& params,
                               std::span<const fast::vertex_t> queries, int threads) {
  return run_digest(fast_kind, G, params.gamma, params.mu, params.min_size, queries, threads);
}

}  // namespace parallel
