// Tests of the linked-list graph: construction and list order, both readers with their reports
// and failures, the low-degree pass, the printer, and the release of every allocation.
//
// The test is linked with malloc and free wrapped (see CMakeLists.txt): the wrappers below count
// the library's live blocks and can make a chosen allocation fail, so that the allocation
// failures are exercised for real.
#include "list-graph/dorvane.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
// With the linker's symbol wrapping, calls to malloc land in __wrap_malloc, and this name reaches
// the system allocator. Calling malloc inside the wrapper instead would recurse.
void* __real_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)
void __real_free(void* memory);         // NOLINT(bugprone-reserved-identifier)
}

namespace {

// One ledger serves the whole test process, so tests compare live with a value taken beforehand,
// never with zero. The countdown is only ever armed inside death test children and is not reset.
struct AllocationLedger {
  std::int64_t live = 0;            // blocks handed out by malloc and not yet freed
  std::int64_t until_failure = -1;  // allocations that still succeed before all fail; -1: none
};

// The static sits inside a function so that a malloc call made during static initialisation still
// finds the ledger initialised. Setting it up must not allocate, because __wrap_malloc itself
// calls this function.
AllocationLedger& ledger() {
  static AllocationLedger the_ledger;
  return the_ledger;
}

// From now on, count allocations succeed and every later one fails with ENOMEM.
void fail_allocations_after(std::int64_t count) { ledger().until_failure = count; }

// Called first in a death test's child: the library ends the program with its graph unreleased,
// as its contract says, and the leak checker at exit must not take that for a leak.
void allow_unreleased_memory() {
#if defined(__SANITIZE_ADDRESS__)
  // The leak checker ignores only what this thread allocates after this call, hence its place
  // ahead of every allocation in the child.
  __lsan_disable();
#endif
}

}  // namespace

// Counts down to the first failure: with until_failure at 2, two calls succeed and bring it to 0,
// and each later call fails. The value -1 passes both tests unchanged, so nothing is made to fail.
extern "C" void* __wrap_malloc(std::size_t size) {  // NOLINT(bugprone-reserved-identifier)
  AllocationLedger& l = ledger();
  if (l.until_failure == 0) {
    // The library reports through perror, which turns errno into text. Without this line the
    // expected "Cannot allocate memory" would not be assured.
    errno = ENOMEM;
    return nullptr;
  }
  if (l.until_failure > 0) {
    --l.until_failure;
  }
  void* memory = __real_malloc(size);
  // Only real blocks count. A request for zero bytes may yield null, and counting that would leave
  // live too high, since freeing null does not lower it.
  if (memory != nullptr) {
    ++l.live;
  }
  return memory;
}

// Mirrors __wrap_malloc: null was never counted there, so freeing it must not lower live.
extern "C" void __wrap_free(void* memory) {  // NOLINT(bugprone-reserved-identifier)
  if (memory != nullptr) {
    --ledger().live;
  }
  __real_free(memory);
}

namespace {

using dorvane::Edge;
using dorvane::Graph;
using Lists = std::vector<std::vector<std::uint32_t>>;

// unique_ptr calls its deleter only for a non-null pointer, so a stream that failed to open never
// reaches fclose.
struct FileCloser {
  void operator()(std::FILE* fp) const noexcept { std::fclose(fp); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct GraphFreer {
  void operator()(Graph* G) const noexcept { dorvane::free_graph(G); }
};
using GraphPtr = std::unique_ptr<Graph, GraphFreer>;

// A readable stream holding text, positioned at its start.
File open_text(std::string_view text) {
  // The system removes a tmpfile when it is closed, so the tests leave nothing behind and need no
  // file names.
  File fp(std::tmpfile());
  EXPECT_NE(fp, nullptr);
  if (fp && !text.empty()) {
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), fp.get()), text.size());
  }
  if (fp) {
    // Besides moving to the start, this is the repositioning that C requires on an update stream
    // between writing and reading.
    std::rewind(fp.get());
  }
  return fp;
}

using Reader = Graph* (*)(std::FILE*);
struct NamedReader {
  const char* name;
  Reader read;
};
// The order matters: LeaveTheStreamRightBehindTheLastRecord pairs these entries with its texts by
// index.
constexpr NamedReader readers[] = {{"read_graph", dorvane::read_graph},
                                   {"read_addition_graph", dorvane::read_addition_graph}};

