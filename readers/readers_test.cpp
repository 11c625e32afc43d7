// Tests of the graph input readers: every format from a table of small files (what the graph
// holds, by name), format detection, compressed files and standard input, header lines,
// malformed files, and queries by name.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "readers/input_graph.hpp"
#include "readers/input_source.hpp"
#include "readers/name_table.hpp"
#include "testing/test_support.hpp"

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
      {"weights beyond the range of a double are numbers",
       "a b 1e-400\nb c 1e400\nc a -2.5E+999\n",
       {"a", "b", "c"},
       {"a-b", "b-c", "a-c"},
       "",
       0,
       0},
      {"self-loop left out, vertex kept", "a a\na b\n", {"a", "b"}, {"a-b"}, "", 0, 0},
      {"a first line whose names recur is an edge",
       "a b\nb c\n",
       {"a", "b", "c"},
       {"a-b", "b-c"},
       "",
       0,
       0},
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

// What an edge list read with HeaderRule::absent is, found by the plainest means: names
// numbered in order of first appearance by a map of their bytes, each undirected edge kept at
// its first line, every list in the order of the kept edges.
struct SlowGraph {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> lists;  // by vertex number, neighbour names in order
  std::int64_t repeated_edges = 0;
  std::int64_t self_loops = 0;
};

SlowGraph read_slowly(const std::string& content) {
  SlowGraph g;
  std::map<std::string, int> number;
  std::set<std::pair<int, int>> seen;
  const auto vertex = [&](const std::string& name) {
    const auto [at, added] = number.emplace(name, static_cast<int>(g.names.size()));
    if (added) {
      g.names.push_back(name);
      g.lists.emplace_back();
    }
    return at->second;
  };
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    end = end == std::string::npos ? content.size() : end;
    std::vector<std::string> tokens;
    std::string token;
    for (std::size_t i = start; i <= end; ++i) {
      if (i == end || common::is_space(content[i])) {
        if (!token.empty()) {
          tokens.push_back(token);
        }
        token.clear();
      } else {
        token += content[i];
      }
    }
    start = end + 1;
    if (tokens.empty() || tokens[0][0] == '#' || tokens[0][0] == '%') {
      continue;
    }
    const int a = vertex(tokens[0]);
    const int b = vertex(tokens[1]);
    if (a == b) {
      ++g.self_loops;
    } else if (!seen.insert({std::min(a, b), std::max(a, b)}).second) {
      ++g.repeated_edges;
    } else {
      g.lists[static_cast<std::size_t>(a)].push_back(tokens[1]);
      g.lists[static_cast<std::size_t>(b)].push_back(tokens[0]);
    }
  }
  return g;
}

// Checks that the reader gives what read_slowly gives: the same names in the same numbering,
// the same lists in the same order, the same counts.
void expect_read_as_slowly(const std::string& label, const std::string& content) {
  readers::ReadOptions options;
  options.format = InputFormat::edge_list;
  options.header = readers::HeaderRule::absent;
  const InputGraph input = readers::read_input(test_support::write_file("edges", content), options);
  const SlowGraph expected = read_slowly(content);
  ASSERT_EQ(names_in_order(input), expected.names) << label;
  for (graph::graph_enum_t v = 0; v < input.G->num_vertices; ++v) {
    std::vector<std::string> list;
    for (graph::graph_size_t i = 0; i < input.G->vertex[v].degree; ++i) {
      list.emplace_back(input.names.name(input.G->vertex[v].edge_list[i].vertex));
    }
    ASSERT_EQ(list, expected.lists[static_cast<std::size_t>(v)]) << label << ", vertex " << v;
  }
  EXPECT_EQ(input.report.repeated_edges, expected.repeated_edges) << label;
  EXPECT_EQ(input.report.self_loops, expected.self_loops) << label;
  for (graph::graph_enum_t v = 0; v < input.names.size(); ++v) {
    EXPECT_EQ(input.names.find(input.names.name(v)), v) << label << ", name " << v;
  }
}

