// The triangular adjacency and two-hop bit matrices and the second-order neighbour lists: one
// pass over every path of length two finds the pairs at distance exactly two, and the lists are
// then filled from the recorded pairs into slices placed by their counted sizes.
#include <cassert>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "array_allocation.hpp"
#include "failure.hpp"
#include "graph.hpp"
#include "zeroed_array.hpp"

namespace graph {

void fail_with_system_text(const char* format, ...) {
  const int error_number = errno;
  std::va_list args;
  va_start(args, format);
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // One line: the formatted text without its line end, ": ", the system's text.
  std::string message(text);
  if (!message.empty() && message.back() == '\n') {
    message.pop_back();
  }
  message += ": ";
  message += std::strerror(error_number);
  message += '\n';
  throw common::Failure(std::move(message), 1);
}

namespace {

// Words of a triangular matrix over n vertices: floor(n * n / 128) + n, with n * n in 64 bits.
// Row i needs floor(i / 64) + 1 words; the sum over all rows never exceeds this.
[[nodiscard]] std::uint64_t matrix_words(graph_enum_t n) {
  const auto count = static_cast<std::uint64_t>(n);
  return count * count / 128 + count;
}

// The out-of-memory messages of one matrix.
struct MatrixMessages {
  const char* rows;   // "%d: ..." with mpi_rank
  const char* words;  // "%d: ... %ld" with mpi_rank and the word block's bytes
};

constexpr MatrixMessages adjacency_messages{"%d: Out of memory at adjacency matrix column\n",
                                            "%d: Out of memory, adjacency matrix size %ld\n"};
constexpr MatrixMessages n2_messages{"%d: Out of memory at two-neighborhood matrix column\n",
                                     "%d: Out of memory, 2-neighborhood matrix size %ld\n"};

// Allocates the row pointers and the zero-filled word block of an n-vertex triangular matrix
// and points the rows into the block. Returns the row-pointer array.
graph_matrix_t** build_matrix(graph_enum_t n, std::unique_ptr<graph_matrix_t*[]>& rows,
                              common::ZeroedArray<graph_matrix_t>& words,
                              const MatrixMessages& messages) {
  rows = allocate_array<graph_matrix_t*>(static_cast<std::size_t>(n));
  if (!rows) {
    fail_with_system_text(messages.rows, mpi_rank);
  }
  const std::uint64_t count = matrix_words(n);
  if (!words.allocate(count)) {
    fail_with_system_text(messages.words, mpi_rank, static_cast<long>(count * 8));
  }
  graph_matrix_t* row = words.data();
  for (graph_enum_t i = 0; i < n; ++i) {
    rows[i] = row;
    row += i / 64 + 1;
  }
  return rows.get();
}

// Refuses at once a graph whose two matrices together cannot fit in the machine's memory,
// instead of allocating until the system ends the process.
void check_matrix_memory(graph_enum_t n) {
  const std::uint64_t bytes = matrix_words(n) * 8;
  const std::size_t physical = common::physical_memory_bytes();
  if (physical != 0 && 2 * bytes > physical) {
    errno = ENOMEM;
    fail_with_system_text(adjacency_messages.words, mpi_rank, static_cast<long>(bytes));
  }
}

void set_bit(graph_matrix_t* const* rows, graph_enum_t u, graph_enum_t v) {
  const graph_enum_t r = u > v ? u : v;
  const graph_enum_t c = u > v ? v : u;
  rows[r][c >> 6] |= graph_matrix_t{1} << (c & 63);
}

// The number of pairs that the second-order pass can record: every pair is two distinct entries
// of some vertex's list, and the pass records each pair once, so neither the sum over all
// vertices of degree * (degree - 1) / 2 nor num_edges * max_degree can be exceeded. The smaller
// of the two sizes the pair buffer.
[[nodiscard]] std::uint64_t pair_capacity(const Graph& G) {
  std::uint64_t paths = 0;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    const auto degree = static_cast<std::uint64_t>(G.vertex[i].degree);
    if (degree > 1) {
      paths += degree * (degree - 1) / 2;
    }
  }
  const std::uint64_t by_edges =
      static_cast<std::uint64_t>(G.num_edges) * static_cast<std::uint64_t>(G.max_degree);
  return paths < by_edges ? paths : by_edges;
}

// The pass over every path u - w - x: sets the two-hop bits of u's closed neighbourhood and
// records each new pair {u, x}, x > u, at distance exactly two in the pair buffer. Returns the
// number of buffer entries used (two per pair).
std::uint64_t find_second_order_pairs(Graph& G, graph_enum_t* pairs) {
  graph_matrix_t* const* adjacency = G.adjacency_matrix;
  graph_matrix_t* const* n2 = G.n2_matrix;
  std::uint64_t used = 0;
  for (graph_enum_t u = 0; u < G.num_vertices; ++u) {
    Vertex& vertex_u = G.vertex[u];
    set_bit(n2, u, u);
    // Every pair {u, x} with x > u is held in row x at column u: one word and one bit.
    const graph_enum_t word = u >> 6;
    const graph_matrix_t bit = graph_matrix_t{1} << (u & 63);
    for (const Edge& edge_w : std::span(vertex_u.edge_list, vertex_u.degree)) {
      const graph_enum_t w = edge_w.vertex;
      set_bit(n2, u, w);
      const Vertex& vertex_w = G.vertex[w];
      for (const Edge& edge_x : std::span(vertex_w.edge_list, vertex_w.degree)) {
        const graph_enum_t x = edge_x.vertex;
        // The adjacency test keeps out a neighbour of u that stands later in u's list.
        if (x > u && ((adjacency[x][word] | n2[x][word]) & bit) == 0) {
          ++vertex_u.n2_size;
          n2[x][word] |= bit;
          ++G.vertex[x].n2_size;
          // The pair buffer is never empty here: a pair exists only where the capacity counted it.
          pairs[used] = u;  // NOLINT(clang-analyzer-cplusplus.NewDelete)
          pairs[used + 1] = x;
          used += 2;
        }
      }
    }
  }
  return used;
}

// Sums the second-order sizes into num_n2s and max_n2_size.
void count_second_order(Graph& G) {
  std::int64_t total = 0;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    const Vertex& vertex = G.vertex[i];
    total += vertex.n2_size;
    if (vertex.degree + vertex.n2_size >= G.max_n2_size) {
      G.max_n2_size = vertex.degree + vertex.n2_size + 1;
    }
  }
  if (total > max_graph_size) {
    common::fail(1,
                 "Unable to hold the second-order neighborhood listing: %lld entries exceed "
                 "%lld\n",
                 static_cast<long long>(total), static_cast<long long>(max_graph_size));
  }
  G.num_n2s = static_cast<graph_enum_t>(total);
}