// The reader has finished before fp closes the stream on return, so the graph outlives its input.
// The GraphPtr then frees it even when an expectation in the test fails.
GraphPtr read_text(Reader read, std::string_view text) {
  const File fp = open_text(text);
  return GraphPtr(read(fp.get()));
}

// Every list of G, checking on the way that _degree counts the nodes and _tail is the last one.
Lists lists_of(const Graph& G) {
  Lists lists;
  for (std::uint32_t i = 0; i < G._num_vertices; ++i) {
    const dorvane::Vertex& vertex = *G._vertex[i];
    std::vector<std::uint32_t> list;
    // Stays null when the list is empty, so the comparison with _tail below also demands a null
    // _tail there.
    const Edge* last = nullptr;
    for (const Edge* node = vertex._edge_list; node != nullptr; node = node->_next) {
      list.push_back(node->_vertex);
      last = node;
    }
    // EXPECT is used rather than ASSERT because the fatal form returns without a value, which does
    // not compile in a function that returns one.
    EXPECT_EQ(vertex._degree, list.size()) << "vertex " << i;
    EXPECT_EQ(vertex._tail, last) << "vertex " << i;
    lists.push_back(std::move(list));
  }
  return lists;
}

// Widens the 8-bit flags to int so that a failed comparison prints 0 and 1 as numbers, not as
// characters.
std::vector<int> active_flags(const Graph& G) {
  std::vector<int> flags;
  for (std::uint32_t i = 0; i < G._num_vertices; ++i) {
    flags.push_back(G._vertex[i]->_active);
  }
  return flags;
}

std::string printed(const Graph* G) {
  testing::internal::CaptureStdout();
  dorvane::print_graph(G);
  // The capture redirects the file descriptor, so text still held in the stdio buffer has to be
  // pushed out before the result is fetched.
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// A regular expression matching exactly text, for the death tests.
std::string exactly(std::string_view text) {
  // Death tests accept a match anywhere in the child's standard error. The two anchors turn that
  // into a comparison of the whole output, so an extra line fails the test.
  std::string pattern = "^";
  for (const char c : text) {
    // Characters with a meaning in regular expressions get a backslash: +-1 becomes \+-1, while
    // the minus sign needs none outside brackets.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern + "$";
}

// The parent sees only the low eight bits of an exit status, so -1 arrives as 255.
constexpr int failure_exit = 255;

TEST(MakeGraph, VerticesStartActiveWithEmptyLists) {
  for (const std::uint32_t n : {0U, 1U, 3U}) {
    const GraphPtr G(dorvane::make_graph(n));
    EXPECT_EQ(G->_num_vertices, n);
    EXPECT_EQ(G->_num_active_vertices, n);
    EXPECT_EQ(G->_num_edges, 0U);
    // Lists(n) in parentheses means n empty lists; braces could be taken for a list of elements.
    EXPECT_EQ(lists_of(*G), Lists(n)) << "n = " << n;
    EXPECT_EQ(active_flags(*G), std::vector<int>(n, 1)) << "n = " << n;
  }
  // The temporary GraphPtr lives until the end of the full expression, so the graph still exists
  // while it is printed and is freed afterwards.
  EXPECT_EQ(printed(GraphPtr(dorvane::make_graph(0)).get()), "");
  EXPECT_EQ(printed(GraphPtr(dorvane::make_graph(3)).get()), "0: \n1: \n2: \n");
}

TEST(AddEdge, AppendsInOrderOfAdditionWithRepeatsAndSelfLoops) {
  const GraphPtr G(dorvane::make_graph(3));
  for (const auto& [u, v] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {0, 2}, {0, 1}, {1, 1}, {0, 2}, {1, 1}}) {
    dorvane::add_edge(G.get(), u, v);
  }
  // Vertex 0 receives 2, 1 and 2 in that order, and the loop 1 1 adds a single node per call,
  // unlike a self-loop read by read_graph. The extra parentheses keep the commas in the braces
  // from splitting the macro's arguments.
  EXPECT_EQ(lists_of(*G), (Lists{{2, 1, 2}, {1, 1}, {}}));
  EXPECT_EQ(G->_num_edges, 0U);
  EXPECT_EQ(printed(G.get()), "0: 2 1 2 \n1: 1 1 \n2: \n");
}

TEST(AddEdgeDeathTest, VertexOutsideTheGraphIsAProgrammingError) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out of release builds";
#else
  const GraphPtr G(dorvane::make_graph(3));
  // Each death statement runs in a child process, so G is unchanged for the next one. Vertex 3 is
  // the first number outside a graph of three, and the pattern must occur in the assertion's own
  // text.
  EXPECT_DEATH(dorvane::add_edge(G.get(), 3, 0), "u is not a vertex");
  EXPECT_DEATH(dorvane::add_edge(G.get(), 0, 3), "v is not a vertex");
#endif
}

