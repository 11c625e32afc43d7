// Keeping the groups of a run and building the union of their induced subgraphs.
#include "report/groups.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

#include "common/mix_bits.hpp"
#include "report/phases.hpp"

namespace report {

void add_group(GroupStore& store, std::span<const graph_enum_t> members) {
  ++store.total;
  if (store.limit >= 0 && static_cast<std::int64_t>(store.size()) >= store.limit) {
    return;
  }
  store.members.insert(store.members.end(), members.begin(), members.end());
  store.ends.push_back(store.members.size());
}

namespace {

// The members' lists scanned: time the sum of their degrees.
void scan_lists(const graph::Graph& G, std::span<const graph_enum_t> members, EdgeScan& scan) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    scan.position[static_cast<std::size_t>(members[i])] = static_cast<std::int32_t>(i);
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    const graph::Vertex& vertex = G.vertex[members[i]];
    scan.found.clear();
    for (graph::graph_size_t e = 0; e < vertex.degree; ++e) {
      const std::int32_t j = scan.position[static_cast<std::size_t>(vertex.edge_list[e].vertex)];
      if (j > static_cast<std::int32_t>(i)) {
        scan.found.push_back(j);
      }
    }
    std::sort(scan.found.begin(), scan.found.end());
    scan.found.erase(std::unique(scan.found.begin(), scan.found.end()), scan.found.end());
    for (const std::int32_t j : scan.found) {
      scan.pairs.push_back(static_cast<std::int32_t>(i));
      scan.pairs.push_back(j);
    }
  }
  for (const graph_enum_t v : members) {
    scan.position[static_cast<std::size_t>(v)] = -1;
  }
}

// v's sorted distinct neighbours, without v itself.
std::span<const graph_enum_t> sorted_neighbours(const graph::Graph& G, graph_enum_t v,
                                                EdgeScan& scan) {
  const auto [found, added] = scan.sorted_at.try_emplace(v, scan.sorted.size());
  const std::size_t start = found->second;
  if (added) {
    const auto at = static_cast<std::ptrdiff_t>(start);
    scan.sorted.push_back(0);
    const graph::Vertex& vertex = G.vertex[v];
    for (graph::graph_size_t e = 0; e < vertex.degree; ++e) {
      if (vertex.edge_list[e].vertex != v) {
        scan.sorted.push_back(vertex.edge_list[e].vertex);
      }
    }
    const auto begin = scan.sorted.begin() + at + 1;
    std::sort(begin, scan.sorted.end());
    scan.sorted.erase(std::unique(begin, scan.sorted.end()), scan.sorted.end());
    scan.sorted[start] = static_cast<graph_enum_t>(scan.sorted.end() - begin);
  }
  return {scan.sorted.data() + start + 1, static_cast<std::size_t>(scan.sorted[start])};
}

// Every pair looked up in the shorter of the two sorted lists.
void look_up_pairs(const graph::Graph& G, std::span<const graph_enum_t> members, EdgeScan& scan) {
  // Every list is built before any is read: the pool may move while lists are added.
  for (const graph_enum_t v : members) {
    static_cast<void>(sorted_neighbours(G, v, scan));
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::span<const graph_enum_t> a = sorted_neighbours(G, members[i], scan);
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      const std::span<const graph_enum_t> b = sorted_neighbours(G, members[j], scan);
      const bool adjacent = a.size() <= b.size()
                                ? std::binary_search(a.begin(), a.end(), members[j])
                                : std::binary_search(b.begin(), b.end(), members[i]);
      if (adjacent) {
        scan.pairs.push_back(static_cast<std::int32_t>(i));
        scan.pairs.push_back(static_cast<std::int32_t>(j));
      }
    }
  }
}

}  // namespace

void inner_edges(const graph::Graph& G, std::span<const graph_enum_t> members, EdgeScan& scan) {
  scan.pairs.clear();
  graph::graph_size_t degrees = 0;
  for (const graph_enum_t v : members) {
    degrees += G.vertex[v].degree;
  }
  // A pair costs a binary search with its cache misses, a list entry one step of a scan.
  const auto k = static_cast<graph::graph_size_t>(members.size());
  if (degrees <= 16 * k * k) {
    scan_lists(G, members, scan);
  } else {
    look_up_pairs(G, members, scan);
  }
}

