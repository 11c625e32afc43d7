// Keeping the groups of a run and building the union of their induced subgraphs.
#include "groups.hpp"

#include <algorithm>
#include <unordered_map>

namespace report {

void add_group(GroupStore& store, std::span<const graph_enum_t> members) {
  ++store.total;
  if (store.limit >= 0 && static_cast<std::int64_t>(store.size()) >= store.limit) {
    return;
  }
  store.members.insert(store.members.end(), members.begin(), members.end());
  store.ends.push_back(store.members.size());
}

void inner_edges(const graph::Graph& G, std::span<const graph_enum_t> members, EdgeScan& scan) {
  scan.pairs.clear();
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

namespace {

// The local number of graph vertex v, given one when it is new.
std::int32_t local_of(GroupGraph& graph, std::unordered_map<graph_enum_t, std::int32_t>& local,
                      graph_enum_t v) {
  const auto [at, added] = local.try_emplace(v, static_cast<std::int32_t>(graph.vertex.size()));
  if (added) {
    graph.vertex.push_back(v);
    graph.vertex_groups.emplace_back();
  }
  return at->second;
}

}  // namespace

GroupGraph build_group_graph(const graph::Graph& G, const GroupStore& store) {
  GroupGraph graph;
  std::unordered_map<graph_enum_t, std::int32_t> local;
  std::unordered_map<std::uint64_t, std::int32_t> edge_of;
  EdgeScan scan(G.num_vertices);
  std::vector<std::int32_t> degree;
  for (std::size_t k = 0; k < store.size(); ++k) {
    const std::span<const graph_enum_t> members = store.group(k);
    const auto group = static_cast<std::int32_t>(k);
    const std::size_t first = graph.group_members.size();
    for (const graph_enum_t v : members) {
      const std::int32_t a = local_of(graph, local, v);
      graph.group_members.push_back(a);
      graph.vertex_groups[static_cast<std::size_t>(a)].push_back(group);
    }
    inner_edges(G, members, scan);
    degree.assign(members.size(), 0);
    for (std::size_t p = 0; p < scan.pairs.size(); p += 2) {
      const auto i = static_cast<std::size_t>(scan.pairs[p]);
      const auto j = static_cast<std::size_t>(scan.pairs[p + 1]);
      ++degree[i];
      ++degree[j];
      std::int32_t a = graph.group_members[first + i];
      std::int32_t b = graph.group_members[first + j];
      if (a > b) {
        std::swap(a, b);
      }
      const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
      const auto [at, added] =
          edge_of.try_emplace(key, static_cast<std::int32_t>(graph.edge_groups.size()));
      if (added) {
        graph.edge_ends.push_back(a);
        graph.edge_ends.push_back(b);
        graph.edge_groups.emplace_back();
      }
      graph.edge_groups[static_cast<std::size_t>(at->second)].push_back(group);
    }
    graph.group_edges.push_back(static_cast<std::int64_t>(scan.pairs.size() / 2));
    graph.group_least_degree.push_back(
        degree.empty() ? 0 : *std::min_element(degree.begin(), degree.end()));
  }
  return graph;
}

}  // namespace report
