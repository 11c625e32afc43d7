// Tests of the chunked edge-list reader: whatever the thread count and the chunk size, a file
// reads into the graph, the names, the report and the refusal that the one-thread reader gives.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "readers/input_graph.hpp"
#include "readers/input_source.hpp"
#include "readers/name_table.hpp"
#include "testing/test_support.hpp"

namespace {

using graph::graph_enum_t;
using readers::HeaderRule;
using readers::InputFormat;

// Everything a read shows, as text: the names in vertex order, every list in order, the counts
// and side structures of the graph, the report; or the refusal with its status.
std::string outcome(const std::string& path, const readers::ReadOptions& options) {
  std::ostringstream out;
  try {
    const readers::InputGraph input = readers::read_input(path, options);
    const graph::Graph& G = *input.G;
    out << "source " << input.source << " named " << input.named << " vertices " << G.num_vertices
        << " edges " << G.num_edges << " max " << G.max_degree << "\n";
    for (graph_enum_t v = 0; v < G.num_vertices; ++v) {
      out << (input.named ? input.names.name(v) : "") << ":";
      for (graph::graph_size_t i = 0; i < G.vertex[v].degree; ++i) {
        out << " " << G.vertex[v].edge_list[i].vertex;
      }
      out << (G.hash != nullptr ? " hash " + std::to_string(G.hash[v].hash_size) : "") << "\n";
    }
    const readers::InputReport& r = input.report;
    out << "format " << static_cast<int>(r.format) << " lines " << r.edge_lines << " comments "
        << r.comment_lines << " header [" << r.header << "] doubt [" << r.header_doubt
        << "] weights " << r.weights << " loops " << r.self_loops << " repeats " << r.repeated_edges
        << "\n";
  } catch (const common::Failure& failure) {
    out << "status " << failure.status() << ": " << failure.message();
  }
  return out.str();
}

readers::ReadOptions one_thread(HeaderRule rule) {
  readers::ReadOptions options;
  options.format = InputFormat::edge_list;
  options.header = rule;
  options.threads = 1;
  return options;
}

readers::ReadOptions chunked(HeaderRule rule, int threads, std::size_t chunk_bytes) {
  readers::ReadOptions options = one_thread(rule);
  options.threads = threads;
  options.chunk_bytes = chunk_bytes;
  options.parallel_bytes = 0;
  return options;
}

// Reads text on one thread and then chunked with every thread count and chunk size given,
// under every header rule, and expects the same outcome each time.
// How a file is read beside its header rule: its format (edge list or SIF) and chosen columns.
struct Mode {
  InputFormat format = InputFormat::edge_list;
  std::vector<std::string> columns;
};

void expect_same_reads(const std::string& label, const std::string& text,
                       const std::vector<int>& thread_counts,
                       const std::vector<std::size_t>& chunk_sizes,
                       const std::vector<Mode>& modes = {Mode{}}) {
  const std::string path = test_support::write_file("edges.txt", text);
  for (const Mode& mode : modes) {
    for (const HeaderRule rule : {HeaderRule::automatic, HeaderRule::present, HeaderRule::absent}) {
      readers::ReadOptions sequential = one_thread(rule);
      sequential.format = mode.format;
      sequential.columns = mode.columns;
      const std::string expected = outcome(path, sequential);
      for (const int threads : thread_counts) {
        for (const std::size_t chunk : chunk_sizes) {
          readers::ReadOptions options = chunked(rule, threads, chunk);
          options.format = mode.format;
          options.columns = mode.columns;
          ASSERT_EQ(outcome(path, options), expected)
              << label << ", header rule " << static_cast<int>(rule) << ", format "
              << static_cast<int>(mode.format) << ", columns " << mode.columns.size()
              << ", threads " << threads << ", chunk " << chunk << ", file:\n"
              << text;
        }
      }
    }
  }
}

// Chunk boundaries that matter, each file read with chunks of every size from 1 byte to past
// its length on 2 and 3 threads: a chunk ending just before or after a line feed, lines longer
// than a chunk, chunks left empty, the first data line a header or an edge.
TEST(ChunkedEdgeList, BoundaryCasesReadAsOnOneThread) {
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"comments only, no line feed at the end", "# a\n% b\n  # c"},
      {"one edge, no line feed", "a b"},
      {"a header whose names recur", "a b\nb c\nc a\n"},
      {"an isolated first edge, taken for a header", "p q\nr s\ns t\n"},
      {"a header with a weight that is no number", "from to weight\nx y 1\ny z 2\n"},
      {"a first line that is a self-loop", "x x\nx y\ny z\n"},
      {"the header after comments and blanks", "# c\n\n   \r\nsrc dst\na b 1\n"},
      {"a long line among short ones", "a b\n" + std::string(70, 'n') + " m\nm a\nb m\n"},
      {"CR LF line ends, one cut at the end", "a b\r\nb c\r\nc d\r"},
      {"a line of blanks and tabs only", "a b\n \t \t\nb c\n"},
      {"repeats in both orientations", "1 2\n2 1\n1 2 0.5\n3 1\n1 3\n3 3\n2 3\n"},
      {"a malformed line after a long one", "a b\n" + std::string(40, 'z') + " y\nc\nd e\n"},
      {"a bad weight on the last line, no line feed", "a b 1\nb c 2\nc d x"},
      {"a too short first line", "lonely\na b\n"},
      {"four columns midway", "a b\nb c 1 2\nc d\n"},
      {"two malformed lines, the first wins", "a b\nb\nc d e f\n"},
  };
  std::vector<std::size_t> sizes = {64, 96, 200};
  for (std::size_t chunk = 1; chunk <= 40; ++chunk) {
    sizes.push_back(chunk);
  }
  for (const auto& c : cases) {
    expect_same_reads(c.label, c.text, {2, 3}, sizes);
  }
}