TEST(ReadGraph, AddsEachRecordInBothDirectionsInFileOrder) {
  struct Case {
    const char* name;
    const char* text;
    std::uint32_t num_edges;
    Lists lists;
  };
  // In the triangle, 0 2 gives 0:{2} and 2:{0}, then 0 1 extends vertex 0 to {2, 1} and starts
  // 1:{0}, and 2 1 gives 2:{0, 1} and 1:{0, 2}. The order within a list therefore follows the
  // records, not the vertex numbers.
  const Case cases[] = {
      {"one edge", "2 1\n0 1\n", 1, {{1}, {0}}},
      // 0 --- 2
      //  \   /
      //    1
      {"file order, either orientation", "3 3\n0 2\n0 1\n2 1\n", 3, {{2, 1}, {0, 2}, {0, 1}}},
      {"repeated edge", "2 2\n0 1\n1 0\n", 2, {{1, 1}, {0, 0}}},
      {"self-loop", "2 1\n1 1\n", 1, {{}, {1, 1}}},
      {"no edges", "3 0\n", 0, {{}, {}, {}}},
      {"no vertices", "0 0", 0, {}},
      {"any white space, signs", "2\t1\r\n\n  +0\v\f1", 1, {{1}, {0}}},
  };
  for (const Case& c : cases) {
    const GraphPtr G = read_text(dorvane::read_graph, c.text);
    // The expected vertex count is the length of lists, so a case must give an entry for each
    // vertex, empty ones included.
    const auto n = static_cast<std::uint32_t>(c.lists.size());
    EXPECT_EQ(G->_num_vertices, n) << c.name;
    EXPECT_EQ(G->_num_active_vertices, n) << c.name;
    EXPECT_EQ(G->_num_edges, c.num_edges) << c.name;
    EXPECT_EQ(lists_of(*G), c.lists) << c.name;
    EXPECT_EQ(active_flags(*G), std::vector<int>(n, 1)) << c.name;
  }
}

TEST(ReadGraph, TwoVertexFilePrintsABlankBeforeEachLineBreak) {
  const GraphPtr G = read_text(dorvane::read_graph, "2 1\n0 1\n");
  EXPECT_EQ(printed(G.get()), "0: 1 \n1: 0 \n");
}

TEST(ReadAdditionGraph, AddsEachArcInItsOwnDirectionAndIgnoresTheThirdNumber) {
  struct Case {
    const char* name;
    const char* text;
    std::uint32_t num_edges;
    Lists lists;
  };
  // With e = 1 the reader takes two records, as in the second case, where both arcs leave vertex 0
  // and no reverse node appears. The 99999999999 case shows that the ignored number need not fit
  // in 32 bits.
  const Case cases[] = {
      {"both directions given", "2 1 7\n0 1\n1 0\n", 1, {{1}, {0}}},
      {"one direction only", "3 1 -5\n0 1\n0 2\n", 1, {{1, 2}, {}, {}}},
      {"third number beyond 32 bits",
       "3 2 99999999999\n2 0\n2 1\n2 2\n1 2\n",
       2,
       {{}, {2}, {0, 1, 2}}},
      {"no arcs", "2 0 0", 0, {{}, {}}},
  };
  for (const Case& c : cases) {
    const GraphPtr G = read_text(dorvane::read_addition_graph, c.text);
    EXPECT_EQ(G->_num_vertices, c.lists.size()) << c.name;
    EXPECT_EQ(G->_num_edges, c.num_edges) << c.name;
    EXPECT_EQ(lists_of(*G), c.lists) << c.name;
  }
  EXPECT_EQ(printed(read_text(dorvane::read_addition_graph, "2 1 7\n0 1\n1 0\n").get()),
            "0: 1 \n1: 0 \n");
}

