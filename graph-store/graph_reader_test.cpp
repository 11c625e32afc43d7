// Tests of the numbered graph file reader: the lists it builds, the bad-vertex report, the
// choice of side structure, and the refusal of files it cannot read.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/zeroed_array.hpp"
#include "graph-store/graph.hpp"
#include "graph-store/test_graphs.hpp"

namespace {

using graph::graph_enum_t;
using List = std::vector<graph_enum_t>;

// One row of the table below. The length of lists is also the expected vertex count, so an
// isolated vertex still needs its empty entry.
struct ListCase {
  const char* name;
  const char* file;
  std::vector<List> lists;  // every vertex's adjacency list
  const char* reported;     // the warnings of the records skipped
};

// A record "u v" appends v to the list of u and u to the list of v. In the triangle, records 0 2,
// 0 1 and 2 1 leave vertex 0 with {2, 1}, vertex 1 with {0, 2} and vertex 2 with {0, 1}. By the
// same rule a self-loop puts two entries in one list, and a repeated edge is stored again rather
// than merged.
TEST(ReadGraph, BuildsListsInFileOrder) {
  const ListCase cases[] = {
      {"isolated vertices", "3 0\n", {{}, {}, {}}, ""},
      // 0 --- 2      every list holds the neighbours in the order of their records,
      //  \   /       whatever the records' orientation
      //    1
      {"triangle", "3 3\n0 2\n0 1\n2 1\n", {{2, 1}, {0, 2}, {0, 1}}, ""},
      {"repeated edge", "2 2\n0 1\n1 0\n", {{1, 1}, {0, 0}}, ""},
      {"self-loop", "2 1\n1 1\n", {{}, {1, 1}}, ""},
      {"isolated last vertex", "4 2\n0 1\n2 1\n", {{1}, {0, 2}, {1}, {}}, ""},
      {"any white space", "3\t2 0\r\n\n1\v\f 1\t2", {{1}, {0, 2}, {1}}, ""},
      {"signs and leading zeros",
       "10 1\n+007 0008\n",
       {{}, {}, {}, {}, {}, {}, {}, {8}, {7}, {}},
       ""},
      {"nothing after the last record is read", "2 1\n0 1\n9 x junk", {{1}, {0}}, ""},
      {"bad second vertex", "2 1\n0 2\n", {{}, {}}, "Edge 1 has bad vertex 2\n"},
      {"bad first vertex is reported, not the second",
       "3 2\n5 7\n0 1\n",
       {{1}, {0}, {}},
       "Edge 1 has bad vertex 5\n"},
      {"negative vertex", "3 2\n0 1\n1 -4\n", {{1}, {0}, {}}, "Edge 2 has bad vertex -4\n"},
      {"number beyond 32 bits",
       "3 3\n0 99999999999\n-99999999999 2\n1 2\n",
       {{}, {2}, {1}},
       "Edge 1 has bad vertex 99999999999\nEdge 2 has bad vertex -99999999999\n"},
  };
  for (const ListCase& c : cases) {
    std::string reported;
    graph::ReadOptions options;
    options.warnings = [&](std::string_view text) { reported += text; };
    // With a warnings callback set, the reader must leave both standard streams empty. Each
    // capture has to be ended by its GetCaptured call before the next pass, because GoogleTest
    // allows one capture per stream at a time.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const graph::GraphPtr G =
        graph::read_graph(graph_test::write_file("graph.txt", c.file), options);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "graph: " << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "graph: " << c.name;
    EXPECT_EQ(reported, c.reported) << "graph: " << c.name;
    // This has to be an ASSERT, since the loop below indexes c.lists by every vertex of the graph
    // and a larger count would run past its end.
    ASSERT_EQ(G->num_vertices, static_cast<graph_enum_t>(c.lists.size())) << "graph: " << c.name;
    graph::graph_size_t max_degree = 0;
    // Tracks where the next non-empty list must start. For the triangle, with three lists of two
    // entries, the expected offsets into edge_array are 0, 2 and 4. Vertices of degree 0 take no
    // room, and their edge_list pointer is left unchecked.
    const graph::Edge* next_list = G->edge_array;
    for (graph_enum_t u = 0; u < G->num_vertices; ++u) {
      EXPECT_EQ(graph_test::edge_list(*G, u), c.lists[u])
          << "graph: " << c.name << ", vertex " << u;
      EXPECT_EQ(G->active[u], 1) << "graph: " << c.name << ", vertex " << u;
      // The lists are consecutive slices of the edge array.
      if (G->vertex[u].degree > 0) {
        EXPECT_EQ(G->vertex[u].edge_list, next_list) << "graph: " << c.name << ", vertex " << u;
        next_list += G->vertex[u].degree;
      }
      max_degree = std::max(max_degree, G->vertex[u].degree);
    }
    EXPECT_EQ(G->max_degree, max_degree) << "graph: " << c.name;
    EXPECT_EQ(G->num_active_vertices, G->num_vertices) << "graph: " << c.name;
  }
}

// The header promises one edge, but its record names vertex 2 where only 0 and 1 exist. The record
// is skipped and num_edges stays 1, so that field is an upper bound on the edges stored, while
// max_degree follows the lists actually built.
TEST(ReadGraph, KeepsTheHeaderEdgeCountWhenRecordsAreRejected) {
  const graph::GraphPtr G = graph_test::read_text("2 1\n0 2\n");
  EXPECT_EQ(G->num_edges, 1);
  EXPECT_EQ(G->max_degree, 0);
}

TEST(ReadGraph, CutoffsChooseTheSideStructure) {
  // 0 - 1 - 2, three vertices and two edges; both comparisons are inclusive.
  const std::string file = "3 2\n0 1\n1 2\n";
  {
    // Three vertices meet the first cutoff of 3, which wins although the two edges also meet the
    // second, so there is no hash table.
    const graph::GraphPtr G = graph_test::read_text(file, 3, 2);
    EXPECT_EQ(G->hash_table, nullptr);
  }
  {
    // Three vertices exceed 2, so the second cutoff decides, and two edges meet it.
    const graph::GraphPtr G = graph_test::read_text(file, 2, 2);
    EXPECT_NE(G->hash_table, nullptr);
    // The structure exists but holds nothing: the largest degree here is 2, below the minimum of
    // 10 shown in the summary.
    EXPECT_EQ(graph::hash_table_summary(*G),
              "Hash table of size 0 used for 0 vertices, min degree 10, size factor 6\n");
  }
  {
    // Neither cutoff is met, and the adjacency lists must still be complete.
    const graph::GraphPtr G = graph_test::read_text(file, 2, 1);
    EXPECT_EQ(G->hash_table, nullptr);
    EXPECT_EQ(graph_test::edge_list(*G, 1), (List{0, 2}));
  }
}

TEST(ReadGraph, RefusesFilesItCannotRead) {
  // Written empty at first only to learn the path, which the expected messages quote. The loop
  // rewrites the same file name for each case.
  const std::string path = graph_test::write_file("refused.txt", "");
  const std::string name = "Graph file \"" + path + "\"";
  // Longer than a message will quote: the expected text keeps 40 characters and adds "...".
  const std::string long_token(100, 'z');
  // Tokens run to the next white space and are judged whole, so "1x" is refused rather than read
  // as 1. 2147483648 is one above the signed 32-bit maximum. 9223372036854775807 still fits 64
  // bits and fails on memory instead, while one more is out of range.
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"", name + " ends before the vertex count of its header\n"},
      {" \n\t", name + " ends before the vertex count of its header\n"},
      {"3", name + " ends before the edge count of its header\n"},
      {"x 3\n", name + " has a header vertex count that is not a number: \"x\"\n"},
      {"3 2.5\n0 1\n", name + " has a header edge count that is not a number: \"2.5\"\n"},
      {long_token, name + " has a header vertex count that is not a number: \"" +
                       std::string(40, 'z') + "...\"\n"},
      {"-1 3\n", name + " has a negative header vertex count: -1\n"},
      {"3 -2\n", name + " has a negative header edge count: -2\n"},
      {"2147483648 0\n", name + " has a header vertex count out of range: 2147483648\n"},
      {"1 9223372036854775807\n",
       name +
           " is too large: 1 vertices and 9223372036854775807 edges need more than 2^63 bytes "
           "to be read, more than the " +
           std::to_string(common::memory_limit_bytes()) + " bytes this process may use\n"},
      {"3 9223372036854775808\n", name + " has a header edge count out of range: "
                                         "9223372036854775808\n"},
      {"3 2\n0 1\n", name + " ends in edge 2 of 2\n"},
      {"4 3\n0 1\n2 1\n", name + " ends in edge 3 of 3\n"},
      {"3 2\n0 1\n2", name + " ends in edge 2 of 2\n"},
      {"3 2\n0 1\n2 x\n", name + " has edge 2 holding \"x\", which is not a number\n"},
      {"3 1\n0 1x\n", name + " has edge 1 holding \"1x\", which is not a number\n"},
      {"3 1\n0\t--1\n", name + " has edge 1 holding \"--1\", which is not a number\n"},
      {"3 1\n0 99999999999x\n",
       name + " has edge 1 holding \"99999999999x\", which is not a number\n"},
  };
  for (const auto& c : cases) {
    graph_test::write_file("refused.txt", c.file);
    const common::Failure failure =
        graph_test::failure_of([&] { (void)graph::read_graph(path, 10, 10); });
    EXPECT_EQ(failure.message(), c.message) << "file: " << c.file;
    EXPECT_EQ(failure.status(), 1) << "file: " << c.file;
  }
  // A file that can't be opened gets its own wording, ending in the system's error text, instead
  // of the prefix held in name.
  const common::Failure missing =
      graph_test::failure_of([] { (void)graph::read_graph("/nonexistent/graph.txt", 10, 10); });
  EXPECT_EQ(missing.message(),
            "Unable to open file \"/nonexistent/graph.txt\": No such file or directory\n");
  EXPECT_EQ(missing.status(), 1);
}

