// The graph store of korvex: one compact, read-only undirected graph whose header, vertex
// records and adjacency lists share one memory block, with optional per-vertex adjacency hash
// tables, the numbered graph file reader and the adjacency query. Its memory grows with the
// vertices and the list entries only; the search builds its own answers per seed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace graph {

using graph_enum_t = std::int32_t;  // every vertex number, count and size of the store

constexpr int mpi_rank = 0;  // printed before the colon of the out-of-memory messages
constexpr graph_enum_t min_hash_degree = 10;  // smallest degree that gets an adjacency hash table
constexpr graph_enum_t hash_size_factor = 6;  // hash slots per list entry, at least

// One entry of an adjacency list.
struct Edge {
  graph_enum_t vertex;  // the neighbour's vertex number
};

// One record per vertex. `active` is 1 while the vertex is present; the store writes only whole
// values: -1 from make_graph, 1 from read_graph, 0 from delete_lower_degree_vertices. The search
// keeps its marks in its own state. edge_list and hash_mask are meaningful only where degree or
// hash_size is non-zero.
struct Vertex {
  graph_enum_t active;
  graph_enum_t degree;      // entries of edge_list; a self-loop counts twice, repeats each time
  Edge* edge_list;          // slice of the graph's edge array
  graph_enum_t* hash_list;  // slice of Graph::hash_table, or null
  graph_enum_t hash_size;   // slots of the hash table; 0 when the vertex has none
  graph_enum_t hash_mask;   // hash_size - 1 where a table exists
};

// The owner of the side structure; the header's pointer field points into it.
struct GraphSides {
  std::unique_ptr<graph_enum_t[]> hash_table;  // filled with -1, the empty slot
};

// The header of the block. The vertex records follow it directly in the same allocation, and
// the edge array (2 x num_edges entries) follows them at edge_offset bytes from the block's
// start; vertex u+1's list begins where vertex u's degree entries end.
struct Graph {
  graph_enum_t num_vertices;         // from the file header
  graph_enum_t num_edges;            // from the file header, not corrected for rejected edges
  graph_enum_t num_active_vertices;  // num_vertices, lowered by delete_lower_degree_vertices
  graph_enum_t max_degree;           // largest degree, 0 without edges
  graph_enum_t graph_size;           // bytes of the whole block
  std::int32_t edge_offset;          // bytes from the block's start to the edge array
  graph_enum_t* hash_table;          // all vertices' hash tables in one array, or null
  Edge* edge_array;                  // start of the edge array inside the block
  Vertex* vertex;                    // the num_vertices records, directly after the header
  GraphSides sides;                  // owners of the side structures
};

// Releases a graph with free_graph; GraphPtr is how graphs are held.
struct GraphDeleter {
  void operator()(Graph* G) const noexcept;
};
using GraphPtr = std::unique_ptr<Graph, GraphDeleter>;

// The size in bytes of the block of a graph of nvertices vertices and nedges edges (header,
// vertex records, 2 x nedges list entries), computed in 64 bits so that it never wraps; the
// block can be held only when it is at most max_graph_size. Requires non-negative arguments.
[[nodiscard]] std::int64_t graph_block_size(graph_enum_t nvertices, graph_enum_t nedges) noexcept;
constexpr std::int64_t max_graph_size = 2147483647;  // graph_size and edge_offset are 32-bit

// A new block with room for nvertices vertices and 2 x nedges list entries: every vertex has
// degree 0, active -1 and no hash table; the header has no side structure. Raises
// common::Failure(1) "Unable to allocate graph of size %d\n" when the block cannot be allocated,
// and refuses negative sizes and blocks beyond max_graph_size bytes.
[[nodiscard]] GraphPtr make_graph(graph_enum_t nvertices, graph_enum_t nedges);

// Releases the hash tables and then the block. Accepts null.
void free_graph(Graph* G) noexcept;

// Writes "n m" and then every stored edge {u, v} with u < v once, "%d\t%d\n", to standard output
// (so a self-loop not at all). A failed write raises common::Failure(1).
void print_graph(const Graph& G);

// Sets active to 0 for every vertex of degree below k - 1 (the degrees as read; neighbours are
// not updated) and lowers num_active_vertices for each vertex that was not already inactive,
// so that repeated calls keep the count true.
void delete_lower_degree_vertices(Graph& G, graph_enum_t k);

// Loads a numbered graph file ("n m", then m records "u v", white space of any kind; nothing
// after the m-th record is read). Each list holds the vertex's neighbours in file order; a
// self-loop enters its vertex twice, a repeated edge each time. Records naming a vertex outside
// 0 .. n-1 (also numbers beyond 32 bits) are reported ("Edge %d has bad vertex %d\n" on
// standard error, the first bad number of the record) and skipped; num_edges keeps the
// header's count. Then builds the hash tables when num_vertices > matrix_cutoff and
// num_edges <= hash_cutoff, else nothing more. A file that cannot be opened, a header that is
// missing, not a number, negative or too large for the block, and a file that ends or holds
// something else than a number before its m records are read raise common::Failure(1) with a
// message naming the file; so do the allocation failures here and in the builders.
[[nodiscard]] GraphPtr read_graph(const std::string& filename, std::int64_t matrix_cutoff,
                                  std::int64_t hash_cutoff);

// Builds the hash tables of all vertices of degree >= min_hash_degree (at least
// hash_size_factor slots per entry, a power of two) in one array and prints the report line on
// standard output. A failed allocation raises common::Failure(1).
void hash_table_init(Graph& G);
// Enters v into the vertex's table by linear probing; requires a table with an empty slot.
void hash_table_add(Vertex& vertex, graph_enum_t v);

// 1 if v is in u's hash table, else 0; requires that u has a table.
[[nodiscard]] inline int hash_connected(const Graph& G, graph_enum_t u, graph_enum_t v) {
  const Vertex& vertex = G.vertex[u];
  graph_enum_t i = v & vertex.hash_mask;
  for (;;) {
    const graph_enum_t slot = vertex.hash_list[i];
    if (slot == -1) {
      return 0;
    }
    if (slot == v) {
      return 1;
    }
    i = (i + 1) & vertex.hash_mask;
  }
}

// 1 if v is in u's adjacency list, else 0.
[[nodiscard]] inline int list_connected(const Graph& G, graph_enum_t u, graph_enum_t v) {
  const Vertex& vertex = G.vertex[u];
  for (graph_enum_t i = 0; i < vertex.degree; ++i) {
    if (vertex.edge_list[i].vertex == v) {
      return 1;
    }
  }
  return 0;
}

// 1 if u = v or u and v are adjacent, else 0, from the fastest structure present.
[[nodiscard]] inline int connected(const Graph& G, graph_enum_t u, graph_enum_t v) {
  if (u == v) {
    return 1;
  }
  if (G.vertex[u].hash_size != 0) {
    return hash_connected(G, u, v);
  }
  return list_connected(G, u, v);
}

}  // namespace graph
