// Keeping the groups of a run and building the union of their induced subgraphs.
#include "groups.hpp"

#include <algorithm>

#include "mix_bits.hpp"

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
    : G_(&G), local_(static_cast<std::size_t>(G.num_vertices), -1), scan_(G.num_vertices) {
  store_.limit = limit;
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
    std::int32_t& a = local_[static_cast<std::size_t>(v)];
    if (a < 0) {
      a = static_cast<std::int32_t>(graph_.vertex.size());
      graph_.vertex.push_back(v);
      graph_.vertex_groups.emplace_back();
    }
    graph_.group_members.push_back(a);
    graph_.vertex_groups[static_cast<std::size_t>(a)].push_back(group);
  }
  inner_edges(*G_, members, scan_);
  degree_.assign(members.size(), 0);
  for (std::size_t p = 0; p < scan_.pairs.size(); p += 2) {
    const auto i = static_cast<std::size_t>(scan_.pairs[p]);
    const auto j = static_cast<std::size_t>(scan_.pairs[p + 1]);
    ++degree_[i];
    ++degree_[j];
    const std::int32_t a =
        std::min(graph_.group_members[first + i], graph_.group_members[first + j]);
    const std::int32_t b =
        std::max(graph_.group_members[first + i], graph_.group_members[first + j]);
    graph_.edge_incidence.push_back(edge_number(a, b));
    graph_.edge_incidence.push_back(group);
  }
  graph_.group_edges.push_back(static_cast<std::int64_t>(scan_.pairs.size() / 2));
  graph_.group_least_degree.push_back(
      degree_.empty() ? 0 : *std::min_element(degree_.begin(), degree_.end()));
}

std::int32_t GroupGraphBuilder::edge_number(std::int32_t a, std::int32_t b) {
  // Kept at most half full: doubled and refilled from the edge list when it would pass that.
  if (2 * (graph_.edges() + 1) > edge_keys_.size()) {
    const std::size_t size = std::max<std::size_t>(1024, 2 * edge_keys_.size());
    edge_keys_.assign(size, 0);
    edge_numbers_.assign(size, -1);
    for (std::size_t e = 0; e < graph_.edges(); ++e) {
      const auto x = static_cast<std::uint64_t>(graph_.edge_ends[2 * e]);
      const auto y = static_cast<std::uint64_t>(graph_.edge_ends[2 * e + 1]);
      std::size_t slot = common::mix_bits((x << 32) | y) & (size - 1);
      while (edge_numbers_[slot] >= 0) {
        slot = (slot + 1) & (size - 1);
      }
      edge_keys_[slot] = (x << 32) | y;
      edge_numbers_[slot] = static_cast<std::int32_t>(e);
    }
  }
  const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
  const std::size_t mask = edge_keys_.size() - 1;
  std::size_t slot = common::mix_bits(key) & mask;
  while (edge_numbers_[slot] >= 0) {
    if (edge_keys_[slot] == key) {
      return edge_numbers_[slot];
    }
    slot = (slot + 1) & mask;
  }
  edge_keys_[slot] = key;
  edge_numbers_[slot] = static_cast<std::int32_t>(graph_.edges());
  graph_.edge_ends.push_back(a);
  graph_.edge_ends.push_back(b);
  return edge_numbers_[slot];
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