TEST(Readers, LeaveTheStreamRightBehindTheLastRecord) {
  // One text per entry of readers, in the same order. The second needs two records because its e =
  // 1 stands for two arcs.
  const char* const texts[] = {"2 1\n0 1 rest\n", "2 1 7\n0 1\n1 0 rest\n"};
  for (std::size_t r = 0; r < std::size(readers); ++r) {
    const File fp = open_text(texts[r]);
    const GraphPtr G(readers[r].read(fp.get()));
    char rest[16] = {};
    // fgets returns its buffer on success and null otherwise, so this checks that something was
    // left to read. The blank that starts the expected rest shows that even the character ending
    // the last number stays unread.
    EXPECT_EQ(std::fgets(rest, sizeof rest, fp.get()), rest) << readers[r].name;
    EXPECT_STREQ(rest, " rest\n") << readers[r].name;
  }
}

TEST(Readers, RecordsWithBadVerticesAreReportedAndSkipped) {
  struct Case {
    Reader read;
    const char* text;
    const char* report;
    Lists lists;
    std::uint32_t num_edges;  // the header's count, rejected records included
  };
  // In the first case n is 3, so 0 3, 3 -1 and -1 2 each fail and give one line apiece, even where
  // both numbers are bad. Only 1 2 is added, in both directions.
  const Case cases[] = {
      // The vertex count itself is out; u is reported before v; negatives too.
      {dorvane::read_graph,
       "3 4\n0 3\n3 -1\n-1 2\n1 2\n",
       "Edge 1 has bad vertex 3\nEdge 2 has bad vertex 3\nEdge 3 has bad vertex -1\n",
       {{}, {2}, {1}},
       4},
      // Arcs are counted from 1 over all 2 x e records.
      {dorvane::read_addition_graph,
       "3 2 0\n0 3\n2 1\n-4 0\n1 2\n",
       "Edge 1 has bad vertex 3\nEdge 3 has bad vertex -4\n",
       {{}, {2}, {1}},
       2},
  };
  for (const Case& c : cases) {
    // The capture must begin before the read, since the reports are written while the records are
    // being read.
    testing::internal::CaptureStderr();
    const GraphPtr G = read_text(c.read, c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report) << c.text;
    EXPECT_EQ(lists_of(*G), c.lists) << c.text;
    EXPECT_EQ(G->_num_edges, c.num_edges) << c.text;
  }
}

// Random small files of valid numbers, some of them no vertex, with random white space, read by
// both readers and checked against a direct construction of the lists and reports.
TEST(Readers, RandomFilesMatchADirectConstruction) {
  // The fixed seed repeats the same files on each run with the same standard library, so a failing
  // round can be reproduced.
  std::mt19937 random(20240611);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const char* const spaces[] = {" ", "\n", "\t", "  ", "\r\n", "\v", "\f"};
  for (int round = 0; round < 300; ++round) {
    // Even rounds exercise read_graph and odd rounds read_addition_graph, 150 files each.
    const bool arcs = round % 2 == 1;
    const int n = pick(0, 6);
    const int e = pick(0, 8);
    std::vector<int> numbers = {n, e};
    if (arcs) {
      numbers.push_back(pick(-9, 9));
    }
    const int num_records = arcs ? 2 * e : e;
    Lists lists(static_cast<std::size_t>(n));
    std::string report;
    for (int record = 1; record <= num_records; ++record) {
      // The range reaches two numbers below 0 and two from n upwards, so bad records are common.
      // With n = 0 every record is bad.
      const int u = pick(-2, n + 1);
      const int v = pick(-2, n + 1);
      // Bad records go into the file as well: the reader counts them, and leaving them out would
      // make the file shorter than its header says.
      numbers.insert(numbers.end(), {u, v});
      const auto bad = [n](int x) { return x < 0 || x >= n; };
      if (bad(u) || bad(v)) {
        report += "Edge " + std::to_string(record) + " has bad vertex " +
                  std::to_string(bad(u) ? u : v) + "\n";
        continue;
      }
      lists[static_cast<std::size_t>(u)].push_back(static_cast<std::uint32_t>(v));
      if (!arcs) {
        // Appending to u first and v second matches the reader, so a self-loop u u puts u into its
        // own list twice.
        lists[static_cast<std::size_t>(v)].push_back(static_cast<std::uint32_t>(u));
      }
    }
    std::string text = spaces[pick(0, 6)];
    for (const int x : numbers) {
      // A plus sign goes before about a quarter of the non-negative numbers. Negative ones get
      // none, because a token such as +-1 is rejected.
      text += x >= 0 && pick(0, 3) == 0 ? "+" : "";
      text += std::to_string(x);
      // Each number is followed by white space, or two neighbours such as 1 and 2 would run
      // together as 12.
      text += spaces[pick(0, 6)];
    }
    testing::internal::CaptureStderr();
    const GraphPtr G = read_text(arcs ? dorvane::read_addition_graph : dorvane::read_graph, text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report) << "text: '" << text << "'";
    EXPECT_EQ(lists_of(*G), lists) << "text: '" << text << "'";
    EXPECT_EQ(G->_num_edges, static_cast<std::uint32_t>(e)) << "text: '" << text << "'";
  }
}

