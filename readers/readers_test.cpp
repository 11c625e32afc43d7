// Tests of the graph input readers: every format from a table of small files (what the graph
// holds, by name), format detection, compressed files and standard input, header lines,
// malformed files, and queries by name.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure.hpp"
#include "input_graph.hpp"
#include "test_support.hpp"

namespace {

using readers::InputFormat;
using readers::InputGraph;

// The graph as a set of edges between names ("a-b" with a < b), so that a test states what the
// graph is without depending on the numbering.
std::set<std::string> named_edges(const InputGraph& input) {
  std::set<std::string> edges;
  const graph::Graph& G = *input.G;
  for (graph::graph_enum_t u = 0; u < G.num_vertices; ++u) {
    for (graph::graph_enum_t i = 0; i < G.vertex[u].degree; ++i) {
      const graph::graph_enum_t v = G.vertex[u].edge_list[i].vertex;
      std::string a = input.named ? std::string(input.names.name(u)) : std::to_string(u);
      std::string b = input.named ? std::string(input.names.name(v)) : std::to_string(v);
      if (a > b) {
        std::swap(a, b);
      }
      edges.insert(a.append("-").append(b));
    }
  }
  return edges;
}

std::vector<std::string> names_in_order(const InputGraph& input) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(input.names.size()));
  for (graph::graph_enum_t v = 0; v < input.names.size(); ++v) {
    names.emplace_back(input.names.name(v));
  }
  return names;
}

void write_gzip(const std::string& path, const std::string& content) {
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(gzwrite(file, content.data(), static_cast<unsigned>(content.size())),
            static_cast<int>(content.size()));
  ASSERT_EQ(gzclose(file), Z_OK);
}

struct FormatCase {
  const char* name;
  std::string content;
  std::vector<std::string> names;  // by vertex number
  std::set<std::string> edges;
  std::string header;           // the header line the reader skipped
  std::int64_t repeated_edges;  // left out as repeats
  std::int64_t comment_lines;
};

TEST(ReadInput, EveryFormatGivesTheGraphItDescribes) {
  const FormatCase cases[] = {
      {"tab-separated with a header, names of genes",
       "gene_a\tgene_b\nYAL001C\tYBR123W\nYBR123W\tYDL140C\nYDL140C\tYAL001C\n",
       {"YAL001C", "YBR123W", "YDL140C"},
       {"YAL001C-YBR123W", "YBR123W-YDL140C", "YAL001C-YDL140C"},
       "gene_a\tgene_b",
       0,
       0},
      // SNAP: comment lines, tabs, ids not contiguous, every edge listed in both directions.
      {"SNAP with comments and reversed duplicates",
       "# Directed graph: ca-test.txt\n# FromNodeId\tToNodeId\n30\t7\n7\t30\n30\t1000\n1000\t30\n",
       {"30", "7", "1000"},
       {"30-7", "1000-30"},
       "",
       2,
       2},
      {"three columns, weights ignored, % comments, CR LF",
       "% weighted\r\nx y 0.5\r\ny z 2\r\nz x 1e-3\r\n",
       {"x", "y", "z"},
       {"x-y", "y-z", "x-z"},
       "",
       0,
       1},
      {"three columns with a header that names the weight",
       "protein1 protein2 combined_score\nA B 900\nB C 150\n",
       {"A", "B", "C"},
       {"A-B", "B-C"},
       "protein1 protein2 combined_score",
       0,
       0},
      {"names with non-ASCII bytes, blanks of any width",
       "\xc3\xa9t\xc3\xa9   hiver\nhiver  \xe5\x86\xac\n",
       {"\xc3\xa9t\xc3\xa9", "hiver", "\xe5\x86\xac"},
       {"hiver-\xc3\xa9t\xc3\xa9", "hiver-\xe5\x86\xac"},
       "",
       0,
       0},
      {"self-loop left out, vertex kept", "a a\na b\n", {"a", "b"}, {"a-b"}, "", 0, 0},
      {"a first line whose names recur is an edge", "a b\nb c\n", {"a", "b", "c"},
       {"a-b", "b-c"}, "", 0, 0},
  };
  for (const FormatCase& c : cases) {
    const std::string path = test_support::write_file("graph", c.content);
    const InputGraph input = readers::read_input(path, {});
    EXPECT_TRUE(input.named) << c.name;
    EXPECT_EQ(input.report.format, InputFormat::edge_list) << c.name;
    EXPECT_EQ(names_in_order(input), c.names) << c.name;
    EXPECT_EQ(named_edges(input), c.edges) << c.name;
    EXPECT_EQ(input.report.header, c.header) << c.name;
    EXPECT_EQ(input.report.repeated_edges, c.repeated_edges) << c.name;
    EXPECT_EQ(input.report.comment_lines, c.comment_lines) << c.name;
  }
}

