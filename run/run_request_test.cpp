// Tests of the run builder: the order of refusals of every form (which error a bad request
// gets first), the graph and queries of each source, and the parameters of the built run.
#include "run/run_request.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "testing/test_support.hpp"

namespace {

using run::graph_enum_t;
using test_support::temp_path;
using test_support::write_file;

//   0 --- 1
//    \   /
//     \ /
//      2 --- 3
const std::string small_graph = "4 4\n0 1\n0 2\n1 2\n2 3\n";

// The message of the failure that build_run raised, or none; a failure's status must be 1.
std::optional<std::string> refusal(const run::Request& request) {
  // The built run is thrown away, as only the refusal matters here.
  try {
    (void)run::build_run(request);
  } catch (const common::Failure& f) {
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A wrong
    // status is recorded and the message still goes back to the caller.
    EXPECT_EQ(f.status(), 1) << f.message();
    return f.message();
  }
  // The request was accepted. Callers that expect a refusal fail on the empty optional.
  return std::nullopt;
}

// Gets the expected text by raising the same kind of failure for ENOENT and catching it, so the
// system's own wording is not spelled out in the tests.
std::string missing_file_message(const std::string& prefix, const std::string& path) {
  try {
    common::fail_system(1, prefix, ENOENT);
  } catch (const common::Failure& f) {
    (void)path;
    return f.message();
  }
  return {};
}

// googletest makes a new fixture for each test, so the input files are written again every time
// and a case may change its request freely. The output is only a path here; the fixture does not
// create it.
class RunRequest : public testing::Test {
 protected:
  // A good positional request of form, which each case then spoils.
  [[nodiscard]] run::Request positional(run::Form form) const {
    run::Request request;
    request.form = form;
    request.graph_path = graph;
    request.gamma = 0.5;
    request.mu = 0.5;
    request.query_files = {queries};
    request.output = out;
    return request;
  }