// Places every vertex's second-order slice by the counted sizes and fills the slices from the
// pairs in buffer order, each pair into both of its vertices' slices.
void fill_second_order_lists(Graph& G, std::span<const graph_enum_t> pairs,
                             graph_enum_t* n2_count) {
  G.sides.n2_list = allocate_array<graph_enum_t>(static_cast<std::size_t>(G.num_n2s));
  if (!G.sides.n2_list) {
    common::fail_system(1, "Error allocating second-order neighborhood listing");
  }
  G.n2_list = G.sides.n2_list.get();
  graph_enum_t* slice = G.n2_list;
  for (graph_enum_t i = 0; i < G.num_vertices; ++i) {
    G.vertex[i].n2_list = slice;
    slice += G.vertex[i].n2_size;
  }
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    const graph_enum_t a = pairs[i];
    const graph_enum_t b = pairs[i + 1];
    G.vertex[a].n2_list[n2_count[a]++] = b;
    G.vertex[b].n2_list[n2_count[b]++] = a;
  }
}

}  // namespace

void adj_matrix_add(Graph& G, graph_enum_t u, graph_enum_t v) { set_bit(G.adjacency_matrix, u, v); }

void adj_matrix_init(Graph& G) {
  const graph_enum_t n = G.num_vertices;
  check_matrix_memory(n);
  G.adjacency_matrix =
      build_matrix(n, G.sides.adjacency_rows, G.sides.adjacency_words, adjacency_messages);
  for (graph_enum_t u = 0; u < n; ++u) {
    const Vertex& vertex = G.vertex[u];
    for (const Edge& edge : std::span(vertex.edge_list, vertex.degree)) {
      adj_matrix_add(G, u, edge.vertex);
    }
  }

  const std::uint64_t capacity = pair_capacity(G);
  const std::unique_ptr<graph_enum_t[]> pairs = allocate_array<graph_enum_t>(2 * capacity);
  if (!pairs) {
    fail_with_system_text("Could not allocate array of size %lu for second-order neighborhood sets",
                          static_cast<unsigned long>(2 * capacity * sizeof(graph_enum_t)));
  }
  common::ZeroedArray<graph_enum_t> n2_count;
  if (!n2_count.allocate(static_cast<std::size_t>(n))) {
    fail_with_system_text("Could not allocate array of size %ld for second-order degrees",
                          static_cast<long>(std::int64_t{n} * std::int64_t{sizeof(graph_enum_t)}));
  }
  G.n2_matrix = build_matrix(n, G.sides.n2_rows, G.sides.n2_words, n2_messages);

  const std::uint64_t used = find_second_order_pairs(G, pairs.get());
  assert(used <= 2 * capacity);
  count_second_order(G);
  fill_second_order_lists(G, std::span<const graph_enum_t>(pairs.get(), used), n2_count.data());
}

}  // namespace graph