// Integer ids are looked up by their value only when the text is the value's shortest decimal
// form; every other spelling of a number is a name of its own, as any other text.
TEST(ReadInput, NamesThatLookLikeNumbersAreKeptApartByTheirText) {
  const struct {
    const char* label;
    const char* content;
  } cases[] = {
      {"leading zeros", "7 007\n007 0007\n7 0007\n0 00\n00 7\n"},
      {"signs", "5 +5\n+5 -5\n-0 0\n0 +0\n-0 +0\n5 -5\n"},
      {"beyond 32 bits", "4294967295 4294967296\n4294967296 2147483648\n2147483648 4294967295\n"},
      {"19 and 20 digits, beyond 64 bits",
       "9999999999999999999 09999999999999999999\n18446744073709551615 18446744073709551616\n"
       "18446744073709551616 99999999999999999999\n9999999999999999999 18446744073709551615\n"},
      {"values that differ only past the 64th bit",
       "18446744073709551617 1\n36893488147419103233 1\n"},
      {"mixed integers and text", "12 x12\n12 12x\n1.0 1\n1e3 1000\n0x10 16\n12 x12\n"},
      {"non-ASCII digits and bytes", "\xd9\xa1 1\n1 \xef\xbc\x91\n\xff 255\n"},
      {"repeats in both orientations, self-loops",
       "10\t20\n20\t10\n20 20\n020 20\n10 20 0.5\n#c\n% c\n   \n30 10\r\n"},
  };
  for (const auto& c : cases) {
    expect_read_as_slowly(c.label, c.content);
  }
}

// A file several times the input buffer, so that edges are handed on around every refill:
// integer ids of every spelling and text names, in both directions, with repeats.
TEST(ReadInput, LargeMixedEdgeListIsReadAsSlowly) {
  std::mt19937_64 random(7);
  const auto name = [&]() -> std::string {
    const std::uint64_t value = random() % 60000;
    switch (random() % 8) {
      case 0:
        return std::string("0").append(std::to_string(value));
      case 1:
        return std::string("+").append(std::to_string(value));
      case 2:
        return std::string("-").append(std::to_string(value % 10));
      case 3:
        return std::string("9606.ENSP").append(std::to_string(100000000000ULL + value));
      case 4:
        return std::to_string(value * 1000003ULL * 1000003ULL);  // up to 17 digits
      default:
        return std::to_string(value);
    }
  };
  std::string content = "# generated\n";
  while (content.size() < 3 * readers::InputSource::block_size) {
    const std::string u = name();
    const std::string v = random() % 16 == 0 ? u : name();
    content.append(u).append(random() % 2 == 0 ? "\t" : " ").append(v);
    content.append(random() % 4 == 0 ? " 1\n" : "\n");
    if (random() % 2 == 0) {
      content.append(v).append("\t").append(u).append("\r\n");
    }
  }
  expect_read_as_slowly("generated", content);
}

// intern_all gives what intern gives name by name, over the table's growth, and find knows
// exactly the names interned.
TEST(NameTable, InternAllNumbersAsInternDoes) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    const int value = (i * 7919) % 3001;
    names.push_back(i % 3 == 0 ? std::string("0").append(std::to_string(value))
                               : std::to_string(value));
    names.push_back(std::string("n").append(std::to_string(value % 1700)));
  }
  const std::vector<std::string_view> views(names.begin(), names.end());
  readers::NameTable one_by_one;
  std::vector<graph::graph_enum_t> expected;
  expected.reserve(views.size());
  for (const std::string_view name : views) {
    expected.push_back(one_by_one.intern(name));
  }
  readers::NameTable together;
  std::vector<graph::graph_enum_t> ids(views.size());
  // Runs of every length from 1, so that the table grows inside and between runs.
  for (std::size_t first = 0, length = 1; first < views.size(); first += length++) {
    const std::size_t count = std::min(length, views.size() - first);
    together.intern_all(std::span(views).subspan(first, count),
                        std::span(ids).subspan(first, count));
  }
  EXPECT_EQ(ids, expected);
  ASSERT_EQ(together.size(), one_by_one.size());
  for (graph::graph_enum_t v = 0; v < together.size(); ++v) {
    EXPECT_EQ(together.name(v), one_by_one.name(v));
  }
  for (const char* absent : {"000", "007", "3001", "+1", "-1", "n1700", "", "01x"}) {
    EXPECT_EQ(together.find(absent), std::nullopt) << absent;
  }
}

