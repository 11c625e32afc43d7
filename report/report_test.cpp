// Tests of the report library: the escaping of names for JSON in a page and for XML, the union
// of the groups' induced subgraphs, the edge lines, GraphML and Cytoscape JSON on a small graph,
// the page's bound on what it holds, and the phases its threads run in.
#include <atomic>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/exports.hpp"
#include "report/groups.hpp"
#include "report/html_report.hpp"
#include "report/phases.hpp"
#include "testing/test_support.hpp"

namespace {

using report::graph_enum_t;
using test_support::read_file;
using test_support::temp_path;

TEST(ReportEscaping, NamesAreSafeInAPageScriptAndInXml) {
  struct Case {
    std::string name, json, xml;
  };
  // Literals are split after \x9f because a hex escape takes in every hex digit that follows, and
  // the "e" would be read as one. The last case holds a byte that is not valid UTF-8, written as
  // the character of that number, and a control character, which XML 1.0 cannot hold even as a
  // reference, so it comes out as the visible text \x01.
  const std::vector<Case> cases = {
      {"plain", "plain", "plain"},
      {"a\"b'c", R"(a\"b'c)", "a&quot;b&apos;c"},
      {"</script><!--&", R"(\u003c/script\u003e\u003c!--\u0026)", "&lt;/script&gt;&lt;!--&amp;"},
      {"back\\slash", "back\\\\slash", "back\\slash"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e\xe2\x80\xa8",
       "Gr\xc3\xbc\xc3\x9f"
       "e\\u2028",
       "Gr\xc3\xbc\xc3\x9f"
       "e\xe2\x80\xa8"},
      {"bad\xff\x01", "bad\\u00ff\\u0001", "bad&#xff;\\x01"},
  };
  for (const Case& c : cases) {
    // Both functions append to their argument, so each case starts from empty strings.
    std::string json;
    std::string xml;
    report::append_json_string(c.name, json);
    report::append_xml_text(c.name, xml);
    EXPECT_EQ(json, c.json) << "name: " << c.name;
    EXPECT_EQ(xml, c.xml) << "name: " << c.name;
  }
}

// 0 - 1 - 2 - 3, 0 - 2, 1 - 3 listed twice, a self-loop at 4, 4 - 5:
//
//   0 --- 1        4 (loop) --- 5
//   |  \  | \.
//   |   \ |  \.
//   +---- 2 -- 3
graph::GraphPtr small_graph() {
  // Consecutive pairs are the ends of one edge. The repeated edge is given once in each direction,
  // 1, 3 and 3, 1.
  const std::vector<graph_enum_t> ends = {0, 1, 1, 2, 2, 3, 0, 2, 1, 3, 3, 1, 4, 4, 4, 5};
  return graph::build_graph(6, ends, std::numeric_limits<std::int64_t>::max(), 0);
}

// Appends one letter per vertex, 0 as "a" up to 5 as "f", so expected output can be read against
// the drawing above.
report::NameWriter letters() {
  return [](graph_enum_t v, std::string& text) { text += static_cast<char>('a' + v); };
}

TEST(GroupGraph, HoldsEachEdgeOnceWithTheGroupsItLiesIn) {
  const graph::GraphPtr G = small_graph();
  report::GroupStore store;
  report::add_group(store, std::vector<graph_enum_t>{2, 0, 1});
  report::add_group(store, std::vector<graph_enum_t>{1, 2, 3});
  report::add_group(store, std::vector<graph_enum_t>{4, 5});
  report::add_group(store, std::vector<graph_enum_t>{4});
  const report::GroupGraph graph = report::build_group_graph(*G, store);
  // Local numbers follow the first appearance of a vertex across the groups: 2, 0, 1 from the
  // first, then 3, 4 and 5. Vertices met again get no second entry.
  EXPECT_EQ(graph.vertex, (std::vector<graph_enum_t>{2, 0, 1, 3, 4, 5}));
  // The second group counts 1 - 3 once although it was listed twice, and the group of vertex 4
  // alone has no edge: its self-loop is not counted.
  EXPECT_EQ(graph.group_edges, (std::vector<std::int64_t>{3, 3, 1, 0}));
  EXPECT_EQ(graph.group_least_degree, (std::vector<std::int32_t>{2, 2, 1, 0}));
  // Stops the test on a wrong count, since the loop below reads two entries of edge_ends for each
  // edge.
  ASSERT_EQ(graph.edges(), 6U);  // 0-1, 0-2, 1-2, 1-3, 2-3, 4-5
  const report::EdgeGroups groups = report::edge_groups(graph);
  std::vector<std::int32_t> shared;
  for (std::size_t e = 0; e < graph.edges(); ++e) {
    if (groups.of(e).size() == 2) {
      shared.push_back(graph.edge_ends[2 * e]);
      shared.push_back(graph.edge_ends[2 * e + 1]);
    }
  }
  EXPECT_EQ(shared, (std::vector<std::int32_t>{0, 2}));  // vertices 2 and 1, locally
  // Group indexes count from 0 here; vertex 4 also has local number 4, and lies in the last two
  // groups.
  EXPECT_EQ(graph.vertex_groups[4], (std::vector<std::int32_t>{2, 3}));
}

TEST(GroupStore, KeepsTheFirstGroupsUpToItsLimitAndCountsThemAll) {
  report::GroupStore store;
  // Set before the first group is added: groups past the limit raise total but are not kept.
  store.limit = 2;
  for (graph_enum_t v = 0; v < 5; ++v) {
    report::add_group(store, std::vector<graph_enum_t>{v, v});
  }
  EXPECT_EQ(store.total, 5);
  ASSERT_EQ(store.size(), 2U);
  // The second group kept is the one made for v = 1, so the first ones stay and later ones do not
  // replace them.
  EXPECT_EQ(store.group(1)[0], 1);
}

TEST(Exports, EdgeLinesGraphmlAndCytoscapeJson) {
  const graph::GraphPtr G = small_graph();
  report::GroupStore store;
  report::add_group(store, std::vector<graph_enum_t>{3, 1, 2});
  report::add_group(store, std::vector<graph_enum_t>{5, 4});
  // Indexed by vertex of G, not by local number: b, d and f are the queries.
  const std::vector<std::uint8_t> is_query = {0, 1, 0, 1, 0, 1};
  const report::GroupGraph graph = report::build_group_graph(*G, store);
  const std::string edges = temp_path("edges.tsv");
  const std::string graphml = temp_path("groups.graphml");
  const std::string json = temp_path("groups.json");
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(edges));
    report::write_edge_header(out);
    report::EdgeScan scan(G->num_vertices);
    std::string buffer;
    for (std::size_t k = 0; k < store.size(); ++k) {
      // Groups are numbered from 1 in the output, from 0 in the store. The same scan and buffer
      // serve each group in turn.
      report::write_group_edges(out, *G, static_cast<std::int64_t>(k + 1), store.group(k),
                                letters(), scan, buffer);
    }
    out.close();
    ASSERT_TRUE(out.open(graphml));
    report::write_graphml(out, graph, letters(), is_query);
    out.close();
    ASSERT_TRUE(out.open(json));
    report::write_cytoscape_json(out, graph, letters(), is_query);
    out.close();
  }
  // Ends come in the order of the group's members, not by vertex number: group 3, 1, 2 gives d b,
  // d c, b c. The self-loop at e gives no line.
  EXPECT_EQ(read_file(edges), "group\tu\tv\n1\td\tb\n1\td\tc\n1\tb\tc\n2\tf\te\n");
  const std::string xml = read_file(graphml);
  EXPECT_NE(xml.find("<node id=\"d\"><data key=\"name\">d</data><data key=\"query\">true</data>"
                     "<data key=\"vgroups\">1</data></node>"),
            std::string::npos);
  EXPECT_NE(xml.find("<edge source=\"f\" target=\"e\"><data key=\"egroups\">2</data></edge>"),
            std::string::npos);
  const std::string cytoscape = read_file(json);
  EXPECT_NE(cytoscape.find("{\"data\":{\"id\":\"e\",\"name\":\"e\",\"value\":\"e\",\"query\":false,"
                           "\"groups\":[2]}}"),
            std::string::npos);
}