  std::string graph = write_file("run-graph", small_graph);
  // A count of 2, then vertices 3 and 0. The falling order lets a test see that file order is kept
  // and nothing is sorted.
  std::string queries = write_file("run-queries", "2 3 0\n");
  std::string out = temp_path("run-out");
};

// The positional forms refuse, in this order: the output that is an input, a graph that cannot
// be read, gamma, mu, the query vertex file. Each case spoils the request at one place or more;
// the first refusal in that order is the one given.
TEST_F(RunRequest, PositionalFormsRefuseInTheirOrder) {
  const std::string gamma = "Gamma must be between 0.5 and 1\n";
  const std::string mu = "Mu must be a positive real less than or equal to 1\n";
  const std::string no_queries = missing_file_message("Unable to open query vertex file", "");
  // Names the fixture's good graph, so the case that expects it must leave graph_path alone.
  const std::string same = "Output file \"" + graph + "\" is the same file as the graph file";
  struct Case {
    const char* name;
    bool same_output, bad_graph, bad_gamma, bad_mu, bad_queries;
    std::string first;  // the start of the message
  };
  // Each row mends the fault the row before it expected and keeps all the later ones. That a given
  // message comes first therefore shows its check runs before those of the faults still present.
  const std::vector<Case> cases = {
      {"output is the graph", true, false, true, true, true, same},
      {"graph before gamma", false, true, true, true, true, "Unable to open"},
      {"gamma before mu", false, false, true, true, true, gamma},
      {"mu before the queries", false, false, false, true, true, mu},
      {"queries", false, false, false, false, true, no_queries},
  };
  for (const run::Form form : {run::Form::classic_positional, run::Form::fast_positional}) {
    for (const Case& c : cases) {
      run::Request request = positional(form);
      if (c.bad_graph) {
        request.graph_path = temp_path("no-such-graph");
      }
      // Set after the graph path, so the output equals whichever graph the case uses.
      if (c.same_output) {
        request.output = request.graph_path;
      }
      if (c.bad_gamma) {
        request.gamma = 0.4;
      }
      if (c.bad_mu) {
        // 0 is the excluded end of mu's range, while 0.4 above lies just under gamma's included
        // end.
        request.mu = 0;
      }
      if (c.bad_queries) {
        request.query_files = {temp_path("no-such-queries")};
      }
      const std::optional<std::string> message = refusal(request);
      // ASSERT, because the next check dereferences the message.
      ASSERT_TRUE(message) << c.name;
      // Compares only as many characters as the expected start has, so a path or system text may
      // follow it.
      EXPECT_EQ(message->substr(0, c.first.size()), c.first)
          << c.name << " (form " << static_cast<int>(form) << "): " << *message;
    }
  }
}

TEST_F(RunRequest, PositionalFormsNameQueryFaultsInTheirOwnWords) {
  run::Request request = positional(run::Form::classic_positional);
  // Promises three vertices and lists two. The classic form reports how many it found, 2 of 3,
  // while the fast form names the first one missing, number 3.
  request.query_files = {write_file("run-short-queries", "3 1 2")};
  EXPECT_EQ(refusal(request), "Query vertex file \"" + request.query_files[0] +
                                  "\" ends after 2 of its 3 query vertices\n");
  request.form = run::Form::fast_positional;
  EXPECT_EQ(refusal(request),
            "Query vertex file \"" + request.query_files[0] + "\" ends before query vertex 3\n");
  for (const run::Form form : {run::Form::classic_positional, run::Form::fast_positional}) {
    request.form = form;
    // One query vertex, number 4, in a graph whose vertices are 0 to 3. In the message the
    // position counts from 1 and the vertex from 0, hence "query vertex 1 is 4".
    request.query_files = {write_file("run-far-queries", "1 4")};
    EXPECT_EQ(refusal(request),
              "Query vertex file \"" + request.query_files[0] +
                  "\": query vertex 1 is 4, which is not a vertex of the graph (it "
                  "has 4 vertices, numbered from 0)\n");
  }
}

// A front end's parameters are checked before its graph is read, in the order of
// parameter_problem; then the graph, then its queries.
TEST_F(RunRequest, FrontEndChecksParametersBeforeTheGraph) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*spoil)(run::Request&);
    std::string message;
  };
  // Most parameter rows also break the next parameter in the order, so the expected message shows
  // which of two neighbouring checks runs first.
  const std::vector<Case> cases = {
      {"gamma first",
       [](run::Request& s) {
         // Both values are out of range; gamma is the one that must be reported.
         s.gamma = 2;
         s.mu = 7;
       },
       "Gamma must be between 0.5 and 1\n"},
      {"mu missing", [](run::Request& s) { s.mu.reset(); },
       "mu is required unless every vertex is a query vertex: the least share of query vertices "
       "in a group, above 0 and at most 1\n"},
      {"mu",
       [](run::Request& s) {
         s.mu = 1.5;
         s.min_size = 0;
       },
       "Mu must be a positive real less than or equal to 1\n"},
      {"min size",
       [](run::Request& s) {
         s.min_size = 0;
         s.max_results = 0;
       },
       "min_size must be a positive whole number, not 0\n"},
      {"max results",
       [](run::Request& s) {
         s.max_results = 0;
         s.time_limit = 0;
       },
       "max_results must be a positive whole number, not 0\n"},
      {"time limit",
       [](run::Request& s) {
         s.time_limit = 0;
         s.threads = -1;
       },
       "time_limit must be a positive number of seconds, not 0\n"},
      {"threads", [](run::Request& s) { s.threads = -1; },
       "threads must be a positive whole number, not -1\n"},
      {"graph after every parameter", [](run::Request& s) { s.query_ids = {9}; },
       ""},  // the graph cannot be read: its message
      {"query id",
       [](run::Request& s) {
         // Edges replace the missing file, so the graph builds and the query id is the only fault
         // left.
         s.graph_path.clear();
         s.edges = run::EdgeList{4, {0, 1}};
         // One past the last vertex: four vertices are numbered 0 to 3.
         s.query_ids = {4};
       },
       "Query vertex 4 is not a vertex of the graph (it has 4 vertices, numbered from 0)\n"},
      {"query name",
       [](run::Request& s) {
         // graph_path still names the missing file, but edges take its place, so the refusal comes
         // from resolving the name "x".
         s.edges = run::EdgeList{4, {0, 1}};
         s.query_names = {"x"};
       },
       ""},  // readers::resolve_query's message
  };
  for (const Case& c : cases) {
    run::Request request;
    // Every case starts from a graph that cannot be read. A parameter message therefore proves
    // that the parameters were checked before the file was opened.
    request.graph_path = temp_path("no-such-graph");
    request.gamma = 0.5;
    request.mu = 0.5;
    c.spoil(request);
    const std::optional<std::string> message = refusal(request);
    ASSERT_TRUE(message) << c.name;
    // An empty expected message marks a refusal worded by other code. It is tested only for the
    // absence of "must", a word found in each out-of-range parameter message.
    if (!c.message.empty()) {
      EXPECT_EQ(*message, c.message) << c.name;
    } else {
      EXPECT_EQ(message->find("must"), std::string::npos) << c.name << ": " << *message;
    }
  }
}