GroupGraphBuilder::GroupGraphBuilder(const graph::Graph& G, std::int64_t limit, bool memberships)
    : G_(&G), memberships_(memberships), local_(static_cast<std::size_t>(G.num_vertices), -1) {
  store_.limit = limit;
}

namespace {

// Appends v's list, sorted, without repeats and without v itself, to list.
void append_sorted_list(const graph::Graph& G, graph_enum_t v,
                        std::vector<GroupGraph::Neighbour>& list) {
  const graph::Vertex& vertex = G.vertex[v];
  const std::size_t begin = list.size();
  for (graph::graph_size_t e = 0; e < vertex.degree; ++e) {
    if (vertex.edge_list[e].vertex != v) {
      list.push_back({vertex.edge_list[e].vertex, -1});
    }
  }
  const auto first = list.begin() + static_cast<std::ptrdiff_t>(begin);
  const auto by_vertex = [](const GroupGraph::Neighbour& x, const GroupGraph::Neighbour& y) {
    return x.vertex < y.vertex;
  };
  const auto same_vertex = [](const GroupGraph::Neighbour& x, const GroupGraph::Neighbour& y) {
    return x.vertex == y.vertex;
  };
  std::sort(first, list.end(), by_vertex);
  list.erase(std::unique(first, list.end(), same_vertex), list.end());
}

}  // namespace

std::int32_t GroupGraphBuilder::local_number(graph_enum_t v) {
  std::int32_t& a = local_[static_cast<std::size_t>(v)];
  if (a >= 0) {
    return a;
  }
  a = static_cast<std::int32_t>(graph_.vertex.size());
  graph_.vertex.push_back(v);
  if (memberships_) {
    graph_.vertex_groups.emplace_back();
  }
  append_sorted_list(*G_, v, graph_.neighbours);
  graph_.neighbour_begin.push_back(graph_.neighbours.size());
  return a;
}

std::int64_t GroupGraph::entry_of(std::int32_t a, std::int32_t b) const {
  const auto at = [this](std::int32_t x) { return neighbour_begin[static_cast<std::size_t>(x)]; };
  const std::size_t size_a = at(a + 1) - at(a);
  const std::size_t size_b = at(b + 1) - at(b);
  // Searched in the shorter list, so that the same entry stands for the edge each time.
  const bool in_a = size_a < size_b || (size_a == size_b && a < b);
  const std::int32_t x = in_a ? a : b;
  const graph_enum_t wanted = vertex[static_cast<std::size_t>(in_a ? b : a)];
  std::size_t length = in_a ? size_a : size_b;
  if (length == 0) {
    return -1;
  }
  // The last entry not above wanted, by halving without branches (the list is in cache mostly;
  // a mispredicted branch per step would cost more than the step).
  const Neighbour* found = neighbours.data() + at(x);
  while (length > 1) {
    const std::size_t half = length / 2;
    found = found[half].vertex <= wanted ? found + half : found;
    length -= half;
  }
  return found->vertex == wanted ? found - neighbours.data() : -1;
}

std::int32_t GroupGraphBuilder::edge_number(std::int32_t a, std::int32_t b) {
  const std::int64_t entry = graph_.entry_of(a, b);
  if (entry < 0) {
    return -1;
  }
  GroupGraph::Neighbour& found = graph_.neighbours[static_cast<std::size_t>(entry)];
  if (found.edge < 0) {
    found.edge = static_cast<std::int32_t>(graph_.edges());
    graph_.edge_ends.push_back(std::min(a, b));
    graph_.edge_ends.push_back(std::max(a, b));
  }
  return found.edge;
}