TEST(HtmlReport, SaysHowManyGroupsItHoldsAndInlinesItsScripts) {
  const graph::GraphPtr G = small_graph();
  report::GroupStore store;
  store.limit = 1;
  report::add_group(store, std::vector<graph_enum_t>{3, 1, 2});
  report::add_group(store, std::vector<graph_enum_t>{5, 4});
  const std::vector<std::uint8_t> is_query = {0, 1, 0, 1, 0, 1};
  report::ReportInput input;
  // The input holds a pointer or a view to the graph, the store and is_query, so these must live
  // until write_report returns. Its graph field stays null, which leaves the union graph to be
  // built there.
  input.G = G.get();
  input.groups = &store;
  // Vertex 3 belongs to the kept group, so its hostile name does reach the page's data.
  input.names = [](graph_enum_t v, std::string& text) {
    text += v == 3 ? "</script>" : std::string(1, static_cast<char>('a' + v));
  };
  input.is_query = is_query;
  input.facts = {{"gamma", "0.9"}};
  input.size_cap_mu = 2.0 / 3;  // 2 query members allow 3
  const std::string path = temp_path("report.html");
  common::OutputFile out;
  ASSERT_TRUE(out.open(path));
  report::write_report(out, input);
  out.close();
  const std::string page = read_file(path);
  EXPECT_NE(page.find("\"total\":2,\"shown\":1,\"limit\":1"), std::string::npos);
  // The kept group has queries 1 and 3 and three members: floor(2 / (2/3)) = 3 is reached, so it
  // counts.
  EXPECT_NE(page.find("\"cap\":{\"mu\":\"0.666667\",\"count\":1}"), std::string::npos);
  // The name "</script>" is escaped: the only closing tags are those of the four elements.
  std::size_t closings = 0;
  for (std::size_t at = page.find("</script"); at != std::string::npos;
       at = page.find("</script", at + 1)) {
    ++closings;
  }
  EXPECT_EQ(closings, 3U);
  EXPECT_NE(page.find("The Cytoscape Consortium"), std::string::npos);
}