TEST(ReadersDeathTest, UnreadableHeaderOrRecordEndsTheProgram) {
  // Longer than the 40 characters that a message quotes, so the expected text is the first 40
  // followed by three dots.
  const std::string long_token(50, 'a');
  struct Case {
    Reader read;
    std::string text;
    std::string message;
  };
  // Must keep ending in a comma and a blank: the case after the loop cuts off those two characters
  // and appends its own wording for a failed read.
  const std::string vertex_count = "Expected a vertex count from 0 to 2147483647 in the header, ";
  const std::string edge_count = "Expected an edge count from 0 to 2147483647 in the header, ";
  // The numbers sit at the edges of the ranges: 2147483648 is one above the largest count, and
  // 4294967296 would become the valid vertex 0 if it were cut to 32 bits. The token 2x shows that
  // digits followed by other characters are refused as a whole.
  const Case cases[] = {
      {dorvane::read_graph, "", vertex_count + "found the end of the file\n"},
      {dorvane::read_graph, " \n\t", vertex_count + "found the end of the file\n"},
      {dorvane::read_graph, "x 1", vertex_count + "found \"x\"\n"},
      {dorvane::read_graph, "-2 1", vertex_count + "found \"-2\"\n"},
      {dorvane::read_graph, "2147483648 0", vertex_count + "found \"2147483648\"\n"},
      {dorvane::read_graph, "2", edge_count + "found the end of the file\n"},
      {dorvane::read_graph, "2 -1\n", edge_count + "found \"-1\"\n"},
      {dorvane::read_graph, "2 1\n0",
       "Expected a vertex number in edge 1, found the end of the file\n"},
      {dorvane::read_graph, "3 2\n0 1\n1 2x\n",
       "Expected a vertex number in edge 2, found \"2x\"\n"},
      {dorvane::read_graph, "3 1\n+-1 0", "Expected a vertex number in edge 1, found \"+-1\"\n"},
      {dorvane::read_graph, "3 1\n- 0", "Expected a vertex number in edge 1, found \"-\"\n"},
      {dorvane::read_graph, "3 1\n0 4294967296",
       "Expected a vertex number in edge 1, found \"4294967296\"\n"},
      {dorvane::read_graph, "3 1\n" + long_token,
       "Expected a vertex number in edge 1, found \"" + long_token.substr(0, 40) + "...\"\n"},
      {dorvane::read_addition_graph, "2 1",
       "Expected a third number in the header, found the end of the file\n"},
      {dorvane::read_addition_graph, "2 1 z",
       "Expected a third number in the header, found \"z\"\n"},
      {dorvane::read_addition_graph, "2 1 7\n0 1\n",
       "Expected a vertex number in edge 2, found the end of the file\n"},
  };
  for (const Case& c : cases) {
    // The block runs in a child process and must end it with status 255. If the reader returned
    // instead, the test would fail.
    EXPECT_EXIT(
        {
          allow_unreleased_memory();
          const File fp = open_text(c.text);
          (void)c.read(fp.get());
        },
        testing::ExitedWithCode(failure_exit), exactly(c.message))
        << "text: '" << c.text << "'";
  }
  // A stream that cannot be read at all.
  EXPECT_EXIT(
      {
        allow_unreleased_memory();
        const File fp(std::fopen("/dev/null", "w"));
        (void)dorvane::read_graph(fp.get());
      },
      testing::ExitedWithCode(failure_exit),
      exactly(vertex_count.substr(0, vertex_count.size() - 2) +
              ", but reading failed: Bad file descriptor\n"));
}