void GroupGraphBuilder::add(std::span<const graph_enum_t> members) {
  const std::size_t kept = store_.size();
  add_group(store_, members);
  if (store_.size() == kept) {
    return;
  }
  const auto group = static_cast<std::int32_t>(kept);
  const std::size_t first = graph_.group_members.size();
  for (const graph_enum_t v : members) {
    const std::int32_t a = local_number(v);
    graph_.group_members.push_back(a);
    if (memberships_) {
      graph_.vertex_groups[static_cast<std::size_t>(a)].push_back(group);
    }
  }
  // Pairs in the order of the members, (0, 1), (0, 2) ..., as the edges are numbered.
  const std::span<const std::int32_t> local(graph_.group_members.data() + first, members.size());
  const std::size_t k = local.size();
  const bool remember = k <= pair_memory_members;
  if (last_position_.size() < graph_.vertex.size()) {
    last_position_.resize(graph_.vertex.size(), -1);
  }
  pairs_.resize(remember ? k * k : 0);
  const std::size_t last_k = last_members_.size();
  degree_.assign(k, 0);
  std::int64_t edges = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const std::int32_t last_i = last_position_[static_cast<std::size_t>(local[i])];
    for (std::size_t j = i + 1; j < k; ++j) {
      const std::int32_t last_j = last_position_[static_cast<std::size_t>(local[j])];
      const std::int32_t e = last_i >= 0 && last_j >= 0
                                 ? last_pairs_[static_cast<std::size_t>(last_i) * last_k +
                                               static_cast<std::size_t>(last_j)]
                                 : edge_number(local[i], local[j]);
      if (remember) {
        pairs_[i * k + j] = e;
        pairs_[j * k + i] = e;
      }
      if (e >= 0) {
        ++degree_[i];
        ++degree_[j];
        ++edges;
        if (memberships_) {
          graph_.edge_incidence.push_back(e);
          graph_.edge_incidence.push_back(group);
        }
      }
    }
  }
  for (const std::int32_t a : last_members_) {
    last_position_[static_cast<std::size_t>(a)] = -1;
  }
  last_members_.clear();
  if (remember) {
    last_members_.assign(local.begin(), local.end());
    for (std::size_t i = 0; i < k; ++i) {
      last_position_[static_cast<std::size_t>(local[i])] = static_cast<std::int32_t>(i);
    }
    last_pairs_.swap(pairs_);
  }
  graph_.group_edges.push_back(edges);
  graph_.group_least_degree.push_back(
      degree_.empty() ? 0 : *std::min_element(degree_.begin(), degree_.end()));
}

// What add_batch knows of one group of its batch: where its members and its pairs lie, and
// what its pairs gave.
struct GroupGraphBuilder::BatchGroup {
  std::size_t member_begin = 0;  // in GroupGraph::group_members
  std::size_t pair_begin = 0;    // its pairs in the batch, k (k - 1) / 2 of them
  std::size_t pair_end = 0;
  std::int64_t edges = 0;          // pairs joined by an edge
  std::int32_t least = 0;          // least inner degree
  std::size_t incidence_base = 0;  // its first incidence, GroupGraph::edge_incidence[2 * it]
};

// An edge not numbered yet, met first in its run of groups: its entry in GroupGraph::neighbours
// and its ends (local numbers, a < b).
struct GroupGraphBuilder::FirstMet {
  std::int64_t entry;
  std::int32_t a;
  std::int32_t b;
};

namespace {

using FirstMet = GroupGraphBuilder::FirstMet;

// The entries met in the run of groups being searched, as an open-addressing table whose slots
// belong to the current run when their stamp is the run's, so that a new run clears nothing.
class EntrySet {
 public:
  // Starts a new run: the set is empty.
  void clear() {
    count_ = 0;
    if (++stamp_ == 0) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      stamp_ = 1;
    }
  }
  // Adds entry; returns whether it was not in the set. met holds every entry added in this run
  // (the table is rebuilt from it when it grows).
  bool insert(std::int64_t entry, std::span<const FirstMet> met) {
    if (2 * (count_ + 1) > slots_.size()) {
      grow(met);
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = common::mix_bits(static_cast<std::uint64_t>(entry)) & mask;;
         at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.stamp != stamp_) {
        slot = {entry, stamp_};
        ++count_;
        return true;
      }
      if (slot.entry == entry) {
        return false;
      }
    }
  }

 private:
  struct Slot {
    std::int64_t entry = -1;
    std::uint32_t stamp = 0;
  };
  void grow(std::span<const FirstMet> met) {
    slots_.assign(std::max<std::size_t>(1024, 2 * slots_.size()), Slot{});
    stamp_ = 1;
    count_ = 0;
    for (const FirstMet& first : met) {
      static_cast<void>(insert(first.entry, {}));
    }
  }
  std::vector<Slot> slots_;
  std::uint32_t stamp_ = 1;
  std::size_t count_ = 0;
};

}  // namespace

