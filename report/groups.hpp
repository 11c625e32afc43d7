// The groups a run wrote, kept for the report and the graph exports, and what the exports are
// built from: the union of the groups' induced subgraphs, with the groups each vertex and each
// edge lies in, and each group's own edge count and least inner degree.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "graph-store/graph.hpp"

namespace report {

using graph::graph_enum_t;

// Appends the name of vertex v to text: the user's label, or the number for a numbered graph.
using NameWriter = std::function<void(graph_enum_t v, std::string& text)>;

// Groups in the order written, the first `limit` of them kept (all when limit is negative);
// total counts every group offered. Group k (from 0) is members[begin(k) .. ends[k]).
struct GroupStore {
  std::int64_t limit = -1;
  std::int64_t total = 0;
  std::vector<graph_enum_t> members;
  std::vector<std::size_t> ends;

  [[nodiscard]] std::size_t size() const noexcept { return ends.size(); }
  [[nodiscard]] std::span<const graph_enum_t> group(std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return {members.data() + begin, ends[k] - begin};
  }
};

// Counts the group and keeps it when the store is not full.
void add_group(GroupStore& store, std::span<const graph_enum_t> members);

// What the groups are drawn and exported from. Vertices are numbered locally 0 .. vertices - 1 in
// order of first appearance in the groups; an edge {a, b} (local numbers, a < b) lies inside at
// least one group, edges in order of first appearance too. Group numbers are 0-based here;
// every file that shows them writes them from 1, as the output's line numbers.
struct GroupGraph {
  std::vector<graph_enum_t> vertex;                      // local -> graph vertex number
  std::vector<std::vector<std::int32_t>> vertex_groups;  // local -> groups holding it, ascending
  std::vector<std::int32_t> edge_ends;                   // 2 per edge: local a < b
  std::vector<std::int32_t> edge_incidence;              // edge, group for each edge of each group
  [[nodiscard]] std::size_t edges() const noexcept { return edge_ends.size() / 2; }
  std::vector<std::int64_t> group_edges;         // per group: its induced edges
  std::vector<std::int32_t> group_least_degree;  // per group: least inner degree
  std::vector<std::int32_t> group_members;       // per group: flat local member numbers
  // Local vertex a's distinct neighbours in G (not a itself), ascending by graph vertex number:
  // neighbours[neighbour_begin[a] .. neighbour_begin[a + 1]). An entry's edge is the number of
  // the group edge it stands for, or -1; each group edge is numbered in one entry only, in the
  // list of the end with the shorter list (the lower local number on a tie).
  struct Neighbour {
    graph_enum_t vertex;
    std::int32_t edge;
  };
  std::vector<Neighbour> neighbours;
  std::vector<std::size_t> neighbour_begin = {0};
  // The index in neighbours of the entry that stands for the edge a - b of G (local numbers, a
  // and b distinct), or -1 when G has no such edge.
  [[nodiscard]] std::int64_t entry_of(std::int32_t a, std::int32_t b) const;
  [[nodiscard]] std::span<const Neighbour> neighbours_of(std::size_t a) const {
    return {neighbours.data() + neighbour_begin[a], neighbour_begin[a + 1] - neighbour_begin[a]};
  }
};

// The groups of each edge, ascending: edge e's are groups[begin[e] .. begin[e + 1]).
struct EdgeGroups {
  std::vector<std::size_t> begin;
  std::vector<std::int32_t> groups;
  [[nodiscard]] std::span<const std::int32_t> of(std::size_t e) const {
    return {groups.data() + begin[e], begin[e + 1] - begin[e]};
  }
};
[[nodiscard]] EdgeGroups edge_groups(const GroupGraph& graph);

// Builds the union of the induced subgraphs of store's groups in G. A repeated edge or a self-loop
// of G counts as no more than one edge (none for the loop). Time: sorting each member's list
// once, then a binary search per pair of members of a group; memory O(n) plus the members'
// lists and the result.
[[nodiscard]] GroupGraph build_group_graph(const graph::Graph& G, const GroupStore& store);

// Working memory of inner_edges, reused from group to group: a position per graph vertex.
struct EdgeScan {
  explicit EdgeScan(graph_enum_t num_vertices)
      : position(static_cast<std::size_t>(num_vertices), -1) {}
  std::vector<std::int32_t> position;  // -1 outside the group being scanned
  std::vector<std::int32_t> found;     // one member's later neighbours
  std::vector<std::int32_t> pairs;     // the result: i, j for every inner edge
  // The sorted distinct neighbours of the vertices met so far, built when first needed:
  // vertex v's are sorted[sorted_at[v] + 1 ..], their count at sorted[sorted_at[v]].
  std::unordered_map<graph_enum_t, std::size_t> sorted_at;
  std::vector<graph_enum_t> sorted;
};

// The edges of G inside members as pairs of positions (i, j), i < j, each edge once (repeated
// edges and self-loops of G ignored), ordered by i and then j; left in scan.pairs. Scans the
// members' lists, or, where they are long against the group, looks each pair up in sorted
// copies of the members' lists (made once per vertex for the scan's lifetime).
void inner_edges(const graph::Graph& G, std::span<const graph_enum_t> members, EdgeScan& scan);

// The union graph built group by group as a run writes them, so that its cost falls while the
// search goes on (the report's groups are added from the sink). A vertex's sorted list is made
// when it first appears in a group; a pair of members is then one binary search in the shorter
// of their two lists, whose entry also holds the edge's number. Keeps the first `limit` groups
// (all when negative) in store and graph; counts every group in store.total.
class GroupGraphBuilder {
 public:
  // With memberships false, graph().vertex_groups and edge_incidence stay empty: the page does
  // not show them, and keeping them would cost a push per member and per inner edge.
  GroupGraphBuilder(const graph::Graph& G, std::int64_t limit, bool memberships = true);
  void add(std::span<const graph_enum_t> members);
  // Adds the groups as add() would one by one, with the same result, the members' lists and the
  // pairs' searches and numbering spread over `threads` threads (at least 1). Requires the
  // members of each group to be distinct, as the search's and the front ends' are.
  void add_parallel(std::span<const std::span<const graph_enum_t>> groups, int threads);
  [[nodiscard]] const GroupStore& store() const noexcept { return store_; }
  [[nodiscard]] const GroupGraph& graph() const noexcept { return graph_; }
  // Sets the count of groups offered to total (at least the groups added), for a caller that
  // stopped offering groups beyond the limit.
  void count_beyond_limit(std::int64_t total) noexcept { store_.total = total; }
  // The graph, moved out; the builder is then empty.
  [[nodiscard]] GroupGraph take() { return std::move(graph_); }

