// Keeping the groups of a run and building the union of their induced subgraphs.
#include "groups.hpp"

#include <algorithm>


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

GroupGraphBuilder::GroupGraphBuilder(const graph::Graph& G, std::int64_t limit)
    : G_(&G), local_(static_cast<std::size_t>(G.num_vertices), -1) {
  store_.limit = limit;
}

std::int32_t GroupGraphBuilder::local_number(graph_enum_t v) {
  std::int32_t& a = local_[static_cast<std::size_t>(v)];
  if (a >= 0) {
    return a;
  }
  a = static_cast<std::int32_t>(graph_.vertex.size());
  graph_.vertex.push_back(v);
  graph_.vertex_groups.emplace_back();
  // The vertex's list, sorted, without repeats and without the vertex itself.
  const graph::Vertex& vertex = G_->vertex[v];
  const std::size_t begin = graph_.neighbours.size();
  for (graph::graph_size_t e = 0; e < vertex.degree; ++e) {
    if (vertex.edge_list[e].vertex != v) {
      graph_.neighbours.push_back({vertex.edge_list[e].vertex, -1});
    }
  }
  const auto first = graph_.neighbours.begin() + static_cast<std::ptrdiff_t>(begin);
  const auto by_vertex = [](const GroupGraph::Neighbour& x, const GroupGraph::Neighbour& y) {
    return x.vertex < y.vertex;
  };
  const auto same_vertex = [](const GroupGraph::Neighbour& x, const GroupGraph::Neighbour& y) {
    return x.vertex == y.vertex;
  };
  std::sort(first, graph_.neighbours.end(), by_vertex);
  graph_.neighbours.erase(std::unique(first, graph_.neighbours.end(), same_vertex),
                          graph_.neighbours.end());
  graph_.neighbour_begin.push_back(graph_.neighbours.size());
  return a;
}

std::int32_t GroupGraphBuilder::edge_number(std::int32_t a, std::int32_t b) {
  const auto at = [this](std::int32_t x) { return graph_.neighbour_begin[static_cast<std::size_t>(x)]; };
  const std::size_t size_a = at(a + 1) - at(a);
  const std::size_t size_b = at(b + 1) - at(b);
  // Searched in the shorter list, so that the same entry holds the edge's number each time.
  const bool in_a = size_a < size_b || (size_a == size_b && a < b);
  const std::int32_t x = in_a ? a : b;
  const graph_enum_t wanted = graph_.vertex[static_cast<std::size_t>(in_a ? b : a)];
  std::size_t length = in_a ? size_a : size_b;
  if (length == 0) {
    return -1;
  }
  // The last entry not above wanted, by halving without branches (the list is in cache mostly;
  // a mispredicted branch per step would cost more than the step).
  GroupGraph::Neighbour* found = graph_.neighbours.data() + at(x);
  while (length > 1) {
    const std::size_t half = length / 2;
    found = found[half].vertex <= wanted ? found + half : found;
    length -= half;
  }
  if (found->vertex != wanted) {
    return -1;
  }
  if (found->edge < 0) {
    found->edge = static_cast<std::int32_t>(graph_.edges());
    graph_.edge_ends.push_back(std::min(a, b));
    graph_.edge_ends.push_back(std::max(a, b));
  }
  return found->edge;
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
    graph_.vertex_groups[static_cast<std::size_t>(a)].push_back(group);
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
      const std::int32_t e =
          last_i >= 0 && last_j >= 0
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
        graph_.edge_incidence.push_back(e);
        graph_.edge_incidence.push_back(group);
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