void GroupGraphBuilder::add_parallel(std::span<const std::span<const graph_enum_t>> groups,
                                     int threads) {
  // Runs of groups of at most pair_budget pairs at a time, so that the pairs' entries stay small
  // beside the groups; a group with more pairs alone is added by add(), which keeps none.
  constexpr std::size_t pair_budget = std::size_t{1} << 22;
  std::size_t begin = 0;
  std::size_t pairs = 0;
  for (std::size_t g = 0; g <= groups.size(); ++g) {
    const std::size_t k = g < groups.size() ? groups[g].size() : 0;
    const std::size_t group_pairs = k * (k - (k > 0 ? 1 : 0)) / 2;
    if ((g == groups.size() || pairs + group_pairs > pair_budget) && g > begin) {
      add_batch(groups.subspan(begin, g - begin), threads);
      begin = g;
      pairs = 0;
    }
    if (g < groups.size() && group_pairs > pair_budget) {
      add(groups[g]);
      begin = g + 1;
      continue;
    }
    pairs += group_pairs;
  }
}

// What one thread of add_batch keeps from group to group of a run: the previous group's pairs
// (as add() keeps them, with entries in place of edge numbers) and the entries met in the run.
struct GroupGraphBuilder::RunSearch {
  explicit RunSearch(std::size_t vertices) : last_position(vertices, -1) {}
  std::vector<std::int32_t> last_position;  // local number -> position in the previous group
  std::vector<std::int32_t> last_members;
  std::vector<std::int64_t> last_pairs;  // entry (or -1) of each pair of positions, row by row
  std::vector<std::int64_t> pairs;       // the same for the group being searched
  std::vector<std::int32_t> degree;
  EntrySet met;
};

void GroupGraphBuilder::add_batch(std::span<const std::span<const graph_enum_t>> groups,
                                  int threads) {
  const std::size_t first_group = store_.size();
  const std::size_t first_vertex = graph_.vertex.size();
  std::vector<BatchGroup> batch = number_batch(groups);
  const std::size_t count = batch.size();
  const std::size_t members_end = graph_.group_members.size();
  const auto members_of = [&](std::size_t g) {
    const std::size_t end = g + 1 < count ? batch[g + 1].member_begin : members_end;
    return std::span<const std::int32_t>(graph_.group_members.data() + batch[g].member_begin,
                                         end - batch[g].member_begin);
  };
  const std::size_t pairs = count > 0 ? batch.back().pair_end : 0;
  // A thread for every few thousand pairs at most: below that, starting one costs about what it
  // saves.
  const int workers = static_cast<int>(
      std::clamp<std::size_t>(pairs / 2048, 1, static_cast<std::size_t>(std::max(threads, 1))));

  // Phase 0: the new vertices' sorted lists, in parts of consecutive vertices; laid out in local
  // order between the phases (the room for them reserved first, so that nothing is allocated
  // there).
  constexpr std::size_t vertices_per_part = 64;
  const std::size_t new_vertices = graph_.vertex.size() - first_vertex;
  const std::size_t vertex_parts = (new_vertices + vertices_per_part - 1) / vertices_per_part;
  std::vector<std::vector<GroupGraph::Neighbour>> lists(vertex_parts);
  std::vector<std::size_t> list_ends(new_vertices);
  std::size_t degrees = 0;
  for (std::size_t i = first_vertex; i < graph_.vertex.size(); ++i) {
    degrees += static_cast<std::size_t>(G_->vertex[graph_.vertex[i]].degree);
  }
  graph_.neighbours.reserve(graph_.neighbours.size() + degrees);
  graph_.neighbour_begin.reserve(graph_.neighbour_begin.size() + new_vertices);
  // Phase 1: each run of consecutive groups searched by one thread, which answers most pairs from
  // the previous group and lists the unnumbered edges it meets first; numbered afterwards in group
  // order, as add() numbers them.
  constexpr std::size_t groups_per_run = 128;
  const std::size_t runs = (count + groups_per_run - 1) / groups_per_run;
  std::vector<std::vector<FirstMet>> first_met(runs);
  // The entry of every pair, kept for the memberships only.
  std::unique_ptr<std::int64_t[]> entries;
  if (memberships_) {
    entries = std::make_unique_for_overwrite<std::int64_t[]>(pairs);
  }
  std::atomic<std::size_t> next_vertex_part{0};
  std::atomic<std::size_t> next_run{0};
  const auto phase = [&](int p) {
    if (p == 0) {
      take_parts(next_vertex_part, vertex_parts, [&](std::size_t part) {
        const std::size_t end = std::min(new_vertices, (part + 1) * vertices_per_part);
        for (std::size_t i = part * vertices_per_part; i < end; ++i) {
          append_sorted_list(*G_, graph_.vertex[first_vertex + i], lists[part]);
          list_ends[i] = lists[part].size();
        }
      });
      return;
    }
    RunSearch search(graph_.vertex.size());
    take_parts(next_run, runs, [&](std::size_t run) {
      search.met.clear();
      for (const std::int32_t a : search.last_members) {
        search.last_position[static_cast<std::size_t>(a)] = -1;
      }
      search.last_members.clear();
      const std::size_t end = std::min(count, (run + 1) * groups_per_run);
      for (std::size_t g = run * groups_per_run; g < end; ++g) {
        search_group(members_of(g), batch[g], search, first_met[run],
                     memberships_ ? entries.get() + batch[g].pair_begin : nullptr);
      }
    });
  };
  const auto lay_out_lists = [&](int) {
    for (std::size_t part = 0; part < vertex_parts; ++part) {
      const std::size_t base = graph_.neighbours.size();
      graph_.neighbours.insert(graph_.neighbours.end(), lists[part].begin(), lists[part].end());
      const std::size_t end = std::min(new_vertices, (part + 1) * vertices_per_part);
      for (std::size_t i = part * vertices_per_part; i < end; ++i) {
        graph_.neighbour_begin.push_back(base + list_ends[i]);
      }
    }
  };
  run_phases(workers, 2, phase, lay_out_lists);
  lists = {};
  number_first_met(first_met);
  finish_batch(batch, entries.get(), first_group, workers);
}