// A random edge list of names of many shapes, white space of every kind, comments, blank lines,
// headers, weights, self-loops and repeats in both orientations, and now and then a malformed
// line or weight.
std::string random_edge_list(std::mt19937_64& random, int lines, bool malformed) {
  const auto pick = [&](std::uint64_t n) { return random() % n; };
  const auto name = [&]() -> std::string {
    const std::uint64_t value = pick(40);
    switch (pick(7)) {
      case 0:
        return std::string("0").append(std::to_string(value));
      case 1:
        return std::string("+").append(std::to_string(value));
      case 2:
        return std::string("9606.ENSP").append(std::to_string(100000000000ULL + value));
      case 3:
        return std::string("n\xc3\xa9").append(std::to_string(value)).append("#x");
      case 4: {
        std::string long_name(20 + value, 'L');
        return long_name;
      }
      default:
        return std::to_string(value);
    }
  };
  const auto blank = [&] { return std::string(1 + pick(3), pick(2) == 0 ? ' ' : '\t'); };
  std::string text;
  if (pick(3) == 0) {
    text += pick(2) == 0 ? "source target\n" : "from to weight\n";
  }
  for (int i = 0; i < lines; ++i) {
    const std::uint64_t kind = pick(40);
    if (kind == 0) {
      text += pick(2) == 0 ? "# comment\n" : "  % remark\n";
      continue;
    }
    if (kind == 1) {
      text += pick(2) == 0 ? "\n" : " \t \n";
      continue;
    }
    const std::string u = name();
    const std::string v = pick(12) == 0 ? u : name();
    std::string line = pick(8) == 0 ? blank() : "";
    line.append(u).append(blank()).append(v);
    if (pick(3) == 0) {
      line.append(blank()).append(pick(2) == 0 ? std::to_string(pick(1000)) : "1e-3");
    }
    if (malformed && pick(60) == 0) {
      const std::uint64_t fault = pick(3);
      if (fault == 0) {
        line = u;
      } else if (fault == 1) {
        line.append(" 1 extra");
      } else {
        line = u;
        line.append(" ").append(v).append(" heavy");
      }
    }
    text.append(line).append(pick(5) == 0 ? "\r\n" : "\n");
  }
  if (!text.empty() && pick(3) == 0) {
    text.pop_back();  // no line feed at the end
  }
  return text;
}