TEST(ReadGraph, ReadsNumbersAcrossBlockBoundaries) {
  // A file larger than one read block, with numbers of every length, is read the same as it is
  // written: every stored list matches the records.
  const std::string text = graph_test::random_graph_text(200000, 300000, 7);
  // No count is as low as -1, so both cutoffs fail and only the lists are built.
  const graph::GraphPtr G = graph_test::read_text(text, -1, -1);
  // The size must match the vertex count passed to the generator, because the records index this
  // vector unchecked.
  std::vector<List> expected(200000);
  // Skips the header line. The loop then needs exactly one blank within each record and a newline
  // after each, the last included: without it, end would be npos and end + 1 would wrap to 0. For
  // "12 7\n" at offset 0, blank is 2, end is 4 and the next record starts at 5.
  std::size_t at = text.find('\n') + 1;
  while (at < text.size()) {
    const std::size_t blank = text.find(' ', at);
    const std::size_t end = text.find('\n', blank);
    const int u = std::stoi(text.substr(at, blank - at));
    const int v = std::stoi(text.substr(blank + 1, end - blank - 1));
    expected[u].push_back(v);
    expected[v].push_back(u);
    at = end + 1;
  }
  for (graph_enum_t u = 0; u < G->num_vertices; ++u) {
    // ASSERT stops at the first wrong list, which avoids a flood of up to 200000 failures.
    ASSERT_EQ(graph_test::edge_list(*G, u), expected[u]) << "vertex " << u;
  }
}

}  // namespace