std::vector<GroupGraphBuilder::BatchGroup> GroupGraphBuilder::number_batch(
    std::span<const std::span<const graph_enum_t>> groups) {
  // Kept groups and local numbers in order, as add() gives them.
  std::vector<BatchGroup> batch;
  for (const std::span<const graph_enum_t> members : groups) {
    const std::size_t kept = store_.size();
    add_group(store_, members);
    if (store_.size() == kept) {
      continue;
    }
    BatchGroup group;
    group.member_begin = graph_.group_members.size();
    group.pair_begin = batch.empty() ? 0 : batch.back().pair_end;
    const std::size_t k = members.size();
    group.pair_end = group.pair_begin + k * (k - (k > 0 ? 1 : 0)) / 2;
    batch.push_back(group);
    for (const graph_enum_t v : members) {
      std::int32_t& a = local_[static_cast<std::size_t>(v)];
      if (a < 0) {
        a = static_cast<std::int32_t>(graph_.vertex.size());
        graph_.vertex.push_back(v);
        if (memberships_) {
          graph_.vertex_groups.emplace_back();
        }
      }
      graph_.group_members.push_back(a);
      if (memberships_) {
        graph_.vertex_groups[static_cast<std::size_t>(a)].push_back(
            static_cast<std::int32_t>(kept));
      }
    }
  }
  return batch;
}

void GroupGraphBuilder::search_group(std::span<const std::int32_t> local, BatchGroup& group,
                                     RunSearch& search, std::vector<FirstMet>& first_met,
                                     std::int64_t* entries) const {
  const std::size_t k = local.size();
  const bool remember = k <= pair_memory_members;
  search.pairs.resize(remember ? k * k : 0);
  search.degree.assign(k, 0);
  const std::size_t last_k = search.last_members.size();
  for (std::size_t i = 0; i < k; ++i) {
    const std::int32_t last_i = search.last_position[static_cast<std::size_t>(local[i])];
    for (std::size_t j = i + 1; j < k; ++j) {
      const std::int32_t last_j = search.last_position[static_cast<std::size_t>(local[j])];
      std::int64_t entry = 0;
      if (last_i >= 0 && last_j >= 0) {
        // Met in the previous group of the run: not first met here.
        entry = search.last_pairs[static_cast<std::size_t>(last_i) * last_k +
                                  static_cast<std::size_t>(last_j)];
      } else {
        entry = graph_.entry_of(local[i], local[j]);
        if (entry >= 0 && graph_.neighbours[static_cast<std::size_t>(entry)].edge < 0 &&
            search.met.insert(entry, first_met)) {
          first_met.push_back({entry, std::min(local[i], local[j]), std::max(local[i], local[j])});
        }
      }
      if (remember) {
        search.pairs[i * k + j] = entry;
        search.pairs[j * k + i] = entry;
      }
      if (entries != nullptr) {
        *entries++ = entry;
      }
      if (entry >= 0) {
        ++search.degree[i];
        ++search.degree[j];
        ++group.edges;
      }
    }
  }
  group.least =
      search.degree.empty() ? 0 : *std::min_element(search.degree.begin(), search.degree.end());
  for (const std::int32_t a : search.last_members) {
    search.last_position[static_cast<std::size_t>(a)] = -1;
  }
  search.last_members.clear();
  if (remember) {
    search.last_members.assign(local.begin(), local.end());
    for (std::size_t i = 0; i < k; ++i) {
      search.last_position[static_cast<std::size_t>(local[i])] = static_cast<std::int32_t>(i);
    }
    search.last_pairs.swap(search.pairs);
  }
}