// Fewer rounds under ThreadSanitizer, where each read is many times slower.
constexpr int random_rounds =
#if defined(__SANITIZE_THREAD__)
    45;
#else
    150;
#endif

TEST(ChunkedEdgeList, RandomEdgeListsReadAsOnOneThread) {
  std::mt19937_64 random(11);
  const int short_rounds = random_rounds * 2 / 3;
  for (int round = 0; round < random_rounds; ++round) {
    const int lines = 1 + static_cast<int>(random() % (round < short_rounds ? 30 : 400));
    const std::string text = random_edge_list(random, lines, round % 2 == 1);
    const std::vector<std::size_t> sizes = round < short_rounds
                                               ? std::vector<std::size_t>{1, 3, 17, 64, 1000}
                                               : std::vector<std::size_t>{61, 500, 4096};
    expect_same_reads("round " + std::to_string(round), text, {2, 3, 8}, sizes);
  }
}

// A random SIF file or wide table: lines of one to six columns (a lone node, a node, a relation
// and targets; or columns to choose from), titles first now and then, and now and then a line of
// two columns or a weight that is no number.
std::string random_wide_table(std::mt19937_64& random, int lines) {
  const auto pick = [&](std::uint64_t n) { return random() % n; };
  const char* const relations[] = {"pp", "pd", "interacts_with"};
  std::string text = pick(3) == 0 ? "src kind dst w\n" : "";
  for (int i = 0; i < lines; ++i) {
    const std::uint64_t kind = pick(30);
    if (kind == 0) {
      text += "# comment\n";
      continue;
    }
    std::string line = std::string("n").append(std::to_string(pick(30)));
    const std::uint64_t columns = kind == 1 ? 1 : kind == 2 ? 2 : 3 + pick(4);
    for (std::uint64_t c = 1; c < columns; ++c) {
      line += pick(4) == 0 ? "\t" : " ";
      if (c == 1) {
        line += relations[pick(3)];
      } else if (c == 3 && pick(2) == 0) {
        line += pick(20) == 0 ? "x" : std::to_string(pick(100));
      } else {
        line.append("n").append(std::to_string(pick(30)));
      }
    }
    text.append(line).append("\n");
  }
  return text;
}

// SIF files and chosen columns, by number and by title, read in chunks as on one thread: the
// lone nodes, the targets of a line beyond the first, the header and the refusals.
TEST(ChunkedEdgeList, SifAndChosenColumnsReadAsOnOneThread) {
  const std::vector<Mode> modes = {
      {InputFormat::sif, {}},
      {InputFormat::edge_list, {"1", "3"}},
      {InputFormat::edge_list, {"3", "1", "4"}},
      {InputFormat::edge_list, {"src", "dst", "w"}},
  };
  std::mt19937_64 random(21);
  for (int round = 0; round < random_rounds / 3; ++round) {
    const int lines = 1 + static_cast<int>(random() % 60);
    expect_same_reads("wide round " + std::to_string(round), random_wide_table(random, lines),
                      {2, 3}, {1, 7, 64, 1000}, modes);
  }
  expect_same_reads("SIF with lone nodes", "a pp b c\nd\nb pd a\ne\n", {2, 3}, {1, 5, 100}, modes);
}