// Names of 2^24 bytes and about are compared through their end offsets, not their slots: names
// that differ only in their last byte or their length stay apart.
// Names of up to eight bytes are held whole in their slots: those that differ only in trailing
// zero bytes, in length, or in one byte, those at the bounds of the short form, integers and
// their forms with leading zeros all stay apart, through the table's growth, and of_distinct
// gives them the numbers that interning one by one gives.
TEST(NameTable, ShortNamesHeldInTheirSlotsStayApart) {
  using namespace std::string_literals;
  std::vector<std::string> names = {"ab"s,
                                    "ab\0"s,
                                    "ab\0\0"s,
                                    "\0ab"s,
                                    "\0"s,
                                    "\0\0"s,
                                    "abcdefgh"s,
                                    "abcdefgi"s,
                                    "abcdefghi"s,
                                    "bbcdefgh"s,
                                    "7"s,
                                    "07"s,
                                    "007"s,
                                    "12345678"s,
                                    "012345678"s,
                                    "\xff\xff"s,
                                    "\xff\xff\xff\xff\xff\xff\xff\xff"s};
  for (int i = 0; i < 20000; ++i) {  // enough to grow the table several times
    names.push_back(std::string("v").append(std::to_string(i)));
    names.push_back(std::to_string(i % 97).append("x").append(std::to_string(i / 97)));
  }
  std::vector<std::string_view> distinct;
  readers::NameTable table;
  for (const std::string& name : names) {
    const auto before = table.size();
    if (table.intern(name) == before) {
      distinct.push_back(name);
    }
  }
  ASSERT_EQ(distinct.size(), names.size()) << "two of the names were taken for one";
  const readers::NameTable built = readers::NameTable::of_distinct(distinct, 3);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto v = static_cast<graph::graph_enum_t>(i);
    EXPECT_EQ(table.intern(names[i]), v) << "again: name " << i;
    EXPECT_EQ(built.find(names[i]), v) << "of_distinct: name " << i;
    EXPECT_EQ(table.name(v), names[i]) << "name " << i;
  }
  for (const std::string& absent : {"ab\0\0\0"s, "a"s, "abcdefg"s, "0007"s, "v20000"s, "\xff"s}) {
    EXPECT_EQ(table.find(absent), std::nullopt) << absent;
  }
}

TEST(NameTable, LongNamesDifferingAtTheirEndStayApart) {
  const std::size_t around = std::size_t{1} << 24;
  std::vector<std::string> names;
  for (const std::size_t length : {around - 2, around - 1, around, around + 1}) {
    names.emplace_back(length, 'x');
    names.emplace_back(std::string(length - 1, 'x') + "y");
  }
  readers::NameTable table;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(table.intern(names[i]), static_cast<graph::graph_enum_t>(i)) << "name " << i;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(table.intern(names[i]), static_cast<graph::graph_enum_t>(i)) << "again " << i;
    EXPECT_EQ(table.find(names[i]), static_cast<graph::graph_enum_t>(i)) << "find " << i;
  }
  EXPECT_EQ(table.find(std::string(around + 2, 'x')), std::nullopt);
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

