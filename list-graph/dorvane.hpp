// dorvane: an undirected graph held as singly linked adjacency lists that grow one edge at a
// time, with readers for the numbered graph file and its arc-list variant, a low-degree marking
// pass, a printer and the release of the whole graph.
//
// Every record is a separate allocation of the system allocator: the graph record, its array of
// vertex pointers, each vertex record and each list node. The graph owns all of them and
// free_graph releases them all.
//
// Failures do not return. An allocation failure prints through perror (its prefix, a colon, a
// blank and the system's error text on standard error) and ends the program with exit status -1,
// which the shell sees as 255. A reader that meets a header or record it cannot read prints one
// line naming what it expected and what it found on standard error, and ends the program with
// the same status.
//
// The names repeat those of korvex's graph store (make_graph, read_graph, Graph, ...) with other
// records and signatures; the namespace keeps the two apart.
#pragma once

#include <cstdint>
#include <cstdio>

namespace dorvane {

struct edge_t;
using Edge = edge_t;

// One node of an adjacency list.
struct edge_t {
  std::uint32_t _vertex;  // the neighbour's vertex number
  Edge* _next;            // the next node, null at the end of the list
};

// One vertex. The list holds the nodes in the order in which their edges were added; _degree is
// their number, _edge_list the first and _tail the last (both null for an empty list).
struct vertex_t {
  std::uint32_t _degree;
  std::uint8_t _active;  // 1 while the vertex is present, 0 once deleted
  Edge* _edge_list;
  Edge* _tail;
};
using Vertex = vertex_t;

// A graph of _num_vertices vertices, numbered 0 to _num_vertices - 1; _vertex[i] is vertex i.
struct graph_t {
  std::uint32_t _num_vertices;
  std::uint32_t _num_active_vertices;  // vertices whose _active is 1
  std::uint32_t _num_edges;            // the edge count of the file header; add_edge leaves it
  Vertex** _vertex;
};
using Graph = graph_t;

// A new graph of num_vertices vertices without edges: every vertex active with an empty list,
// _num_active_vertices = num_vertices and _num_edges = 0. The caller releases it with
// free_graph. Ends the program with "malloc" when the graph record cannot be allocated and with
// "malloc error\n" (the line break is part of the prefix) for the pointer array or a vertex.
[[nodiscard]] Graph* make_graph(std::uint32_t num_vertices);

// Appends v to the list of u (one direction only) and adds 1 to u's _degree. A repeated edge or
// a self-loop is added like any other. u and v must be vertex numbers of G: debug builds assert
// it, release builds do not test it. Ends the program with "malloc error\n" when the node cannot
// be allocated.
void add_edge(Graph* G, std::uint32_t u, std::uint32_t v);

// Reads a numbered graph file from fp, an open stream that the caller also closes: a header of
// two numbers (vertices n, edges e), then e records u v, all decimal integers separated by any
// white space. Each record is added in both directions, u's list first, so a self-loop u u
// gives u two nodes holding u; _num_edges is e. A record naming a number outside 0 .. n - 1 is
// reported as "Edge %d has bad vertex %d\n" on standard error (records counted from 1, u
// checked before v) and skipped. Nothing after the last record is read: the stream stands
// right behind it. A missing, non-numeric or out-of-range number (counts from 0 to 2147483647,
// vertex numbers 32-bit signed) ends the program as described above; so does an allocation
// failure.
[[nodiscard]] Graph* read_graph(std::FILE* fp);

// As read_graph for the arc-list variant: a header of three numbers (n, e and one that is read
// and ignored), then 2 x e records u v, each added in its own direction only. An undirected graph
// lists each edge once in each direction; _num_edges is e.
[[nodiscard]] Graph* read_addition_graph(std::FILE* fp);

// Marks inactive, in one pass over the vertices in ascending order, every vertex whose _degree
// is below k - 1, with k - 1 formed in unsigned 32-bit arithmetic: k = 0 marks every vertex and
// k = 1 none. _num_active_vertices drops by one for each vertex that was active before.
// Neighbours' degrees stay as they are and the pass is not repeated.
void delete_lower_degree_vertices(Graph* G, std::uint32_t k);

// Writes one line per vertex in ascending order to standard output: the vertex number, ": ",
// then each neighbour in list order followed by a blank, then a line break ("1: 0 2 \n"). A write
// error is left in the stream's error indicator for the caller.
void print_graph(const Graph* G);

// Releases every node of the vertex's list, first to last, and leaves the vertex with an empty
// list (_degree 0, _edge_list and _tail null); the record itself stays with the graph.
void free_vertex(Vertex* vertex);

// Releases the whole graph: each vertex's list and record, the pointer array, the graph record.
// A null G is ignored.
void free_graph(Graph* G);

}  // namespace dorvane