TEST(ReadInput, NumberedGraphFileIsReadAsTheClassicReaderReadsIt) {
  // 0 --- 1    3 (isolated)
  //  \   /
  //    2
  const std::string content = "4 3\n0 1\n1 2\n2 0\n";
  const std::string plain = test_support::write_file("graph.txt", content);
  const std::string compressed = test_support::temp_path("graph.txt.gz");
  write_gzip(compressed, content);
  for (const std::string& path : {plain, compressed}) {
    const InputGraph input = readers::read_input(path, {});
    EXPECT_FALSE(input.named) << path;
    EXPECT_EQ(input.report.format, InputFormat::numbered) << path;
    EXPECT_EQ(input.G->num_vertices, 4) << path;
    EXPECT_EQ(named_edges(input), (std::set<std::string>{"0-1", "1-2", "0-2"})) << path;
  }
}

TEST(ReadInput, CompressedEdgeListAndStandardInput) {
  const std::string content = "# c\nu\tv\nv\tw\n";
  const std::string compressed = test_support::temp_path("edges.gz");
  write_gzip(compressed, content);
  const InputGraph from_gzip = readers::read_input(compressed, {});
  EXPECT_TRUE(from_gzip.report.compressed);
  EXPECT_EQ(named_edges(from_gzip), (std::set<std::string>{"u-v", "v-w"}));

  // Standard input: the compressed file itself, then a plain one, on file descriptor 0.
  const int saved = ::dup(STDIN_FILENO);
  for (const std::string& path : {compressed, test_support::write_file("edges", content)}) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
    ::close(fd);
    const InputGraph input = readers::read_input("-", {});
    EXPECT_EQ(input.source, "standard input");
    EXPECT_EQ(named_edges(input), (std::set<std::string>{"u-v", "v-w"})) << path;
  }
  // A numbered graph file on standard input (through a pipe, which cannot be reopened by path).
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const std::string numbered = "3 2\n0 1\n1 2\n";
  ASSERT_EQ(::write(pipe_ends[1], numbered.data(), numbered.size()),
            static_cast<ssize_t>(numbered.size()));
  ::close(pipe_ends[1]);
  ASSERT_EQ(::dup2(pipe_ends[0], STDIN_FILENO), STDIN_FILENO);
  ::close(pipe_ends[0]);
  const InputGraph piped = readers::read_input("-", {});
  EXPECT_EQ(piped.report.format, InputFormat::numbered);
  EXPECT_EQ(named_edges(piped), (std::set<std::string>{"0-1", "1-2"}));
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
}

TEST(ReadInput, FormatAndHeaderCanBeForced) {
  // "3 1 / 0 1" reads as a numbered file; forced, as an edge list of the ids 3, 1 and 0.
  const std::string path = test_support::write_file("graph", "3 1\n0 1\n");
  EXPECT_FALSE(readers::read_input(path, {}).named);
  readers::ReadOptions as_edges;
  as_edges.format = InputFormat::edge_list;
  EXPECT_EQ(named_edges(readers::read_input(path, as_edges)),
            (std::set<std::string>{"1-3", "0-1"}));
  as_edges.header = readers::HeaderRule::present;
  EXPECT_EQ(named_edges(readers::read_input(path, as_edges)), (std::set<std::string>{"0-1"}));
  // An isolated first edge is a header under the automatic rule, an edge when told so.
  const std::string isolated = test_support::write_file("isolated", "p q\nr s\ns t\n");
  EXPECT_EQ(readers::read_input(isolated, {}).report.header, "p q");
  readers::ReadOptions no_header;
  no_header.header = readers::HeaderRule::absent;
  EXPECT_EQ(named_edges(readers::read_input(isolated, no_header)),
            (std::set<std::string>{"p-q", "r-s", "s-t"}));
}