// The graph store reads a plain numbered file by its path; compressed data and standard input
// go through the readers' own token reader, which must read the same bytes to the same graph,
// edge count, reports of bad vertices and refusals.
TEST(ReadInput, NumberedFileReadsAlikePlainAndCompressed) {
  const std::string long_one = std::string(300, '0') + "1";  // past the longest number token
  const std::string cases[] = {
      "3 2\n0 1\n1 9\n",                     // a bad vertex: the header's count is kept
      "3 2\n0 1\n0 99999999999999999999\n",  // beyond 64 bits: a bad vertex, not a failure
      "3 2\n-5 2\n+1 +2\n",                  // signs
      "3 2\n0 1\n" + long_one + " 2\n",      // read as graph::read_graph reads it
      "3 2\n0 1\n+-1 2\n",                   // a second sign is no number
      "3 2\n0 1\n1\n",                       // ends in a record
      "3 -1\n",                              // a negative header value
      "99999999999 0\n",                     // a vertex count beyond 32 bits
      "3\n",                                 // ends in the header
  };
  readers::ReadOptions numbered;
  numbered.format = InputFormat::numbered;
  for (const std::string& content : cases) {
    const std::string plain = test_support::write_file("plain", content);
    const std::string compressed = test_support::temp_path("compressed.gz");
    write_gzip(compressed, content);
    std::string outcome[2];  // per path: the graph and its edge count, or the message
    for (int i = 0; i < 2; ++i) {
      const std::string& path = i == 0 ? plain : compressed;
      std::string reported;
      numbered.warnings = [&](std::string_view text) { reported += text; };
      try {
        const InputGraph input = readers::read_input(path, numbered);
        for (const std::string& edge : named_edges(input)) {
          outcome[i] += edge + " ";
        }
        outcome[i] += "of " + std::to_string(input.G->num_edges);
      } catch (const common::Failure& f) {
        outcome[i] = f.message();
        outcome[i].replace(outcome[i].find(path), path.size(), "PATH");
      }
      outcome[i] += "; reported: " + reported;
    }
    EXPECT_EQ(outcome[1], outcome[0]) << content;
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
    EXPECT_EQ(input.report.compressed, path == compressed) << path;
    EXPECT_EQ(named_edges(input), (std::set<std::string>{"u-v", "v-w"})) << path;
  }
  // Gzip data through a pipe is reported compressed too.
  {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string data = test_support::read_file(compressed);
    ASSERT_EQ(::write(ends[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(ends[1]);
    ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
    ::close(ends[0]);
    const InputGraph input = readers::read_input("-", {});
    EXPECT_TRUE(input.report.compressed);
    EXPECT_EQ(named_edges(input), (std::set<std::string>{"u-v", "v-w"}));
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

// Gzip data is read whole or refused, from a file and from standard input alike: a stream cut
// anywhere (also inside a second member), a wrong check value or length, and bytes after the
// last member that are no member are refused, naming the input; complete members one after the
// other are one input.
TEST(ReadInput, DamagedGzipIsRefusedAndConcatenatedMembersAreRead) {
  std::string edges;
  for (int i = 0; i < 3000; ++i) {
    edges.append("v").append(std::to_string(i)).append(" v").append(std::to_string(i + 1));
    edges.append("\n");
  }
  const std::string path = test_support::temp_path("damaged.gz");
  write_gzip(path, edges);
  const std::string whole = test_support::read_file(path);
  const std::string numbered_path = test_support::temp_path("numbered.gz");
  write_gzip(numbered_path, "40 3\n0 1\n1 2\n2 3\n");
  const std::string numbered = test_support::read_file(numbered_path);
  const auto flipped = [&](std::size_t from_end) {
    std::string data = whole;
    data[data.size() - from_end] = static_cast<char>(data[data.size() - from_end] ^ 1);
    return data;
  };
  const std::string cut = "compressed data ends early";
  const std::string trailing = "trailing bytes after the compressed data";
  struct Case {
    std::string label;
    std::string data;
    std::string reason;  // "" when read
  };
  std::vector<Case> cases = {
      {"crc", flipped(8), "incorrect data check"},
      {"length", flipped(2), "incorrect length check"},
      {"text after", whole + "junk\n", trailing},
      {"one byte after", whole + "\x1f", trailing},
      {"zeros after", whole + std::string(2, '\0'), trailing},
      {"second member cut", whole + whole.substr(0, whole.size() / 2), cut},
      {"second member's header cut", whole + whole.substr(0, 5), cut},
      {"numbered file cut", numbered.substr(0, 20), cut},
      {"two members", whole + whole, ""},
  };
  for (const std::size_t at : {std::size_t{2}, std::size_t{10}, std::size_t{11}, std::size_t{40},
                               whole.size() / 2, whole.size() - 8, whole.size() - 1}) {
    cases.push_back({"cut at " + std::to_string(at), whole.substr(0, at), cut});
  }
  const int saved = ::dup(STDIN_FILENO);
  for (const Case& c : cases) {
    const std::string file = test_support::write_file("case.gz", c.data);
    for (const bool from_stdin : {false, true}) {
      const std::string label = c.label + (from_stdin ? " (standard input)" : "");
      const int fd = ::open(file.c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
      ::close(fd);
      const std::string name = from_stdin ? "standard input" : file;
      try {
        const InputGraph input = readers::read_input(from_stdin ? "-" : file, {});
        EXPECT_EQ(c.reason, "") << label << ": accepted";
        EXPECT_EQ(input.G->num_vertices, 3001) << label;
        EXPECT_EQ(input.report.repeated_edges, 3000) << label;
      } catch (const common::Failure& f) {
        EXPECT_EQ(f.message(), "Error reading \"" + name + "\": " + c.reason + "\n") << label;
        EXPECT_EQ(f.status(), 1) << label;
      }
    }
  }
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
}

// Messages show control bytes, the C1 controls and bytes that are no part of valid UTF-8 as
// \xNN; valid UTF-8 as it is.
TEST(ReadInput, MessagesEscapeEveryByteThatIsNoPrintableText) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {"\x9b\xff", "\\x9b\\xff"},
      {"caf\xe9", "caf\\xe9"},
      {"caf\xc3\xa9 \xe5\x86\xac", "caf\xc3\xa9 \xe5\x86\xac"},
      {"\xc2\x9b"
       "1m",
       "\\xc2\\x9b1m"},
      {"\xc0\xaf\xed\xa0\x80", R"(\xc0\xaf\xed\xa0\x80)"},
      {"\xe5\x86", "\\xe5\\x86"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readers::shown(c.text), c.shown) << c.text;
    EXPECT_EQ(readers::escaped(c.text), c.shown) << c.text;
  }
  EXPECT_EQ(readers::escaped_keeping_tabs("a\tb\x85"), "a\tb\\x85");
}

// The hash tables of graphs above the matrix cut-off are built without the classic reader's
// report line, whatever the input's path: the runs of the named command line and of Python
// print their own summary.
TEST(ReadInput, HashTablesAreBuiltWithoutAReportLine) {
  const std::string numbered = "4 2\n0 1\n2 3\n";
  const std::string plain = test_support::write_file("numbered.txt", numbered);
  const std::string compressed = test_support::temp_path("numbered.gz");
  write_gzip(compressed, numbered);
  const std::string edges = test_support::write_file("edges.txt", "a b\nb c\n");
  readers::ReadOptions options;
  options.matrix_cutoff = 2;
  for (const std::string& path : {plain, compressed, edges}) {
    testing::internal::CaptureStdout();
    const InputGraph input = readers::read_input(path, options);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << path;
    EXPECT_NE(input.G->hash_table, nullptr) << path;
  }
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
  // A header that is told to be one is skipped whatever it holds, after comments.
  for (const std::string header : {"edges", "source target weight kind", "x x"}) {
    const InputGraph input = readers::read_input(
        test_support::write_file("told", "# c\n" + header + "\na b\n"), as_edges);
    EXPECT_EQ(input.report.header, header);
    EXPECT_EQ(named_edges(input), (std::set<std::string>{"a-b"})) << header;
  }
  // An isolated first edge of titles is a header under the automatic rule, an edge when told so.
  const std::string isolated = test_support::write_file("isolated", "node1 node2\nr s\ns t\n");
  EXPECT_EQ(readers::read_input(isolated, {}).report.header, "node1 node2");
  readers::ReadOptions no_header;
  no_header.header = readers::HeaderRule::absent;
  EXPECT_EQ(named_edges(readers::read_input(isolated, no_header)),
            (std::set<std::string>{"node1-node2", "r-s", "s-t"}));
}

// The weight column is reported when an edge line has one, not when only the header has.
TEST(ReadInput, WeightsAreThoseOfEdgeLines) {
  const struct {
    const char* content;
    const char* header;
    bool weights;
  } cases[] = {
      {"a b 1\nb c\n", "", true},
      {"p q 1\nr s\ns t\n", "", true},  // its names are on no other line: an edge all the same
      {"node_a node_b 1\nr s\ns t\n", "node_a node_b 1", false},  // titles on no other line
      {"p q 1\nr s 2\ns t\n", "", true},
      {"from to weight\nr s\n", "from to weight", false},
  };
  for (const auto& c : cases) {
    const InputGraph input = readers::read_input(test_support::write_file("w", c.content), {});
    EXPECT_EQ(input.report.header, c.header) << c.content;
    EXPECT_EQ(input.report.weights, c.weights) << c.content;
  }
}

// The first line is a header only when it cannot be an edge (its weight column is no number)
// or when it looks like column titles and its names are on no other line; any other first line
// is an edge, reported as a doubt when its names are on no other line.
TEST(ReadInput, FirstLineIsAHeaderOnlyWhenItCannotBeAnEdge) {
  const struct {
    const char* content;
    const char* header;
    const char* doubt;
    std::size_t edges;
  } cases[] = {
      // An isolated protein pair first, as in a protein network: kept, with a doubt.
      {"CYP51A1 LSS\nUSH1C CDH23\nCDH23 RALA\n", "", "CYP51A1 LSS", 3},
      {"p q\nr s\ns t\n", "", "p q", 3},
      {"gene_a\tgene_b\nYAL001C\tYBR123W\nYBR123W\tYDL140C\n", "gene_a\tgene_b", "", 2},
      {"protein1 protein2 combined_score\nA B 900\n", "protein1 protein2 combined_score", "", 1},
      {"Source Target\nx y\ny z\n", "Source Target", "", 2},
      {"geneA geneB 1\nx y 2\n", "geneA geneB 1", "", 1},
      {"interactor_a interactor_b\nx y\n", "interactor_a interactor_b", "", 1},
      {"from to\nx y\n", "from to", "", 1},
      // Titles whose names recur are edges.
      {"node1 node2\nnode2 node3\n", "", "", 2},
      // Numbers are never titles: an edge, no doubt.
      {"0 7\n2 3\n3 4\n", "", "", 3},
      {"a a\nb c\n", "", "", 1},  // a self-loop first
      // Names that only look alike are no titles.
      {"PSMA1 PSMA2\nx y\n", "", "PSMA1 PSMA2", 2},
      {"gene_a gene_c\nx y\n", "", "gene_a gene_c", 2},
  };
  for (const auto& c : cases) {
    const InputGraph input = readers::read_input(test_support::write_file("h", c.content), {});
    EXPECT_EQ(input.report.header, c.header) << c.content;
    EXPECT_EQ(input.report.header_doubt, c.doubt) << c.content;
    EXPECT_EQ(named_edges(input).size(), c.edges) << c.content;
  }
}

// --columns chooses the names' and the weight's columns, by number or by the header's titles;
// the other columns are ignored.
TEST(ReadInput, ColumnsChooseTheNamesAndTheWeight) {
  const std::string table = "A pp B 0.5 x\nB pp C 0.7 y\n";
  const std::string titled = "src kind dst score note\n" + table;
  const struct {
    std::string content;
    std::vector<std::string> columns;
    std::set<std::string> edges;
    bool weights;
    const char* header;
  } cases[] = {
      {table, {"1", "3"}, {"A-B", "B-C"}, false, ""},
      {table, {"3", "1", "4"}, {"A-B", "B-C"}, true, ""},
      {table, {"1", "5"}, {"A-x", "B-y"}, false, ""},
      {titled, {"src", "dst", "score"}, {"A-B", "B-C"}, true, "src kind dst score note"},
      {titled, {"src", "3"}, {"A-B", "B-C"}, false, "src kind dst score note"},
      {titled, {"1", "3", "4"}, {"A-B", "B-C"}, true, "src kind dst score note"},  // its weight
      // A text third column is ignored when the columns leave it out.
      {"A B physical\nB C genetic\n", {"1", "2"}, {"A-B", "B-C"}, false, ""},
      // Chosen columns pick an edge list, though the file reads as a numbered one.
      {"3 1\n0 1\n", {"1", "2"}, {"1-3", "0-1"}, false, ""},
  };
  for (const auto& c : cases) {
    readers::ReadOptions options;
    options.columns = c.columns;
    const InputGraph input = readers::read_input(test_support::write_file("c", c.content), options);
    EXPECT_EQ(named_edges(input), c.edges) << c.content << c.columns[1];
    EXPECT_EQ(input.report.weights, c.weights) << c.content << c.columns[1];
    EXPECT_EQ(input.report.header, c.header) << c.content << c.columns[1];
  }
}

TEST(ReadInput, ColumnsThatCannotBeReadAreRefused) {
  const std::string path = test_support::write_file("c", "src dst w\nA B 1\nB C\n");
  const struct {
    std::vector<std::string> columns;
    readers::HeaderRule header;
    std::string message;
  } cases[] = {
      {{"1", "2", "3"},
       readers::HeaderRule::automatic,
       "Line 3 of edge list \"" + path + "\" holds 2 columns: --columns reads column 3\n"},
      {{"src", "weight"},
       readers::HeaderRule::automatic,
       R"(Column "weight" of --columns is not a column of the header line of edge list ")" + path +
           "\": src dst w\n"},
      {{"src", "dst"},
       readers::HeaderRule::absent,
       "--columns names a column by its title, so the first line is a header: it cannot be "
       "given with --header no\n"},
      {{"1"},
       readers::HeaderRule::automatic,
       "--columns must be two or three columns, A,B or A,B,W (the names' and the weight's), not "
       "\"1\"\n"},
      {{"1", "2", "3", "4"},
       readers::HeaderRule::automatic,
       "--columns must be two or three columns, A,B or A,B,W (the names' and the weight's), not "
       "\"1,2,3,4\"\n"},
      {{"0", "2"},
       readers::HeaderRule::automatic,
       "--columns must be column numbers from 1 to 1000000 or titles of the header line, not "
       "\"0,2\"\n"},
      {{"", "2"},
       readers::HeaderRule::automatic,
       "--columns must be column numbers from 1 to 1000000 or titles of the header line, not "
       "\",2\"\n"},
      {{"2", "2"},
       readers::HeaderRule::automatic,
       "--columns must be two or three different columns, not \"2,2\"\n"},
  };
  for (const auto& c : cases) {
    readers::ReadOptions options;
    options.columns = c.columns;
    options.header = c.header;
    try {
      (void)readers::read_input(path, options);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.message(), c.message);
      EXPECT_EQ(f.status(), 1);
    }
  }
  EXPECT_EQ(readers::parse_columns("a,2,w"), (std::vector<std::string>{"a", "2", "w"}));
  EXPECT_THROW((void)readers::parse_columns("1,2,"), common::Failure);
}

// SIF: "source relation target [target ...]", or a lone node; detected when the file cannot be
// an edge list and its middle column is a small set of words, or told.
TEST(ReadInput, SifFilesAreReadAsSuch) {
  const struct {
    const char* content;
    InputFormat format;  // told; automatic: detected
    InputFormat read;
    std::set<std::string> edges;
    std::size_t vertices;
  } cases[] = {
      {"a pp b\nb pp c\n", InputFormat::automatic, InputFormat::sif, {"a-b", "b-c"}, 3},
      {"a pd b c d\n", InputFormat::automatic, InputFormat::sif, {"a-b", "a-c", "a-d"}, 4},
      {"a pp b\nb pd c d\ne\nd pp a\n",
       InputFormat::automatic,
       InputFormat::sif,
       {"a-b", "b-c", "b-d", "a-d"},
       5},
      {"1 pp 2\n2 pp 3\n", InputFormat::sif, InputFormat::sif, {"1-2", "2-3"}, 3},
      // Three columns, a number third: a weighted edge list, whatever its middle column.
      {"x hub 0.5\ny hub 0.3\n",
       InputFormat::automatic,
       InputFormat::edge_list,
       {"hub-x", "hub-y"},
       3},
  };
  for (const auto& c : cases) {
    readers::ReadOptions options;
    options.format = c.format;
    const InputGraph input = readers::read_input(test_support::write_file("s", c.content), options);
    EXPECT_EQ(input.report.format, c.read) << c.content;
    EXPECT_EQ(named_edges(input), c.edges) << c.content;
    EXPECT_EQ(static_cast<std::size_t>(input.G->num_vertices), c.vertices) << c.content;
    EXPECT_EQ(input.report.self_loops, 0) << c.content;
    EXPECT_EQ(input.report.header, "") << c.content;
  }
  const std::string bad = test_support::write_file("s", "a pp b\nb pp\n");
  readers::ReadOptions sif;
  sif.format = InputFormat::sif;
  try {
    (void)readers::read_input(bad, sif);
    ADD_FAILURE() << "a relation without a target was accepted";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "Line 2 of SIF file \"" + bad +
                               "\" holds 2 columns: a SIF line is a node, or a node, a relation "
                               "and one or more nodes\n");
  }
  sif.columns = {"1", "3"};
  EXPECT_THROW((void)readers::read_input(bad, sif), common::Failure);
  // A table whose third column is text: its first line is no edge, the next one is refused.
  EXPECT_FALSE(readers::detect_sif("A B physical\nB C genetic\nC D physical\n", true));
  EXPECT_FALSE(readers::detect_sif("a pp b\nc d\n", true));
  EXPECT_FALSE(readers::detect_sif("from to weight\nx y 1\ny z 2\n", true));
  EXPECT_FALSE(readers::detect_sif("A B physical\nC D genetic\n", true));
  EXPECT_FALSE(readers::detect_sif("A B 0.5 x\nC D 0.7 y\n", true));  // a table of weights
  EXPECT_TRUE(readers::detect_sif("a pp b c\nb pd c\nd\n", true));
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
      {"5 9223372036854775807\n", true, InputFormat::edge_list},  // 2 m is beyond 64 bits
      {"2 1\n+-0 1\n", true, InputFormat::edge_list},             // "+-0" is no number
      // The header must agree with what follows: text after the m-th record is not read, but
      // more numbers, or fewer than 2 m in the whole input, make the first line an edge.
      {"4 2\n0 1\n2 3\n# the end\n", true, InputFormat::numbered},
      {"4 2\n0 1\n2 3 written by hand\n", true, InputFormat::numbered},
      {"4 2\n0 1\n2 3\n-1 x\n", false, InputFormat::numbered},
      {"4 0\n", true, InputFormat::numbered},
      {"9 2\n0 1\n2 3\n4 5\n", false, InputFormat::edge_list},
      {"4 2\n0 1\n2 3\n7 8\n", true, InputFormat::edge_list},
      {"3 1\n0 1 2\n", true, InputFormat::edge_list},
      {"4 0\n1 2\n", true, InputFormat::edge_list},
      {"3 3\n0 1\n1 2\n", true, InputFormat::edge_list},
      {"4 2\n0 1\n# a comment among the records\n2 3\n", true, InputFormat::edge_list},
      {"3 1\n0 1\nnot read: 2 0\n", true, InputFormat::numbered},
      {"3 2\n0 1\ntext 2\n", true, InputFormat::edge_list},
      {"3 0\ntext\n", true, InputFormat::numbered},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readers::detect_format(c.head, c.whole), c.format) << c.head;
  }
  // What the run summary says when the header disagrees.
  std::string disagreement;
  EXPECT_EQ(
      readers::detect_format("40000 5\n0 1\n2 3\n4 5\n6 7\n8 9\n10 11\n", false, &disagreement),
      InputFormat::edge_list);
  EXPECT_EQ(disagreement,
            "read as an edge list: as a numbered graph file its header \"40000 5\" would "
            "announce 5 records, but more numbers follow");
  EXPECT_EQ(readers::detect_format("3 3\n0 1\n1 2\n", true, &disagreement), InputFormat::edge_list);
  EXPECT_EQ(disagreement,
            "read as an edge list: as a numbered graph file its header \"3 3\" would announce 3 "
            "records, but only 2 follow");
  const InputGraph input =
      readers::read_input(test_support::write_file("short", "3 3\n0 1\n1 2\n"), {});
  EXPECT_TRUE(input.named);
  EXPECT_EQ(input.report.detection, disagreement);
  EXPECT_EQ(named_edges(input), (std::set<std::string>{"0-1", "1-2"}));
  EXPECT_EQ(
      readers::read_input(test_support::write_file("long", "4 1\n0 1\n2 3\n"), {}).report.detection,
      "read as an edge list: as a numbered graph file its header \"4 1\" would announce 1 "
      "record, but more numbers follow");
  EXPECT_EQ(
      readers::read_input(test_support::write_file("agrees", "4 1\n0 1\n"), {}).report.detection,
      "");
}

