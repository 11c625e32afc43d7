// The union graph built on its own thread (and finished on the run's threads), or side by side on
// several threads, is the one built in place, for every limit, and a builder dropped before its
// end stops cleanly.
#include "report/background_graph.hpp"

#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "report/groups.hpp"

namespace {

using report::graph_enum_t;

TEST(BackgroundGroupGraph, BuildsWhatTheBuilderBuildsInPlace) {
  // A random graph of 300 vertices with three hubs adjacent to everything, and random groups:
  // both ways of finding a group's edges (scanning lists, looking pairs up) are taken.
  std::mt19937 random(7);
  std::vector<graph_enum_t> ends;
  for (graph_enum_t v = 0; v < 300; ++v) {
    for (graph_enum_t hub = 0; hub < 3; ++hub) {
      ends.insert(ends.end(), {hub, v});
    }
    for (int e = 0; e < 6; ++e) {
      ends.insert(ends.end(), {v, static_cast<graph_enum_t>(random() % 300)});
    }
  }
  const graph::GraphPtr G =
      graph::build_graph(300, ends, std::numeric_limits<std::int64_t>::max(), 0);
  std::vector<std::vector<graph_enum_t>> groups;
  for (int k = 0; k < 500; ++k) {
    if (k % 2 == 1) {
      // The previous group with its first member dropped and a new one in the middle, so that
      // pairs of members of consecutive groups are met again in another order.
      std::vector<graph_enum_t> group(groups.back().begin() + 1, groups.back().end());
      const auto v = static_cast<graph_enum_t>(random() % 300);
      if (std::find(group.begin(), group.end(), v) == group.end()) {
        group.insert(group.begin() + static_cast<std::ptrdiff_t>(group.size() / 2), v);
      }
      groups.push_back(group);
      continue;
    }
    std::vector<graph_enum_t> group;
    const std::size_t size = 1 + random() % 12;
    while (group.size() < size) {
      const auto v = static_cast<graph_enum_t>(random() % 300);
      if (std::find(group.begin(), group.end(), v) == group.end()) {
        group.push_back(v);
      }
    }
    groups.push_back(group);
  }
  // The thread stopped where it is and the rest built on 1 or 4 threads at the end, or every
  // group built side by side at once: the same graph.
  for (const std::int64_t limit : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{137}}) {
    report::GroupGraphBuilder in_place(*G, limit);
    for (const auto& group : groups) {
      in_place.add(group);
    }
    for (const int threads : {1, 4}) {
      const std::string label =
          "limit " + std::to_string(limit) + ", threads " + std::to_string(threads);
      report::BackgroundGroupGraph background(*G, limit);
      for (const auto& group : groups) {
        background.add(group);
      }
      report::GroupGraphBuilder side_by_side(*G, limit);
      std::vector<std::span<const graph_enum_t>> spans(groups.begin(), groups.end());
      side_by_side.add_parallel(spans, threads);
      const report::GroupGraphBuilder& finished = background.finish(threads);
      for (const report::GroupGraphBuilder* built : {&finished, &std::as_const(side_by_side)}) {
        EXPECT_EQ(built->store().total, 500) << label;
        EXPECT_EQ(built->store().members, in_place.store().members) << label;
        EXPECT_EQ(built->graph().vertex, in_place.graph().vertex) << label;
        EXPECT_EQ(built->graph().edge_ends, in_place.graph().edge_ends) << label;
        EXPECT_EQ(built->graph().group_edges, in_place.graph().group_edges) << label;
        EXPECT_EQ(built->graph().group_least_degree, in_place.graph().group_least_degree) << label;
      }
      // The page's builder keeps no memberships; the other keeps them as add() does.
      EXPECT_TRUE(finished.graph().vertex_groups.empty()) << label;
      EXPECT_TRUE(finished.graph().edge_incidence.empty()) << label;
      EXPECT_EQ(side_by_side.graph().vertex_groups, in_place.graph().vertex_groups) << label;
      EXPECT_EQ(side_by_side.graph().edge_incidence, in_place.graph().edge_incidence) << label;
    }
  }
  // Each group's edge count against pairs tested one by one.
  report::GroupGraphBuilder builder(*G, -1);
  for (const auto& group : groups) {
    builder.add(group);
  }
  for (std::size_t k = 0; k < groups.size(); ++k) {
    std::int64_t edges = 0;
    for (std::size_t i = 0; i < groups[k].size(); ++i) {
      for (std::size_t j = i + 1; j < groups[k].size(); ++j) {
        edges += graph::list_connected(*G, groups[k][i], groups[k][j]);
      }
    }
    EXPECT_EQ(builder.graph().group_edges[k], edges) << "group " << k;
  }
}

TEST(BackgroundGroupGraph, AGroupOfMillionsOfPairsIsBuiltAsInPlace) {
  // 3,000 vertices on a ring with chords; one group of all of them (4.5 million pairs, beyond
  // what the side-by-side build keeps at once) between two small ones.
  std::vector<graph_enum_t> ends;
  for (graph_enum_t v = 0; v < 3000; ++v) {
    ends.insert(ends.end(), {v, (v + 1) % 3000, v, (v * 7 + 3) % 3000});
  }
  const graph::GraphPtr G =
      graph::build_graph(3000, ends, std::numeric_limits<std::int64_t>::max(), 0);
  std::vector<graph_enum_t> all(3000);
  for (graph_enum_t v = 0; v < 3000; ++v) {
    all[static_cast<std::size_t>(v)] = 2999 - v;
  }
  const std::vector<std::vector<graph_enum_t>> groups = {{5, 6, 7, 40}, all, {6, 7, 8, 3000 - 1}};
  report::GroupGraphBuilder in_place(*G, -1);
  for (const auto& group : groups) {
    in_place.add(group);
  }
  report::GroupGraphBuilder side_by_side(*G, -1);
  const std::vector<std::span<const graph_enum_t>> spans(groups.begin(), groups.end());
  side_by_side.add_parallel(spans, 3);
  EXPECT_EQ(side_by_side.graph().edge_ends, in_place.graph().edge_ends);
  EXPECT_EQ(side_by_side.graph().edge_incidence, in_place.graph().edge_incidence);
  EXPECT_EQ(side_by_side.graph().group_edges, in_place.graph().group_edges);
  EXPECT_EQ(side_by_side.graph().group_least_degree, in_place.graph().group_least_degree);
}

TEST(BackgroundGroupGraph, StopsWhenDroppedBeforeItsEnd) {
  const std::vector<graph_enum_t> ends = {0, 1, 1, 2, 2, 0};
  const graph::GraphPtr G =
      graph::build_graph(3, ends, std::numeric_limits<std::int64_t>::max(), 0);
  for (int round = 0; round < 20; ++round) {
    report::BackgroundGroupGraph background(*G, -1);
    for (int k = 0; k < 1000; ++k) {
      background.add(std::vector<graph_enum_t>{0, 1, 2});
    }
  }
}

}  // namespace