 private:
  const graph::Graph* G_;
  bool memberships_;
  GroupStore store_;
  GroupGraph graph_;
  std::vector<std::int32_t> local_;  // graph vertex -> local number, -1: none yet
  [[nodiscard]] std::int32_t local_number(graph_enum_t v);
  // add_parallel for groups of at most a few million pairs in all: the new vertices' lists made
  // side by side, then runs of consecutive groups searched side by side, each by one thread, then
  // the new edges numbered in group order; the threads started once for both.
  void add_batch(std::span<const std::span<const graph_enum_t>> groups, int threads);
  struct BatchGroup;
  struct RunSearch;

 public:
  // An edge a run of add_batch met first (public for the helpers of groups.cpp).
  struct FirstMet;

 private:
  // Keeps the groups in store and gives their members local numbers, in order; returns where
  // each group's members and pairs lie.
  [[nodiscard]] std::vector<BatchGroup> number_batch(
      std::span<const std::span<const graph_enum_t>> groups);
  // Searches the pairs of one group of a run (local members): its edge count and least degree
  // into group; the entries of unnumbered edges not met before in the run appended to first_met;
  // every pair's entry (or -1) to entries when given. Reads the graph only.
  void search_group(std::span<const std::int32_t> local, BatchGroup& group, RunSearch& search,
                    std::vector<FirstMet>& first_met, std::int64_t* entries) const;
  // Numbers the edges of the runs' lists, run by run, that no earlier entry numbered.
  void number_first_met(std::span<const std::vector<FirstMet>> first_met);
  // The groups' counts into the graph; with memberships, their incidences from entries.
  void finish_batch(std::span<BatchGroup> batch, const std::int64_t* entries,
                    std::size_t first_group, int threads);
  // The number of the group edge a - b (local numbers), numbered now if it is new; -1 when G has
  // no such edge.
  [[nodiscard]] std::int32_t edge_number(std::int32_t a, std::int32_t b);
  std::vector<std::int32_t> degree_;
  // The group added last (when it had at most pair_memory_members members): its members'
  // positions by local number (-1: not in it) and the edge number (-1: none) of each pair of
  // positions, row by row. Consecutive groups share most members, so that most pairs are
  // answered here without a search.
  static constexpr std::size_t pair_memory_members = 256;
  std::vector<std::int32_t> last_position_;
  std::vector<std::int32_t> last_members_;
  std::vector<std::int32_t> last_pairs_;
  std::vector<std::int32_t> pairs_;  // the same for the group being added
};

}  // namespace report
