// The request for one korvex run, whoever makes it (the classic positional command
// line, its fast form, the named command line, a front end such as the Python module or the R
// package), and the one function that turns a request into the run's inputs: the graph
// read or built, the parameters checked and the query vertices resolved, in the order of checks
// of the form it came from, so that a bad request gets the same first refusal it always got.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graph-store/graph.hpp"
#include "parallel/distributed_run.hpp"
#include "readers/input_graph.hpp"

namespace run {

using graph::graph_enum_t;

// Who asked for the run. The form decides how the graph and the query vertices are read, which
// messages a refusal gets and in which order the checks come.
enum class Form {
  // korvex <graph> <gamma> <mu> <query vertex file> <output file> [<min size>]: the output is
  // refused when it is an input, the graph is read by graph::read_graph, gamma then mu are
  // checked, the count-first query vertex file is read; messages end with a line end.
  classic_positional,
  // korvex --engine fast <the same arguments>: the same order, the graph read without side
  // structures, the fast form's query file messages.
  fast_positional,
  // The named command line: its option parser has checked every value already. Standard input
  // is refused under MPI, the graph is read by readers::read_input, then the queries are
  // resolved (--query names, then each --query-file, or every vertex).
  named,
  // A program or a notebook handing values: the parameters are checked first (gamma, mu,
  // min_size, max_results, time_limit, threads, in that order), then the graph is read or
  // built, then the queries are resolved (ids, then names, then files).
  front_end,
};

enum class Engine { classic, fast };

// A graph handed over in memory: num_vertices vertices, the edge {ends[2k], ends[2k + 1]} for
// each k. Repeats and self-loops are kept as the numbered graph file reader keeps them, so that
// the search sees the lists the command line builds from the same edges.
struct EdgeList {
  graph_enum_t num_vertices = 0;
  std::vector<graph_enum_t> ends;

  friend bool operator==(const EdgeList&, const EdgeList&) = default;
};

// mu of a run with every vertex a query vertex and no mu given: such a run's sets do not depend
// on mu, and the search is far slower at mu 1 (whose bounds prune little) than below it.
constexpr double all_queries_mu = 0.5;

// Everything a run is asked to do: a plain value, which any front end fills in.
struct Request {
  Form form = Form::front_end;
  // The graph: the file at graph_path ("-": standard input, named form only), or edges when
  // they are set (front ends only; graph_path then only names the graph in messages).
  std::string graph_path;
  std::optional<EdgeList> edges;
  readers::ReadOptions read;  // how the named form and front ends read a graph file
  double gamma = 1;           // every member has >= gamma x (|S| - 1) neighbours in S
  std::optional<double> mu;   // at least mu x |S| members are query vertices; none: only with
                              // all_queries, and then all_queries_mu
  // The query vertices, in this order: query_ids, query_names, each of query_files; or every
  // vertex when all_queries is set. A name is a vertex's name in a named graph, its number in a
  // numbered one. The positional forms give exactly one count-first query vertex file.
  std::vector<graph_enum_t> query_ids;
  std::vector<std::string> query_names;
  std::vector<std::string> query_files;
  bool all_queries = false;
  std::int64_t min_size = 1;      // smallest set reported (the positional forms take any value)
  std::int64_t max_results = -1;  // stop after this many sets; -1: no limit
  double time_limit = -1;         // seconds; -1: no limit
  Engine engine = Engine::fast;
  int threads = 1;                   // search threads per process; 0: every usable core
  parallel::ProcessWorld processes;  // this process of an MPI job (one process by default)
  // The output file of the positional forms, refused before anything is read when it is the
  // graph or the query vertex file; the other forms check their outputs themselves.
  std::string output;
};

// The inputs of a run once its request is built: the graph with its names, the query
// vertices in the order asked (repeats kept), the checked parameters and the limits.
struct RunInput {
  readers::InputGraph graph;  // graph.G the graph; names for a named graph
  std::vector<graph_enum_t> queries;
  std::vector<readers::QueryFileReport> query_files;  // how the named form read each file
  double gamma = 1;
  double mu = 1;
  std::int32_t min_size = 1;  // clamped to the range of int32
  std::int64_t max_results = -1;
  double time_limit = -1;
  Engine engine = Engine::fast;
  int threads = 1;  // at least 1 (0 in the request: every usable core)
  parallel::ProcessWorld processes;
};

// The front end form's message (without its line end) for the first parameter out of range,
// none when all are good: gamma in [0.5, 1]; mu given unless all_queries, and in (0, 1];
// min_size at least 1; max_results -1 or at least 1; time_limit -1 or above 0; threads at
// least 0.
[[nodiscard]] std::optional<std::string> parameter_problem(const Request& request);

// Builds the run that request asks for (see Form for the order of each form's checks). Raises
// common::Failure with the message and status of the first check that fails: the output that
// is an input, a graph or query file that cannot be read or is malformed, a parameter out of
// range, a query that names no vertex, memory that cannot be had. Nothing is written.
[[nodiscard]] RunInput build_run(const Request& request);

// As build_run(request), for a front end that has built the graph already (from its own labels):
// graph takes the place of request's graph; every other check keeps its place.
[[nodiscard]] RunInput build_run(const Request& request, readers::InputGraph graph);

// The graph of edges, built as build_run builds it (no side structures, as the command line's
// read_graph(path) builds none for a graph of this size). Raises common::Failure(1) for an end
// outside 0 .. num_vertices - 1 and for a graph too large for the memory the process may use.
[[nodiscard]] graph::GraphPtr graph_of_edges(const EdgeList& edges);

// graph_of_edges(EdgeList{num_vertices, ends}), without a copy of ends.
[[nodiscard]] graph::GraphPtr graph_of_edges(graph_enum_t num_vertices,
                                             std::span<const graph_enum_t> ends);

}  // namespace run
