// velmo: sorted vertex sets kept in pooled blocks of fixed-size slots, with set algebra, an
// iterator, a printer, and a neighbourhood graph whose sets share the slot layout.
//
// A set is a header slot followed by its vertices in increasing order of `v` (compared as
// unsigned integers); each vertex slot carries a payload pointer of the caller's, which the
// library copies with the vertex and never follows. The header's `p` is the set's end, the slot
// just after its last vertex. Sets live in blocks of VS_BLOCK_SLOTS slots:
//   slot 0  `p`: the block that was current before this one (null in the first block);
//   slot 1  `p`: the header of the block's top set, the set most recently placed there; its end
//           is the block's first free slot;
//   slot 2… the sets, one after another, in the order in which they were placed.
// Sets are never freed one by one: `cleanup` frees the whole pool.
//
// The pool is global state for one thread; a program that calls the library from several
// threads serialises the calls itself. Failures do not return: an allocation failure prints its
// message through perror (the system's error text follows it on standard error) and ends the
// program, with exit status 1 unless a function says otherwise.
//
// Memory that `deepCopy` and `getVertexIterator` hand out belongs to the caller, who releases it
// with the system's `free` (std::free), never with delete.
#pragma once

#include <cstdint>

namespace velmo {

// One slot: a vertex with its payload, or a set's header.
struct vs {
  std::uint32_t v;  // the vertex id; carries no meaning in a header slot
  vs* p;            // header: the set's end; vertex slot: the caller's payload
};
using PVertex = vs;
// A pointer to a set's header slot.
using PVertexSet = vs*;

// The number of slots of one pool block.
inline constexpr int VS_BLOCK_SLOTS = 10000;

// The newest block (its slot 0), where new sets are placed; null before `init` and after
// `cleanup`.
extern PVertexSet current_block;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
// Slot 2 of the block most recently added by `allocateNewBlock`; null until the first block is
// added (`init` does not set it) and kept by `cleanup`. The library only writes it.
extern PVertexSet vs_frame_pointer;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// ---- Storage ----------------------------------------------------------------------------------
//
// Duties of the caller, which release builds do not check (debug builds assert most of them):
// `init` comes before every function that places or grows a set; only the top set of the current
// block grows (`addVertex`, `setUnion`); a vertex is added only if it is not yet in the set and
// removed only if it is; no set holds more than 9,996 vertices (a fresh block's capacity with the
// set at slot 2). Pool sets stay valid until `cleanup`, except that a set moved by `addVertex` or
// `setUnion` is used through the pointer that the operation returns.

// Makes the first block and the pool's state. After `cleanup` it may start a new pool.
// Ends the program (status 1) with "Error allocating memory for vertex sets: " on failure.
void init();

// Frees every block of the pool, newest first; `current_block` ends null. Deep copies and graphs
// are not touched.
void cleanup();

// Adds a fresh, empty block and makes it current; sets `vs_frame_pointer` to its slot 2.
// Ends the program (status 1) with "Error allocating memory for new vertex sets: " on failure,
// as does every operation below that adds a block.
void allocateNewBlock();

// A new empty set at the block's first free slot, the new top set. A block whose first free slot
// is above index 9,997 is left for a new one, whose slot 2 holds the set.
[[nodiscard]] PVertexSet newVertexSet();

// A copy of `a` (both fields of every vertex) placed in the pool as the new top set. When its end
// would lie above index 9,999 of the current block, the copy goes to slot 2 of a new block.
[[nodiscard]] PVertexSet setCopy(PVertexSet a);

// A copy of `a` in an allocation of its own, exactly as large as the set, outside the pool; the
// caller releases it with `free`. It outlives `cleanup` and may be read by every operation that
// does not grow it. Ends the program (status 1) with "Error allocating vertex set copy".
[[nodiscard]] PVertexSet deepCopy(PVertexSet a);

// Inserts `u` (id and payload) into `a`, the top set of the current block, in order. When the
// set ends exactly at the block's end it first moves to slot 2 of a new block; the result is the
// set's address, the new one after a move.
[[nodiscard]] PVertexSet addVertex(PVertex u, PVertexSet a);

// Removes the vertex `u.v`, which is in `a`, from any set. The freed slot becomes the first free
// slot again when `a` is the top set; otherwise it stays a gap until `cleanup`.
void removeVertex(PVertex u, PVertexSet a);

// ---- Set algebra and iteration ----------------------------------------------------------------
//
// These work on every set of the layout: pool sets, deep copies and neighbourhood sets. They
// compare ids only; payloads travel with their vertices. `b` is only read and may be `a` itself.

// Makes `a` the union of `a` and `b`; on a common vertex `a`'s payload is kept. `a` is the top set
// of the current block. When `a`'s end index plus the size of `b` (all of it, common vertices
// included) is above 9,999, `a` first moves to slot 2 of a new block; the result is `a`'s address,
// the new one after a move.
[[nodiscard]] PVertexSet setUnion(PVertexSet a, PVertexSet b);

// Makes `a` the intersection of `a` and `b`, in place; `a` may be any set.
void setIntersection(PVertexSet a, PVertexSet b);

// Makes `a` the difference `a` \ `b`, in place; `a` may be any set.
void setMinus(PVertexSet a, PVertexSet b);

// -1 (all bits set) when `u.v` is in `a`, else 0; found by bisection.
[[nodiscard]] int containsVertex(PVertex u, PVertexSet a);

// 1 when `a` and `b` hold the same ids (payloads aside), else 0.
[[nodiscard]] int setEqual(PVertexSet a, PVertexSet b);

// 1 when every id of `a` is in `b`, else 0.
[[nodiscard]] int subset(PVertexSet a, PVertexSet b);

// A walk over a set's vertices as they were when it was made: vertices added later are not
// visited, and a set moved later is still walked at its old place.
struct PVertexSetIterator {
  PVertexSet next;  // the vertex slot that the next `getNext` returns
  PVertexSet end;   // the set's end when the iterator was made
};

// A new iterator at the first vertex of `a`; the caller releases it with `free`. Ends the
// program with status 255 (exit code -1) and "Error allocating vertex set iterator: " on failure.
[[nodiscard]] PVertexSetIterator* getVertexIterator(PVertexSet a);

// The slot at `iter->next` (both fields); `next` moves on by one slot. The caller calls it only
// while `iter->next` is below `iter->end`.
[[nodiscard]] PVertex getNext(PVertexSetIterator* iter);

// Prints the set's ids in order on standard output, each as a decimal number followed by a blank,
// then one newline.
void printvs(PVertexSet set);

// ---- Neighbourhood graph ----------------------------------------------------------------------
//
// One sorted neighbourhood set per vertex, all in one slot array sized at creation; independent of
// the pool (no `init` needed, untouched by `cleanup`). The slot array holds
//   slot 0  `p`: the header of the graph's top set, the set most recently started;
//   slot 1: the empty set shared by every vertex without neighbours;
//   slot 2…: one set per vertex with neighbours, in the order of their first arcs.
// The payloads of neighbourhood slots are null.
struct PGraph {
  PVertexSet neighborhood_block;  // num_vertices + 2 * num_edges + 2 slots (at least 3)
  std::int32_t num_vertices;      // vertices are 0 .. num_vertices - 1
  std::int64_t num_edges;         // undirected edges given at creation
  PVertexSet* neighborhood;       // entry x: the header of vertex x's neighbourhood set
  char* marked;                   // the caller's marks, one per vertex, 0 at creation
};

// A graph of `num_vertices` vertices with room for `num_edges` undirected edges, every
// neighbourhood empty. Both counts are at least 0. Ends the program (status 1) when an allocation
// fails, in this order: "Error allocating graph: ", "Error allocating memory for storing vertex
// neighborhoods: ", "Error allocating neighborhood sets: ", "Error allocating memory vertex
// marks: ".
[[nodiscard]] PGraph* newGraph(std::int32_t num_vertices, std::int32_t num_edges);

// Adds `v` to the neighbourhood of `u` (one direction), a constant-time append. Unchecked duties:
// all arcs out of one vertex come in consecutive calls, once per vertex, with their second
// vertices increasing and distinct; an undirected edge is added as both arcs; there are at most
// 2 * num_edges arcs; both vertices lie in the graph.
void addEdge(std::int32_t u, std::int32_t v, PGraph* G);

// Releases the slot array, the neighbourhood array, the marks and the record, in that order.
void freeGraph(PGraph* G);

}  // namespace velmo