void GroupGraphBuilder::number_first_met(std::span<const std::vector<FirstMet>> first_met) {
  for (const std::vector<FirstMet>& run : first_met) {
    for (const FirstMet& first : run) {
      std::int32_t& edge = graph_.neighbours[static_cast<std::size_t>(first.entry)].edge;
      if (edge < 0) {
        edge = static_cast<std::int32_t>(graph_.edges());
        graph_.edge_ends.push_back(first.a);
        graph_.edge_ends.push_back(first.b);
      }
    }
  }
}

void GroupGraphBuilder::finish_batch(std::span<BatchGroup> batch, const std::int64_t* entries,
                                     std::size_t first_group, int threads) {
  for (const BatchGroup& group : batch) {
    graph_.group_edges.push_back(group.edges);
    graph_.group_least_degree.push_back(group.least);
  }
  // The previous group's pairs are not remembered across a batch.
  for (const std::int32_t a : last_members_) {
    last_position_[static_cast<std::size_t>(a)] = -1;
  }
  last_members_.clear();
  if (!memberships_ || batch.empty()) {
    return;
  }
  // Each group's incidences, in the order of its pairs, from the numbers just given.
  std::size_t incidences = graph_.edge_incidence.size() / 2;
  for (BatchGroup& group : batch) {
    group.incidence_base = incidences;
    incidences += static_cast<std::size_t>(group.edges);
  }
  graph_.edge_incidence.resize(2 * incidences);
  constexpr std::size_t groups_per_part = 64;
  const std::size_t parts = (batch.size() + groups_per_part - 1) / groups_per_part;
  std::atomic<std::size_t> next{0};
  const auto fill = [&](std::size_t part) {
    const std::size_t end = std::min(batch.size(), (part + 1) * groups_per_part);
    for (std::size_t g = part * groups_per_part; g < end; ++g) {
      std::size_t q = batch[g].incidence_base;
      for (std::size_t p = batch[g].pair_begin; p < batch[g].pair_end; ++p) {
        if (entries[p] >= 0) {
          graph_.edge_incidence[2 * q] =
              graph_.neighbours[static_cast<std::size_t>(entries[p])].edge;
          graph_.edge_incidence[2 * q + 1] = static_cast<std::int32_t>(first_group + g);
          ++q;
        }
      }
    }
  };
  run_phases(
      threads, 1, [&](int) { take_parts(next, parts, fill); }, [](int) {});
}

EdgeGroups edge_groups(const GroupGraph& graph) {
  EdgeGroups result;
  result.begin.assign(graph.edges() + 1, 0);
  for (std::size_t p = 0; p < graph.edge_incidence.size(); p += 2) {
    ++result.begin[static_cast<std::size_t>(graph.edge_incidence[p]) + 1];
  }
  for (std::size_t e = 0; e < graph.edges(); ++e) {
    result.begin[e + 1] += result.begin[e];
  }
  result.groups.resize(graph.edge_incidence.size() / 2);
  std::vector<std::size_t> next(result.begin.begin(), result.begin.end() - 1);
  // Incidences come in group order, so each edge's groups are ascending.
  for (std::size_t p = 0; p < graph.edge_incidence.size(); p += 2) {
    result.groups[next[static_cast<std::size_t>(graph.edge_incidence[p])]++] =
        graph.edge_incidence[p + 1];
  }
  return result;
}

GroupGraph build_group_graph(const graph::Graph& G, const GroupStore& store) {
  GroupGraphBuilder builder(G, -1);
  for (std::size_t k = 0; k < store.size(); ++k) {
    builder.add(store.group(k));
  }
  return builder.take();
}

}  // namespace report