// Covers the two places where "-" can stand, the graph and the query files, one at a time.
TEST_F(RunRequest, NamedFormRefusesStandardInputUnderMpiBeforeReading) {
  run::Request request;
  request.form = run::Form::named;
  request.graph_path = "-";
  request.gamma = 0.5;
  // With every vertex asked for there is no query file, so the graph path alone causes the first
  // refusal.
  request.all_queries = true;
  // More than one process is what brings the check into play; with a single one "-" would be read.
  request.processes = {0, 2};
  EXPECT_EQ(refusal(request),
            "Standard input reaches process 0 alone under MPI: give the graph and the query files "
            "by their paths, not \"-\"\n");
  // Now the graph is a real file and the query list holds the "-". mu is still unset, which does
  // not matter, as the refusal comes before anything is read.
  request.graph_path = graph;
  request.query_files = {"-"};
  request.all_queries = false;
  EXPECT_EQ(refusal(request),
            "Standard input reaches process 0 alone under MPI: give the graph and the query files "
            "by their paths, not \"-\"\n");
}

// Every source gives the same graph and queries: the numbered file read by each form, and the
// same edges in memory.
TEST_F(RunRequest, BuildsTheSameRunFromEverySource) {
  std::vector<run::Request> requests;
  for (const run::Form form : {run::Form::classic_positional, run::Form::fast_positional}) {
    requests.push_back(positional(form));
  }
  // Reuses the count-first query file. The expected queries 3 and 0 show that this form too takes
  // the leading 2 as a count and not as a vertex.
  run::Request named = positional(run::Form::named);
  named.output.clear();
  requests.push_back(named);
  run::Request front;
  // The pairs 0-1, 0-2, 1-2 and 2-3, the same four edges in the same order as the graph file.
  front.edges = run::EdgeList{4, {0, 1, 0, 2, 1, 2, 2, 3}};
  front.gamma = 0.5;
  front.mu = 0.5;
  // One vertex by id and one by name. Ids are resolved before names, which gives the 3, 0 order of
  // the query file.
  front.query_ids = {3};
  front.query_names = {"0"};
  requests.push_back(front);
  for (const run::Request& request : requests) {
    const run::RunInput input = run::build_run(request);
    // Printed with each check, as the form's number tells which of the four requests failed.
    const int form = static_cast<int>(request.form);
    // Must stop the test on a null graph, since the lines after it dereference the pointer.
    ASSERT_TRUE(input.graph.G) << form;
    EXPECT_EQ(input.graph.G->num_vertices, 4) << form;
    // Each undirected edge counts once, so the four input lines give 4.
    EXPECT_EQ(input.graph.G->num_edges, 4) << form;
    EXPECT_EQ(input.queries, (std::vector<graph_enum_t>{3, 0})) << form;
    EXPECT_EQ(input.gamma, 0.5) << form;
    EXPECT_EQ(input.mu, 0.5) << form;
    EXPECT_EQ(input.threads, 1) << form;
  }
}

TEST_F(RunRequest, EveryVertexWithoutMuSearchesAtTheDefaultMu) {
  run::Request request;
  // Vertex 2 has no edge, yet it must still appear among the query vertices.
  request.edges = run::EdgeList{3, {0, 1}};
  request.gamma = 1;
  request.all_queries = true;
  // Passes the parameter check, which sets only a lower bound, and is then cut to the largest
  // int32 value, 2,147,483,647.
  request.min_size = 5'000'000'000;
  const run::RunInput input = run::build_run(request);
  EXPECT_EQ(input.queries, (std::vector<graph_enum_t>{0, 1, 2}));
  EXPECT_EQ(input.mu, run::all_queries_mu);
  EXPECT_EQ(input.min_size, INT32_MAX);
}

TEST(RunGraph, RefusesAnEdgeEndOutsideTheGraph) {
  // Two vertices are numbered 0 and 1, so an end of 2 is one too far. The next line tries the
  // other side of the range with -1.
  EXPECT_THROW((void)run::graph_of_edges(run::EdgeList{2, {0, 2}}), common::Failure);
  EXPECT_THROW((void)run::graph_of_edges(run::EdgeList{2, {-1, 0}}), common::Failure);
  // The same edge given in both directions is kept as two edges, not merged into one.
  EXPECT_EQ(run::graph_of_edges(run::EdgeList{2, {0, 1, 1, 0}})->num_edges, 2);
}

}  // namespace
