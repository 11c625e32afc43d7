// The graph store of korvex: one compact, read-only undirected graph whose header, vertex
// records and adjacency lists share one memory block, with optional per-vertex adjacency hash
// tables, the numbered graph file reader and the adjacency query. Its memory grows with the
// vertices and the list entries only; the search builds its own answers per seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/failure.hpp"

namespace graph {

using graph_enum_t = std::int32_t;  // every vertex number
using graph_size_t = std::int64_t;  // list sizes, edge counts, offsets and byte sizes

constexpr int mpi_rank = 0;  // printed before the colon of the out-of-memory messages
constexpr graph_enum_t min_hash_degree = 10;  // smallest degree that gets an adjacency hash table
constexpr graph_enum_t hash_size_factor = 6;  // hash slots per list entry, at least

// The largest vertex count: vertex numbers are 32-bit.
constexpr graph_size_t max_vertices = 2147483647;

// One entry of an adjacency list.
struct Edge {
  graph_enum_t vertex;  // the neighbour's vertex number
};

// One record per vertex: where its list lies and how long it is. edge_list is meaningful only
// where degree is non-zero. Front ends that build graphs read and fill these two fields.
struct Vertex {
  Edge* edge_list;      // slice of the graph's edge array
  graph_size_t degree;  // entries of edge_list; a self-loop counts twice, repeats each time
};

// The adjacency hash table of one vertex: a slice of the tables' array, or none.
struct HashTable {
  graph_enum_t* hash_list = nullptr;  // the slots (-1 empty), or null
  graph_size_t hash_size = 0;         // slots; 0 when the vertex has none
  graph_size_t hash_mask = 0;         // hash_size - 1 where a table exists
};

// The owners of the side structure; the header's pointer fields point into them.
struct GraphSides {
  std::unique_ptr<graph_enum_t[]> hash_table;  // all slots, filled with -1 before placement
  std::unique_ptr<HashTable[]> hash;           // one per vertex
};

// The header of the block. The vertex records follow it directly in the same allocation, then
// the edge array (2 x num_edges entries) at edge_offset bytes from the block's start, then one
// presence flag per vertex; vertex u+1's list begins where vertex u's degree entries end. Every
// size is 64-bit, so that graphs of more than 2^31 list entries can be held.
struct Graph {
  graph_enum_t num_vertices;         // from the file header
  graph_size_t num_edges;            // from the file header, not corrected for rejected edges
  graph_enum_t num_active_vertices;  // num_vertices, lowered by delete_lower_degree_vertices
  graph_size_t max_degree;           // largest degree, 0 without edges
  graph_size_t graph_size;           // bytes of the whole block
  graph_size_t edge_offset;          // bytes from the block's start to the edge array
  graph_enum_t* hash_table;          // all vertices' hash tables in one array, or null
  HashTable* hash;                   // per vertex: its hash table, or null without tables
  Edge* edge_array;                  // start of the edge array inside the block
  Vertex* vertex;                    // the num_vertices records, directly after the header
  std::int8_t* active;               // per vertex: 1 while present; -1 from make_graph, 1 from
                                     // the reader, 0 from delete_lower_degree_vertices
  GraphSides sides;                  // owners of the side structures
};

// Releases a graph with free_graph; GraphPtr is how graphs are held.
struct GraphDeleter {
  void operator()(Graph* G) const noexcept;
};
using GraphPtr = std::unique_ptr<Graph, GraphDeleter>;

// The size in bytes of the block of a graph of nvertices vertices and nedges edges (header,
// vertex records, 2 x nedges list entries, presence flags), or -1 when it is beyond what 64 bits
// or the address space can hold. Requires non-negative arguments.
[[nodiscard]] graph_size_t graph_block_size(graph_size_t nvertices, graph_size_t nedges) noexcept;

// A new block with room for nvertices vertices and 2 x nedges list entries: every vertex has
// degree 0 and active -1; the header has no side structure. Refuses negative sizes, more than
// max_vertices vertices, and a block larger than the memory the process may use (its address
// space limit and its control group's memory limit), before anything is allocated; raises
// common::Failure(1) "Unable to allocate graph of size %lld\n" when the block cannot be had.
[[nodiscard]] GraphPtr make_graph(graph_size_t nvertices, graph_size_t nedges);

// Releases the hash tables and then the block. Accepts null.
void free_graph(Graph* G) noexcept;

// Writes "n m" and then every stored edge {u, v} with u < v once, "%d\t%d\n", to standard output
// (so a self-loop not at all). A failed write raises common::Failure(1).
void print_graph(const Graph& G);

// Sets active to 0 for every vertex of degree below k - 1 (the degrees as read; neighbours are
// not updated) and lowers num_active_vertices for each vertex that was not already inactive,
// so that repeated calls keep the count true.
void delete_lower_degree_vertices(Graph& G, graph_size_t k);

// Refuses (common::Failure(1), "Graph file \"name\" is too large: ...") a numbered graph file
// whose header asks for more memory than the process may use to read it (its address-space
// limit, its control group's memory limit), so that every reader checks the header's sizes
// before it allocates by them. name is shown as given. Requires non-negative sizes.
void check_reading_memory(const std::string& name, graph_enum_t nvertices, graph_size_t nedges);

// Loads a numbered graph file ("n m", then m records "u v", white space of any kind; nothing
// after the m-th record is read). Each list holds the vertex's neighbours in file order; a
// self-loop enters its vertex twice, a repeated edge each time. Records naming a vertex outside
// 0 .. n-1 (also numbers beyond 32 bits) are skipped, reported only to the warnings of the form
// with ReadOptions; num_edges keeps the header's count. A file that cannot be opened, a header
// that is missing, not a number, negative, beyond max_vertices vertices or too large for the
// memory the process may use (checked before anything is allocated), and a file that ends or
// holds something else than a number before its m records are read raise common::Failure(1)
// with a message naming the file; so do the allocation failures (common::OutOfMemory).
[[nodiscard]] GraphPtr read_graph(const std::string& filename);

// How read_graph shares out its work. A regular file of at least parallel_bytes bytes is read in
// blocks of chunk_bytes, each split at token boundaries and parsed by threads threads (0: every
// processor this process may run on), and its lists are counted and filled by as many threads,
// each owning a range of vertices; a shorter file, a pipe, or the rest of a file from a block
// holding anything but plain numbers of at most ten digits is read on one thread. The graph,
// the warnings and every failure are the same for every choice.
struct ReadOptions {
  int threads = 0;
  std::size_t chunk_bytes = std::size_t{64} << 20;
  std::size_t parallel_bytes = std::size_t{16} << 20;
  // Each skipped record, in file order: "Edge %lld has bad vertex %d\n" (the record's number
  // from 1, the first bad number of the record as written). None: they are not reported.
  common::WarningSink warnings = nullptr;
};

// read_graph(filename) with the work shared out and the skipped records reported as options
// say.
[[nodiscard]] GraphPtr read_graph(const std::string& filename, const ReadOptions& options);

// read_graph(filename, options), then the hash tables as read_graph(filename, matrix_cutoff,
// hash_cutoff) builds them.
[[nodiscard]] GraphPtr read_graph(const std::string& filename, const ReadOptions& options,
                                  std::int64_t matrix_cutoff, std::int64_t hash_cutoff);

// As read_graph(filename); then builds the hash tables when num_vertices > matrix_cutoff and
// num_edges <= hash_cutoff, else nothing more.
[[nodiscard]] GraphPtr read_graph(const std::string& filename, std::int64_t matrix_cutoff,
                                  std::int64_t hash_cutoff);

// Builds a graph of nvertices vertices from edge_list, two vertex numbers per edge, each in
// 0 .. nvertices-1 (the caller checks them): num_edges is the number of pairs, each list holds
// the vertex's neighbours in the order of the pairs, and the side structures are chosen as by
// read_graph. This is how graphs that do not come from a
// numbered graph file are built. An odd
// length, a graph too large for the block and the allocation failures raise common::Failure(1).
// The lists are counted and filled by threads threads (at least one), each owning a range of
// vertices; the graph is the same for every count.
[[nodiscard]] GraphPtr build_graph(graph_enum_t nvertices, std::span<const graph_enum_t> edge_list,
                                   std::int64_t matrix_cutoff, std::int64_t hash_cutoff,
                                   int threads = 1);

// A graph built from a list of edges with its repeats left out, and how many were left out.
struct DistinctGraph {
  GraphPtr G;
  graph_size_t repeats = 0;
};

// As build_graph, but every pair of edge_list that repeats an earlier pair, in either orientation,
// is left out (the first of each kept, the lists in the order of the kept pairs), so that the
// graph is build_graph's of the kept pairs (its block may be larger, by at most the entries left
// out when they are few: they leave room at its end); the pairs left out are counted. Requires the
// two vertices of every pair to differ. edge_list is emptied, its memory released, once the lists
// hold its pairs: the lists are built with every pair and then each keeps the first entry of
// each neighbour in place, so that no set of the edges is needed beside them. The graph is the
// same for every thread count; the failures are build_graph's.
[[nodiscard]] DistinctGraph build_distinct_graph(graph_enum_t nvertices,
                                                 std::vector<graph_enum_t>& edge_list,
                                                 std::int64_t matrix_cutoff,
                                                 std::int64_t hash_cutoff, int threads = 1);

// Builds the hash tables of all vertices of degree >= min_hash_degree (at least
// hash_size_factor slots per entry, a power of two) in one array. Each neighbour is entered
// once, however often its edge is repeated. A table array beyond the memory the process may use
// and a failed allocation raise common::OutOfMemory(1).
void hash_table_init(Graph& G);

// The line that describes G's hash tables: "Hash table of size S used for K vertices, min
// degree 10, size factor 6\n", S the slots of all tables, K the vertices that have one.
// Requires hash_table_init(G) to have run.
[[nodiscard]] std::string hash_table_summary(const Graph& G);
// Enters v into the table by linear probing unless it is there already; requires a table with
// an empty slot.
void hash_table_add(HashTable& table, graph_enum_t v);

// 1 if v is in u's hash table, else 0; requires that u has a table.
[[nodiscard]] inline int hash_connected(const Graph& G, graph_enum_t u, graph_enum_t v) {
  const HashTable& table = G.hash[u];
  auto i = static_cast<graph_size_t>(v) & table.hash_mask;
  for (;;) {
    const graph_enum_t slot = table.hash_list[i];
    if (slot == -1) {
      return 0;
    }
    if (slot == v) {
      return 1;
    }
    i = (i + 1) & table.hash_mask;
  }
}

// 1 if v is in u's adjacency list, else 0.
[[nodiscard]] inline int list_connected(const Graph& G, graph_enum_t u, graph_enum_t v) {
  const Vertex& vertex = G.vertex[u];
  for (graph_size_t i = 0; i < vertex.degree; ++i) {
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
  if (G.hash != nullptr && G.hash[u].hash_size != 0) {
    return hash_connected(G, u, v);
  }
  return list_connected(G, u, v);
}

}  // namespace graph