TEST(AllocationDeathTest, FailuresPrintTheSystemMessageAndExitWith255) {
  // The line break belongs to the prefix, so the colon that perror adds starts the second line.
  const std::string record_message = "malloc error\n: Cannot allocate memory\n";
  struct Case {
    const char* name;
    // Runs in the child, so arming the countdown there leaves the parent's ledger alone and the
    // cases stay independent.
    std::function<void()> action;
    std::string message;
  };
  const Case cases[] = {
      {"graph record",
       [] {
         fail_allocations_after(0);
         (void)dorvane::make_graph(2);
       },
       "malloc: Cannot allocate memory\n"},
      {"pointer array",
       [] {
         // The graph record uses up the one success, and the pointer array is the first request to
         // fail.
         fail_allocations_after(1);
         (void)dorvane::make_graph(2);
       },
       record_message},
      {"second vertex record",
       [] {
         // Graph record, pointer array and vertex 0 succeed; the fourth request, for vertex 1,
         // fails.
         fail_allocations_after(3);
         (void)dorvane::make_graph(2);
       },
       record_message},
      {"list node of add_edge",
       [] {
         // The graph is built before the countdown is armed, so the node is the first allocation
         // to fail.
         Graph* G = dorvane::make_graph(2);
         fail_allocations_after(0);
         dorvane::add_edge(G, 0, 1);
       },
       record_message},
      {"second list node of a record",
       [] {
         // Opened before arming, so that opening and filling the stream cannot use up any of the
         // counted successes.
         const File fp = open_text("2 1\n0 1\n");
         fail_allocations_after(4 + 1);  // graph, array, two vertices, first node
         (void)dorvane::read_graph(fp.get());
       },
       record_message},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          allow_unreleased_memory();
          c.action();
        },
        testing::ExitedWithCode(failure_exit), exactly(c.message))
        << c.name;
  }
}

TEST(DeleteLowerDegreeVertices, MarksVerticesOfDegreeBelowKMinusOne) {
  // Degrees 0, 1, 2, 3 for vertices 0 to 3 (arcs out of each vertex).
  const auto build = [] {
    GraphPtr G(dorvane::make_graph(4));
    // Vertex u gets arcs to 0 up to u - 1, which makes its _degree equal to u; vertex 0 gets none.
    for (std::uint32_t u = 1; u < 4; ++u) {
      for (std::uint32_t i = 0; i < u; ++i) {
        dorvane::add_edge(G.get(), u, i);
      }
    }
    return G;
  };
  struct Case {
    std::vector<int> active;
    std::uint32_t k;
    std::uint32_t num_active;
  };
  // For k = 3 the threshold is 2, so degrees 0 and 1 are marked and vertices 2 and 3 stay. For k =
  // 5 the threshold 4 lies above the highest degree, 3, and no vertex stays.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0, 0},  // k - 1 wraps to the largest unsigned value
      {{1, 1, 1, 1}, 1, 4}, {{0, 1, 1, 1}, 2, 3}, {{0, 0, 1, 1}, 3, 2}, {{0, 0, 0, 0}, 5, 0},
  };
  for (const Case& c : cases) {
    // Marks persist in a graph, so each case starts from a new one.
    const GraphPtr G = build();
    // Taken before the pass to show that it only sets flags: lists and degrees of marked vertices
    // and their neighbours stay the same.
    const Lists before = lists_of(*G);
    dorvane::delete_lower_degree_vertices(G.get(), c.k);
    EXPECT_EQ(active_flags(*G), c.active) << "k = " << c.k;
    EXPECT_EQ(G->_num_active_vertices, c.num_active) << "k = " << c.k;
    EXPECT_EQ(lists_of(*G), before) << "k = " << c.k;
  }
}