TEST(ReadInput, MalformedInputIsRefusedWithItsLine) {
  const std::string wider = " (--columns A,B or A,B,W chooses the columns of a wider table)\n";
  const std::string text =
      " (--columns 1,2 reads the first two columns alone; --input-format sif reads SIF)\n";
  struct Case {
    const char* content;
    std::string message;  // after the path
  };
  const Case cases[] = {
      {"a b\nc\n",
       "Line 2 of edge list \"PATH\" holds 1 columns: an edge is two vertex names "
       "and an optional weight" +
           wider},
      {"a b 1\nb c 1 2\n",
       "Line 2 of edge list \"PATH\" holds 4 columns: an edge is two vertex "
       "names and an optional weight" +
           wider},
      {"a b 1\nb c heavy\n",
       R"(Line 2 of edge list "PATH" has the weight "heavy", which is not a number)" + text},
      {"a b 1\nb c +-5\n",
       R"(Line 2 of edge list "PATH" has the weight "+-5", which is not a number)" + text},
      {"a b 1\nb c \x1b[2J\n",
       R"(Line 2 of edge list "PATH" has the weight "\x1b[2J", which is not a number)" + text},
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
    EXPECT_EQ(f.message().find("closest"), std::string::npos)
        << "nothing is close: " << f.message();
  }

  // One per line with comments, and the classic count-first form.
  const std::string per_line =
      test_support::write_file("q1", "# proteins\nRPB3\n\nSRB4  # mediator\n");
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

// A file of one query a line that holds two entries on a line, such as the edge list itself
// given as the query file, is refused at that line; only the count-first form shares lines.
TEST(Queries, ASecondEntryOnALineIsRefusedUnlessCountFirst) {
  const std::string edges = "RPB2 RPB3\nRPB3 RPO21\nRPO21 RPB2\nSRB4 MED6\n";
  const std::string graph = test_support::write_file("g", edges);
  const InputGraph named = readers::read_input(graph, {});
  const std::string hint =
      " entries: a query file lists one query vertex a line, or first the "
      "count of the entries after it\n";
  struct Case {
    std::string content;
    std::string refusal;  // after "Line ", the path in place of PATH; "" when read
    std::vector<graph::graph_enum_t> queries;
  };
  const Case cases[] = {
      {edges, "1 of query file \"PATH\" holds 2" + hint, {}},
      {"RPB3\nSRB4 MED6  # a pair\n", "2 of query file \"PATH\" holds 2" + hint, {}},
      {"RPB3\nSRB4\tRPB2\tMED6\n", "2 of query file \"PATH\" holds 3" + hint, {}},
      {"2 RPB3 MED6\n", "", {1, 4}},
      {"RPB3 \t\r\n# SRB4 MED6\nMED6#SRB4\n", "", {1, 4}},
  };
  for (const Case& c : cases) {
    const std::string path = test_support::write_file("q", c.content);
    std::string expected = c.refusal;
    if (!expected.empty()) {
      expected.replace(expected.find("PATH"), 4, path);
      expected.insert(0, "Line ");
    }
    try {
      EXPECT_EQ(readers::read_query_file(named, path), c.queries) << c.content;
      EXPECT_EQ(expected, "") << "accepted: " << c.content;
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.message(), expected) << c.content;
      EXPECT_EQ(f.status(), 1);
    }
  }
}

// The summary and the report name each format read as these words.
TEST(FormatName, EachFormatReadHasItsName) {
  EXPECT_STREQ(readers::format_name(InputFormat::numbered), "numbered graph file");
  EXPECT_STREQ(readers::format_name(InputFormat::edge_list), "edge list");
  EXPECT_STREQ(readers::format_name(InputFormat::sif), "SIF file");
}

}  // namespace