// Every part of every phase is done once, by whichever threads come, and between(p) sees all of
// phase p done and none of p + 1 begun; a part that throws is raised once the phase it was in
// has ended, and no later phase runs.
TEST(RunPhases, EachPartOnceEachPhaseAfterTheLastAndAFailureEndsThem) {
  constexpr std::size_t parts = 200;
  // With 1 the calling thread does all the work itself; 3 and 8 let several threads compete for
  // the parts.
  for (const int threads : {1, 3, 8}) {
    std::vector<std::atomic<int>> done(3 * parts);
    // One counter per phase: take_parts leaves its counter at or past parts, so a shared one would
    // give the later phases no work.
    std::atomic<std::size_t> next[3] = {0, 0, 0};
    std::vector<int> seen_between;
    const auto phase = [&](int p) {
      report::take_parts(next[p], parts, [&](std::size_t part) {
        ++done[static_cast<std::size_t>(p) * parts + part];
      });
    };
    const auto between = [&](int p) {
      bool right = true;
      for (std::size_t i = 0; i < done.size(); ++i) {
        // After phase 0, entries 0 to 199 must be 1 and 200 to 599 still 0; after phase 1, the
        // first 400 must be 1.
        right = right && done[i].load() == (i / parts <= static_cast<std::size_t>(p) ? 1 : 0);
      }
      // Needs no lock: between runs on one thread at a time, while no thread is inside a phase. A
      // wrong state is recorded as -1 and fails the comparison below.
      seen_between.push_back(right ? p : -1);
    };
    report::run_phases(threads, 3, phase, between);
    for (std::size_t i = 0; i < done.size(); ++i) {
      EXPECT_EQ(done[i].load(), 1) << "threads " << threads << ", part " << i;
    }
    // Three phases have two gaps, so between is not called after the last one.
    EXPECT_EQ(seen_between, (std::vector<int>{0, 1})) << "threads " << threads;

    std::atomic<int> later{0};
    std::atomic<std::size_t> counter{0};
    const auto failing = [&](int p) {
      if (p > 0) {
        ++later;
        return;
      }
      report::take_parts(counter, parts, [](std::size_t part) {
        // The throw ends take_parts on that thread only; others go on taking parts. With one
        // thread, parts 18 to 199 are left untaken.
        if (part == 17) {
          throw std::runtime_error("a piece of work that fails");
        }
      });
    };
    // The exception may be raised on a started thread; run_phases keeps it and throws it again on
    // the calling thread, where it can be caught.
    EXPECT_THROW(report::run_phases(threads, 2, failing, [](int) {}), std::runtime_error)
        << "threads " << threads;
    // A failure in phase 0 moves the current phase straight to the end, so phase 1 is entered by
    // no thread.
    EXPECT_EQ(later.load(), 0) << "threads " << threads;
  }
}

}  // namespace
