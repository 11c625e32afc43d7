// Keeping the groups of a run and building the union of their induced subgraphs.
#include "report/groups.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

#include "common/run_threads.hpp"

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

namespace {

// What add_parallel knows of one group of its batch: where its members and its pairs lie, and
// what its pairs gave.
struct BatchGroup {
  std::size_t member_begin = 0;  // in GroupGraph::group_members
  std::size_t pair_begin = 0;    // in the batch's entries, k (k - 1) / 2 per group
  std::int64_t edges = 0;        // pairs joined by an edge
  std::int32_t least = 0;        // least inner degree
  std::size_t new_edges = 0;     // edges first met in this group
  std::size_t edge_base = 0;     // the number of its first new edge
  std::size_t incidence_base = 0;
};

// An unnumbered entry's edge field while a batch is numbered: the lowest group (number g, stored
// as -(g + 2)) that holds the edge; -1 for none; a number >= 0 once numbered.
constexpr std::int32_t claim_of(std::int64_t group) {
  return static_cast<std::int32_t>(-(group + 2));
}

// Lowers the claim on an entry to group unless a lower group claimed it or it is numbered.
void claim(std::int32_t& edge, std::int64_t group) {
  std::atomic_ref<std::int32_t> field(edge);
  std::int32_t seen = field.load(std::memory_order_relaxed);
  while (seen == -1 || (seen < -1 && -(static_cast<std::int64_t>(seen) + 2) > group)) {
    if (field.compare_exchange_weak(seen, claim_of(group), std::memory_order_relaxed)) {
      return;
    }
  }
}

std::int32_t load(std::int32_t& edge) {
  return std::atomic_ref<std::int32_t>(edge).load(std::memory_order_relaxed);
}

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

void GroupGraphBuilder::add_batch(std::span<const std::span<const graph_enum_t>> groups,
                                  int threads) {
  // Kept groups and local numbers in order, as add() gives them.
  const std::size_t first_group = store_.size();
  const std::size_t first_vertex = graph_.vertex.size();
  std::vector<BatchGroup> batch;
  for (const std::span<const graph_enum_t> members : groups) {
    const std::size_t kept = store_.size();
    add_group(store_, members);
    if (store_.size() == kept) {
      continue;
    }
    BatchGroup group;
    group.member_begin = graph_.group_members.size();
    if (!batch.empty()) {
      const std::size_t k = graph_.group_members.size() - batch.back().member_begin;
      group.pair_begin = batch.back().pair_begin + k * (k - 1) / 2;
    }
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
  const auto count = batch.size();
  const std::size_t members_end = graph_.group_members.size();
  const auto members_of = [&](std::size_t g) {
    const std::size_t end = g + 1 < count ? batch[g + 1].member_begin : members_end;
    return std::span<const std::int32_t>(graph_.group_members.data() + batch[g].member_begin,
                                         end - batch[g].member_begin);
  };
  const int workers = std::max(threads, 1);
  // The new vertices' lists, made side by side, then laid out in local order.
  const std::size_t new_vertices = graph_.vertex.size() - first_vertex;
  std::vector<std::vector<GroupGraph::Neighbour>> lists(new_vertices);
  std::atomic<std::size_t> next_vertex{0};
  common::run_threads(workers, [&](int) {
    for (std::size_t i = next_vertex.fetch_add(1); i < new_vertices; i = next_vertex.fetch_add(1)) {
      append_sorted_list(*G_, graph_.vertex[first_vertex + i], lists[i]);
    }
  });
  for (const std::vector<GroupGraph::Neighbour>& list : lists) {
    graph_.neighbours.insert(graph_.neighbours.end(), list.begin(), list.end());
    graph_.neighbour_begin.push_back(graph_.neighbours.size());
  }
  lists = {};
  if (count == 0) {
    return;
  }
  std::vector<std::size_t> pair_prefix(count + 1);
  for (std::size_t g = 0; g < count; ++g) {
    pair_prefix[g] = batch[g].pair_begin;
  }
  const std::size_t k_last = members_of(count - 1).size();
  pair_prefix[count] = batch[count - 1].pair_begin + k_last * (k_last - 1) / 2;
  // Not filled here: each entry is first written by the thread that searches its pair.
  const auto entries = std::make_unique_for_overwrite<std::int64_t[]>(pair_prefix[count]);
  // Runs of 64 groups handed out in turn, so that a thread that gets no processor for a while
  // (a machine shared with other work) holds up no other.
  constexpr std::size_t run = 64;
  const auto over_groups = [&](const auto& work) {
    std::atomic<std::size_t> next{0};
    common::run_threads(workers, [&](int) {
      for (std::size_t start = next.fetch_add(run); start < count; start = next.fetch_add(run)) {
        for (std::size_t g = start; g < std::min(count, start + run); ++g) {
          work(g, static_cast<std::int64_t>(first_group + g));
        }
      }
    });
  };
  // Each pair's entry; the lowest group that holds an edge claims its entry.
  over_groups([&](std::size_t g, std::int64_t group) {
    const std::span<const std::int32_t> local = members_of(g);
    std::vector<std::int32_t> degree(local.size(), 0);
    std::size_t p = batch[g].pair_begin;
    for (std::size_t i = 0; i < local.size(); ++i) {
      for (std::size_t j = i + 1; j < local.size(); ++j, ++p) {
        entries[p] = graph_.entry_of(local[i], local[j]);
        if (entries[p] >= 0) {
          claim(graph_.neighbours[static_cast<std::size_t>(entries[p])].edge, group);
          ++degree[i];
          ++degree[j];
          ++batch[g].edges;
        }
      }
    }
    batch[g].least = degree.empty() ? 0 : *std::min_element(degree.begin(), degree.end());
  });
  over_groups([&](std::size_t g, std::int64_t group) {
    for (std::size_t p = batch[g].pair_begin; p < pair_prefix[g + 1]; ++p) {
      if (entries[p] >= 0 &&
          load(graph_.neighbours[static_cast<std::size_t>(entries[p])].edge) == claim_of(group)) {
        ++batch[g].new_edges;
      }
    }
  });
  // New edges numbered in order of their first group and pair, as add() numbers them.
  std::size_t edges = graph_.edges();
  std::size_t incidences = graph_.edge_incidence.size() / 2;
  for (BatchGroup& group : batch) {
    group.edge_base = edges;
    group.incidence_base = incidences;
    edges += group.new_edges;
    incidences += static_cast<std::size_t>(group.edges);
  }
  graph_.edge_ends.resize(2 * edges);
  if (memberships_) {
    graph_.edge_incidence.resize(2 * incidences);
  }
  over_groups([&](std::size_t g, std::int64_t group) {
    const std::span<const std::int32_t> local = members_of(g);
    std::size_t p = batch[g].pair_begin;
    std::size_t e = batch[g].edge_base;
    for (std::size_t i = 0; i < local.size(); ++i) {
      for (std::size_t j = i + 1; j < local.size(); ++j, ++p) {
        if (entries[p] < 0) {
          continue;
        }
        std::int32_t& edge = graph_.neighbours[static_cast<std::size_t>(entries[p])].edge;
        if (load(edge) == claim_of(group)) {
          std::atomic_ref<std::int32_t>(edge).store(static_cast<std::int32_t>(e),
                                                    std::memory_order_relaxed);
          graph_.edge_ends[2 * e] = std::min(local[i], local[j]);
          graph_.edge_ends[2 * e + 1] = std::max(local[i], local[j]);
          ++e;
        }
      }
    }
  });
  over_groups([&](std::size_t g, std::int64_t group) {
    if (!memberships_) {
      return;
    }
    std::size_t q = batch[g].incidence_base;
    for (std::size_t p = batch[g].pair_begin; p < pair_prefix[g + 1]; ++p) {
      if (entries[p] >= 0) {
        graph_.edge_incidence[2 * q] =
            load(graph_.neighbours[static_cast<std::size_t>(entries[p])].edge);
        graph_.edge_incidence[2 * q + 1] = static_cast<std::int32_t>(group);
        ++q;
      }
    }
  });
  for (const BatchGroup& group : batch) {
    graph_.group_edges.push_back(group.edges);
    graph_.group_least_degree.push_back(group.least);
  }
  // The previous group's pairs are not remembered across a batch.
  for (const std::int32_t a : last_members_) {
    last_position_[static_cast<std::size_t>(a)] = -1;
  }
  last_members_.clear();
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