// Lines longer than the longest the readers take are refused naming the same line, whether
// they end within a segment or run past every segment, and after the lines before them.
TEST(ChunkedEdgeList, TooLongLinesAreRefusedAtTheirLine) {
  const std::string long_name(readers::max_line_length, 'x');
  const std::string cases[] = {
      "a b\nb c\n" + long_name + " y\nc d\n",
      "a b\n# " + long_name + "\nc d\n",
      long_name + "\n",
      "a b\n" + std::string(readers::max_line_length - 3, 'q') + " r\r\n",  // fits, CR and all
      "a b\nc\n" + long_name + "\n",  // the malformed line before it wins
  };
  for (const std::string& text : cases) {
    expect_same_reads("a long line of " + std::to_string(text.size()) + " bytes", text, {3},
                      {1 << 12, 1 << 25});
  }
}

// Hash tables are built alike for a graph read in chunks; the file is a few segments long.
TEST(ChunkedEdgeList, SideStructuresAndManySegments) {
  std::mt19937_64 random(5);
  const std::string text = random_edge_list(random, 3000, false);
  const std::string path = test_support::write_file("edges.txt", text);
  readers::ReadOptions sequential = one_thread(HeaderRule::automatic);
  sequential.matrix_cutoff = 0;
  testing::internal::CaptureStdout();
  const std::string expected = outcome(path, sequential);
  for (const int threads : {2, 5}) {
    readers::ReadOptions options = chunked(HeaderRule::automatic, threads, 2000);
    options.matrix_cutoff = 0;
    EXPECT_EQ(outcome(path, options), expected) << "threads " << threads;
  }
  (void)testing::internal::GetCapturedStdout();
  EXPECT_NE(expected.find(" hash "), std::string::npos) << expected.substr(0, 300);
}

// A file of many segments whose first data line comes after segments of comments: the header is
// settled and the lines numbered across the segments' ends.
TEST(ChunkedEdgeList, LinesAcrossSegmentsReadAsOnOneThread) {
  std::mt19937_64 random(9);
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text.append(i % 7 == 0 ? "\n" : "# a comment line of the preamble\n");
  }
  text += "source target weight\n";
  text += random_edge_list(random, 2500, false);
  expect_same_reads("comments, a header, edges", text, {2, 3}, {1, 50, 3000});
  expect_same_reads("and a malformed line", text + "\na b c d\n", {2, 3}, {1, 50, 3000});
}

// Enough names that the tables are built on threads: a file of many segments whose names are
// mostly new, integers and text, read as on one thread.
TEST(ChunkedEdgeList, ManyNamesReadAsOnOneThread) {
  std::mt19937_64 random(3);
  std::string text;
  for (int i = 0; i < 120000; ++i) {
    const std::uint64_t u = random() % 100000;
    const std::uint64_t v = random() % 100000;
    text.append(std::to_string(u * 7919)).append("\t");
    text.append(i % 3 == 0 ? std::string("p").append(std::to_string(v)) : std::to_string(v));
    text.append("\n");
  }
  expect_same_reads("many names", text, {3, 4}, {1 << 16});
}

// The table built from distinct names on threads numbers and finds them as interning them one
// by one does.
TEST(NameTable, OfDistinctFindsWhatInternFinds) {
  std::vector<std::string> names;
  names.reserve(200001);
  for (int i = 0; i < 200000; ++i) {
    names.push_back(i % 2 == 0 ? std::to_string(i * 31)
                               : std::string("n").append(std::to_string(i)));
  }
  names.emplace_back(std::size_t{1} << 24, 'x');  // compared through its end offset
  const std::vector<std::string_view> views(names.begin(), names.end());
  for (const int threads : {1, 3, 8}) {
    const readers::NameTable table = readers::NameTable::of_distinct(views, threads);
    ASSERT_EQ(table.size(), static_cast<graph_enum_t>(names.size())) << "threads " << threads;
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(table.name(static_cast<graph_enum_t>(i)), names[i]) << "threads " << threads;
      ASSERT_EQ(table.find(names[i]), static_cast<graph_enum_t>(i)) << "threads " << threads;
    }
    for (const char* absent : {"1", "n0", "63", "", "x"}) {
      EXPECT_EQ(table.find(absent), std::nullopt) << absent << ", threads " << threads;
    }
  }
}

}  // namespace