TEST(ReadInput, DetectFormat) {
  struct Case {
    const char* head;
    bool whole;
    InputFormat format;
  };
  const Case cases[] = {
      {"4 2\n0 1\n2 3\n", true, InputFormat::numbered},
      {"4 2\n0 1\n", true, InputFormat::edge_list},  // fewer records than the header says
      {"4 9\n0 1\n2 3\n5 6\n7 8", false, InputFormat::edge_list},  // 5 is no vertex of 4
      {"4 9\n0 1\n2 3\n1 2\n3", false, InputFormat::numbered},     // the cut last line is unjudged
      {"0 1\n0 2\n", true, InputFormat::edge_list},
      {"# numbered?\n3 1\n0 1\n", true, InputFormat::edge_list},
      {"a b\n", true, InputFormat::edge_list},
      {"4 2 1\n0 1\n2 3\n", true, InputFormat::edge_list},
      {"", true, InputFormat::edge_list},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readers::detect_format(c.head, c.whole), c.format) << c.head;
  }
}

TEST(ReadInput, MalformedInputIsRefusedWithItsLine) {
  struct Case {
    const char* content;
    std::string message;  // after the path
  };
  const Case cases[] = {
      {"a b\nc\n", "Line 2 of edge list \"PATH\" holds 1 columns: an edge is two vertex names "
                   "and an optional weight\n"},
      {"a b 1\nb c 1 2\n", "Line 2 of edge list \"PATH\" holds 4 columns: an edge is two vertex "
                           "names and an optional weight\n"},
      {"a b 1\nb c heavy\n",
       "Line 2 of edge list \"PATH\" has the weight \"heavy\", which is not a number\n"},
      {"a b 1\nb c \x1b[2J\n",
       "Line 2 of edge list \"PATH\" has the weight \"\\x1b[2J\", which is not a number\n"},
  };
  for (const Case& c : cases) {
    const std::string path = test_support::write_file("bad", c.content);
    std::string expected = c.message;
    expected.replace(expected.find("PATH"), 4, path);
    try {
      (void)readers::read_input(path, {});
      ADD_FAILURE() << "accepted: " << c.content;
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.message(), expected) << c.content;
      EXPECT_EQ(f.status(), 1);
    }
  }
  const std::string missing = test_support::temp_path("missing");
  EXPECT_THROW((void)readers::read_input(missing, {}), common::Failure);
  EXPECT_THROW((void)readers::read_input(testing::TempDir(), {}), common::Failure);
}

TEST(Queries, ByNameByNumberAndFromFiles) {
  const InputGraph named = readers::read_input(
      test_support::write_file("g", "RPB2 RPB3\nRPB3 RPO21\nRPO21 RPB2\nSRB4 MED6\n"), {});
  EXPECT_EQ(readers::resolve_query(named, "RPO21", "--query"), 2);
  try {
    (void)readers::resolve_query(named, "rpb2", "--query");
    ADD_FAILURE() << "an unknown name was accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message().substr(0, f.message().find(" of graph")),
              "Query \"rpb2\" (--query) is not a vertex name");
    EXPECT_NE(f.message().find("; the closest names are \"RPB2\", \"RPB3\"\n"), std::string::npos)
        << f.message();
  }
  try {
    (void)readers::resolve_query(named, "XXXXXXXX", "--query");
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message().find("closest"), std::string::npos) << "nothing is close: " << f.message();
  }

  // One per line with comments, and the classic count-first form.
  const std::string per_line = test_support::write_file("q1", "# proteins\nRPB3\n\nSRB4  # mediator\n");
  EXPECT_EQ(readers::read_query_file(named, per_line), (std::vector<graph::graph_enum_t>{1, 3}));
  const std::string count_first = test_support::write_file("q2", "2\nRPB3 MED6\n");
  EXPECT_EQ(readers::read_query_file(named, count_first), (std::vector<graph::graph_enum_t>{1, 4}));
  const std::string misspelt = test_support::write_file("q3", "RPB3\nMED7\n");
  try {
    (void)readers::read_query_file(named, misspelt);
    ADD_FAILURE() << "MED7 was accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message().rfind("Query \"MED7\" (line 2 of \"" + misspelt + "\")", 0), 0U)
        << f.message();
  }

  const InputGraph numbered =
      readers::read_input(test_support::write_file("n", "4 2\n0 1\n2 3\n"), {});
  EXPECT_EQ(readers::resolve_query(numbered, "3", "--query"), 3);
  EXPECT_THROW((void)readers::resolve_query(numbered, "4", "--query"), common::Failure);
  EXPECT_THROW((void)readers::resolve_query(numbered, "1x", "--query"), common::Failure);
  const std::string classic = test_support::write_file("q4", "2 3 0 trailing\n");
  EXPECT_THROW((void)readers::read_query_file(numbered, classic), common::Failure)
      << "the count-first form is recognised only when the count matches";
}

}  // namespace
