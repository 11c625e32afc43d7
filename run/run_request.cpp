// The one builder of a run from its request: the checks that come before the graph, the
// graph, the checks that come after it and the query vertices, each form in its own order.
#include "run/run_request.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "common/failure.hpp"
#include "common/same_file.hpp"
#include "common/usable_cores.hpp"
#include "run/query_files.hpp"

namespace run {

namespace {

// The positional forms' ranges of gamma and mu; the negated tests also refuse a not-a-number.
void check_gamma_and_mu(double gamma, double mu) {
  // Both ends are in range: 0.5 and 1 pass, 0.49 is refused. Gamma is tested first, so a request
  // with both values bad is told about gamma.
  if (!(gamma >= 0.5 && gamma <= 1)) {
    common::fail(1, "Gamma must be between 0.5 and 1\n");
  }
  // The positional forms pass a missing mu as 0, which this test refuses like any other value out
  // of range.
  if (!(mu > 0 && mu <= 1)) {
    common::fail(1, "Mu must be a positive real less than or equal to 1\n");
  }
}

// Under MPI only process 0 is given the job's standard input (mpirun hands the others none):
// the other processes would read an empty graph or query file.
void refuse_standard_input_under_mpi(const Request& request) {
  // A single process owns its standard input, so "-" stays allowed there.
  if (request.processes.size <= 1) {
    return;
  }
  // The whole list of query files is searched, so a "-" behind ordinary paths is found too.
  if (request.graph_path == "-" ||
      std::ranges::find(request.query_files, "-") != request.query_files.end()) {
    common::fail(1,
                 "Standard input reaches process 0 alone under MPI: give the graph and the "
                 "query files by their paths, not \"-\"\n");
  }
}

// What each form checks before it reads anything.
void check_before_graph(const Request& request) {
  switch (request.form) {
    case Form::classic_positional:
    case Form::fast_positional:
      // Nothing is opened for writing before this: the output must be none of the inputs.
      common::refuse_same_file(request.output, "Output file", request.graph_path, "the graph file");
      // at(0) throws std::out_of_range when a positional request lists no query file. As this runs
      // before the graph is loaded, finish_run can count on that first entry.
      common::refuse_same_file(request.output, "Output file", request.query_files.at(0),
                               "the query vertex file");
      return;
    case Form::named:
      // This form's gamma, mu and limits are tested neither here nor in finish_run, so its caller
      // must hand in values already in range.
      refuse_standard_input_under_mpi(request);
      return;
    case Form::front_end:
      // parameter_problem gives its text without a line end, which is added here. Passing the text
      // as an argument keeps a percent sign in it from being read as a format.
      if (const std::optional<std::string> problem = parameter_problem(request)) {
        common::fail(1, "%s\n", problem->c_str());
      }
      return;
  }
}

// Fills in the graph and its source alone, for graphs whose vertices are known by number. The
// graph is moved in, so the result takes over the caller's pointer.
readers::InputGraph numbered_graph(graph::GraphPtr G, const std::string& path) {
  readers::InputGraph input;
  input.G = std::move(G);
  input.source = path;
  return input;
}

// The positional forms take just the warnings setting from request.read and pay no heed to
// request.edges. The other two prefer edges and otherwise give the reader all the options.
readers::InputGraph load_graph(const Request& request) {
  switch (request.form) {
    case Form::classic_positional:
      return numbered_graph(
          graph::read_graph(request.graph_path,
                            graph::ReadOptions{.warnings = request.read.warnings}),
          request.graph_path);
    case Form::fast_positional:
      // The two extra arguments are the sole difference from the classic call: they make the
      // reader leave out the side structures.
      return numbered_graph(
          graph::read_graph(request.graph_path,
                            graph::ReadOptions{.warnings = request.read.warnings}, -1, -1),
          request.graph_path);
    case Form::named:
    case Form::front_end:
      break;
  }
  // Edges in memory win over a path. The path is then not opened and serves as the source name.
  if (request.edges) {
    return numbered_graph(graph_of_edges(*request.edges), request.graph_path);
  }
  return readers::read_input(request.graph_path, request.read);
}

// Vertices run from 0 to num_vertices - 1, so in a graph of 4 vertices 3 passes, while 4 and -1
// are refused.
void check_query_id(graph_enum_t vertex, const graph::Graph& G) {
  if (vertex < 0 || vertex >= G.num_vertices) {
    common::fail(1,
                 "Query vertex %d is not a vertex of the graph (it has %d vertices, numbered "
                 "from 0)\n",
                 vertex, G.num_vertices);
  }
}

// The query vertices of the named form and of front ends, in the order of Request.
std::vector<graph_enum_t> resolve_queries(const Request& request, const readers::InputGraph& input,
                                          std::vector<readers::QueryFileReport>& files) {
  std::vector<graph_enum_t> queries;
  // Returns before the three lists are looked at, so ids, names and files given along with
  // all_queries have no effect.
  if (request.all_queries) {
    queries.resize(static_cast<std::size_t>(input.G->num_vertices));
    for (graph_enum_t v = 0; v < input.G->num_vertices; ++v) {
      queries[static_cast<std::size_t>(v)] = v;
    }
    return queries;
  }
  for (const graph_enum_t vertex : request.query_ids) {
    check_query_id(vertex, *input.G);
    queries.push_back(vertex);
  }
  const std::string where = request.form == Form::named ? "--query" : "queries";
  for (const std::string& query : request.query_names) {
    queries.push_back(readers::resolve_query(input, query, where));
  }
  for (const std::string& path : request.query_files) {
    // emplace_back adds one report per file, in the order of query_files, for the reader to fill
    // in. The pointer is good for this call only, since the next emplace_back may move the
    // vector's storage.
    const std::vector<graph_enum_t> listed =
        readers::read_query_file(input, path, &files.emplace_back());
    // Appended without looking for repeats: a vertex given both by id and in a file is listed
    // twice.
    queries.insert(queries.end(), listed.begin(), listed.end());
  }
  return queries;
}

// Saturates instead of wrapping: 5,000,000,000 becomes 2,147,483,647, where a bare cast would
// leave 705,032,704 and let smaller sets through.
std::int32_t clamped_size(std::int64_t size) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(size, INT32_MIN, INT32_MAX));
}

