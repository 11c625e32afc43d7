// Uses the three installed libraries together: a small graph held by dorvane, the common
// neighbours of two vertices computed with velmo's sets, and a label hashed with lookup3.
// Exits with 0 when every answer is the expected one.
#include <cstdio>
#include <cstring>

#include <korvex/dorvane.hpp>
#include <korvex/lookup3.hpp>
#include <korvex/velmo.hpp>

int main() {
  // The square 0-2-1-3-0 with the pendant edge 1-4.
  const unsigned edges[][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}, {1, 4}};
  dorvane::Graph* lists = dorvane::make_graph(5);
  for (const auto& edge : edges) {
    dorvane::add_edge(lists, edge[0], edge[1]);
    dorvane::add_edge(lists, edge[1], edge[0]);
  }
  const bool degrees_ok = lists->_vertex[1]->_degree == 3 && lists->_vertex[4]->_degree == 1;

  // The same graph as velmo's neighbourhood sets: arcs grouped by their first vertex, each
  // group increasing.
  velmo::PGraph* sets = velmo::newGraph(5, 5);
  for (unsigned u = 0; u < 5; ++u) {
    unsigned neighbours[5];
    unsigned count = 0;
    for (dorvane::Edge* e = lists->_vertex[u]->_edge_list; e != nullptr; e = e->_next) {
      unsigned i = count++;
      for (; i > 0 && neighbours[i - 1] > e->_vertex; --i) neighbours[i] = neighbours[i - 1];
      neighbours[i] = e->_vertex;
    }
    for (unsigned i = 0; i < count; ++i)
      velmo::addEdge(static_cast<int>(u), static_cast<int>(neighbours[i]), sets);
  }
  velmo::init();
  velmo::PVertexSet common = velmo::setCopy(sets->neighborhood[0]);
  velmo::setIntersection(common, sets->neighborhood[1]);
  std::printf("common neighbours of 0 and 1: ");
  velmo::printvs(common);
  const bool common_ok = velmo::containsVertex(velmo::PVertex{2, nullptr}, common) != 0 &&
                         velmo::containsVertex(velmo::PVertex{3, nullptr}, common) != 0 &&
                         velmo::containsVertex(velmo::PVertex{4, nullptr}, common) == 0;
  velmo::cleanup();
  velmo::freeGraph(sets);
  dorvane::free_graph(lists);

  const char* key = "Four score and seven years ago";
  const std::uint32_t hash = lookup3::hashlittle(key, std::strlen(key), 0);
  std::printf("hashlittle: %08x\n", hash);
  const bool hash_ok = hash == 0x17770551U;

  return degrees_ok && common_ok && hash_ok ? 0 : 1;
}