TEST(DeleteLowerDegreeVertices, RepeatedPassesCountEachDeletedVertexOnce) {
  // The degrees are 0, 1, 1, 0. With k = 2 the first pass marks vertices 0 and 3 and the count
  // falls from 4 to 2; if the second pass counted them again it would fall to 0.
  const GraphPtr G = read_text(dorvane::read_graph, "4 1\n1 2\n");
  dorvane::delete_lower_degree_vertices(G.get(), 2);
  dorvane::delete_lower_degree_vertices(G.get(), 2);
  EXPECT_EQ(active_flags(*G), (std::vector<int>{0, 1, 1, 0}));
  EXPECT_EQ(G->_num_active_vertices, 2U);
  dorvane::delete_lower_degree_vertices(G.get(), 0);
  EXPECT_EQ(G->_num_active_vertices, 0U);
}

TEST(PrintGraph, LongListsAndManyVerticesMatchTheLineFormat) {
  constexpr std::uint32_t n = 100000;
  const GraphPtr G(dorvane::make_graph(n));
  std::string expected_seven = "7: ";
  for (std::uint32_t i = 0; i < 3000; ++i) {
    // The product stays below 2^32, since 2999 * 7919 = 23749081. As 7919 shares no factor with
    // 100000, the 3000 neighbours all differ and jump about: i = 13 gives 102947 % 100000 = 2947.
    const std::uint32_t v = i * 7919 % n;
    dorvane::add_edge(G.get(), 7, v);
    expected_seven += std::to_string(v) + " ";
  }
  std::string expected;
  for (std::uint32_t i = 0; i < n; ++i) {
    // The line for vertex 7 was assembled during the insertions and lacks only its line break; all
    // other vertices have empty lists.
    expected += i == 7 ? expected_seven : std::to_string(i) + ": ";
    expected += '\n';
  }
  EXPECT_EQ(printed(G.get()), expected);
}

TEST(FreeGraph, ReleasesEveryAllocation) {
  const std::int64_t before = ledger().live;
  struct Case {
    Reader read;
    const char* text;
    std::int64_t blocks;  // graph record, pointer array, vertex records, list nodes
  };
  // Each read_graph record costs two nodes, the self-loop 1 1 included, so three records make 6.
  // For arcs, e = 1 means two records with one node each.
  const Case cases[] = {
      {dorvane::read_graph, "3 3\n0 1\n1 1\n0 1\n", 2 + 3 + 6},
      {dorvane::read_addition_graph, "3 1 0\n0 1\n1 0\n", 2 + 3 + 2},
      {dorvane::read_graph, "0 0\n", 2},
  };
  for (const Case& c : cases) {
    Graph* G = nullptr;
    {
      // The inner block closes the stream before the blocks are counted, so nothing belonging to
      // the stream can enter the difference.
      const File fp = open_text(c.text);
      G = c.read(fp.get());
    }
    EXPECT_LE(ledger().live - before, c.blocks) << c.text;  // a zero-length array may be null
    EXPECT_GE(ledger().live - before, c.blocks - 1) << c.text;
    dorvane::free_graph(G);
    EXPECT_EQ(ledger().live, before) << c.text;
  }
  dorvane::free_graph(nullptr);
  EXPECT_EQ(ledger().live, before);
}

TEST(FreeVertex, LeavesAnEmptyListThatCanGrowAgain) {
  const std::int64_t before = ledger().live;
  Graph* G = nullptr;
  {
    const File fp = open_text("3 2\n0 1\n0 2\n");
    G = dorvane::read_graph(fp.get());
  }
  dorvane::free_vertex(G->_vertex[0]);
  // Four nodes were read, two of them in vertex 0's list. After their release the graph record,
  // the pointer array, three vertex records and two nodes remain, 7 blocks in all.
  EXPECT_EQ(ledger().live - before, 2 + 3 + 2);
  EXPECT_EQ(lists_of(*G), (Lists{{}, {0}, {0}}));
  // Appending works again only because free_vertex cleared the list pointers; a stale _tail would
  // still refer to a released node. lists_of then checks the new _tail and _degree.
  dorvane::add_edge(G, 0, 2);
  EXPECT_EQ(lists_of(*G), (Lists{{2}, {0}, {0}}));
  dorvane::free_graph(G);  // frees vertex 0's new node once, and nothing twice
  EXPECT_EQ(ledger().live, before);
}

}  // namespace