// The checks after the graph, the query vertices and the parameters of the run.
void finish_run(const Request& request, RunInput& input) {
  // Needs input.graph filled in first, as the query vertices of each form are checked against this
  // graph.
  const graph::Graph& G = *input.graph.G;
  switch (request.form) {
    case Form::classic_positional:
      // Comes before the query file is opened, so a bad gamma or mu is reported even when that
      // file is missing.
      check_gamma_and_mu(request.gamma, request.mu.value_or(0));
      input.queries = read_classic_query_file(request.query_files.at(0), G);
      break;
    case Form::fast_positional:
      check_gamma_and_mu(request.gamma, request.mu.value_or(0));
      input.queries = read_fast_query_file(request.query_files.at(0), G);
      break;
    case Form::named:
    case Form::front_end:
      // Fills input.query_files as well; the positional forms leave that list empty.
      input.queries = resolve_queries(request, input.graph, input.query_files);
      break;
  }
  input.gamma = request.gamma;
  // The positional forms have refused a missing mu above, and a front end may leave it out only
  // with all_queries.
  input.mu = request.mu.value_or(all_queries_mu);
  input.min_size = clamped_size(request.min_size);
  input.max_results = request.max_results;
  input.time_limit = request.time_limit;
  input.engine = request.engine;
  // Zero stands for every usable core and is replaced here, so the search sees a real thread
  // count.
  input.threads = request.threads > 0 ? request.threads : common::usable_cores();
  input.processes = request.processes;
}

// Uses %g for short text: -2.5 stays "-2.5", where std::to_string would give "-2.500000". At most
// six significant digits are kept, so the result fits the buffer easily.
std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::optional<std::string> parameter_problem(const Request& request) {
  if (!(request.gamma >= 0.5 && request.gamma <= 1)) {
    return "Gamma must be between 0.5 and 1";
  }
  // Has to precede the range test, which reads mu only when it is set. A mu given along with
  // all_queries is still range-checked below.
  if (!request.mu && !request.all_queries) {
    return "mu is required unless every vertex is a query vertex: the least share of query "
           "vertices in a group, above 0 and at most 1";
  }
  if (request.mu && !(*request.mu > 0 && *request.mu <= 1)) {
    return "Mu must be a positive real less than or equal to 1";
  }
  if (request.min_size < 1) {
    return "min_size must be a positive whole number, not " + std::to_string(request.min_size);
  }
  // -1 is the one value below 1 that passes, as it means no limit; 0 and -2 are refused.
  if (request.max_results != -1 && request.max_results < 1) {
    return "max_results must be a positive whole number, not " +
           std::to_string(request.max_results);
  }
  // The negated comparison refuses a not-a-number as well as 0 and negative values other than -1.
  if (request.time_limit != -1 && !(request.time_limit > 0)) {
    return "time_limit must be a positive number of seconds, not " +
           number_text(request.time_limit);
  }
  // 0 passes, because finish_run turns it into the number of usable cores.
  if (request.threads < 0) {
    return "threads must be a positive whole number, not " + std::to_string(request.threads);
  }
  return std::nullopt;
}

// Every end is checked before the build starts, and the first bad one in list order is the one
// reported.
graph::GraphPtr graph_of_edges(graph_enum_t num_vertices, std::span<const graph_enum_t> ends) {
  for (const graph_enum_t end : ends) {
    if (end < 0 || end >= num_vertices) {
      common::fail(1, "Edge end %d is not a vertex of the graph (it has %d vertices)\n", end,
                   num_vertices);
    }
  }
  // Cut-offs that build no side structure, as the command line's read_graph(path) builds none.
  return graph::build_graph(num_vertices, ends, std::numeric_limits<std::int64_t>::max(), -1);
}

graph::GraphPtr graph_of_edges(const EdgeList& edges) {
  return graph_of_edges(edges.num_vertices, edges.ends);
}

// The order of the three steps decides which refusal a bad request gets: checks that need no
// graph, then the graph, then checks that need it.
RunInput build_run(const Request& request) {
  check_before_graph(request);
  RunInput input;
  input.graph = load_graph(request);
  finish_run(request, input);
  return input;
}

// graph.G must be set, since finish_run dereferences it. The request's own path and edges are not
// loaded, though the checks before the graph still look at the request.
RunInput build_run(const Request& request, readers::InputGraph graph) {
  check_before_graph(request);
  RunInput input;
  input.graph = std::move(graph);
  finish_run(request, input);
  return input;
}

}  // namespace run
