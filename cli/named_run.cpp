// The named korvex run: options, input, queries, set-up, search, output and summary.
#include "named_run.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include <unistd.h>

#include "failure.hpp"
#include "formats.hpp"
#include "input_source.hpp"
#include "run_setup.hpp"
#include "same_file.hpp"
#include "search.hpp"
#include "stop_signals.hpp"
#include "summary.hpp"

namespace cli {

namespace {

using run_clock = std::chrono::steady_clock;

// mu of a run with every vertex a query vertex and no --mu: such a run's sets do not depend on
// mu, and the search is far slower at mu 1 (whose bounds prune little) than below it.
constexpr double all_queries_mu = 0.5;

// The query vertices in the order given: --query ones, then each --query-file, or all.
std::vector<graph_enum_t> resolve_queries(const Options& options,
                                          const readers::InputGraph& input) {
  std::vector<graph_enum_t> queries;
  if (options.all) {
    queries.resize(static_cast<std::size_t>(input.G->num_vertices));
    for (graph_enum_t v = 0; v < input.G->num_vertices; ++v) {
      queries[static_cast<std::size_t>(v)] = v;
    }
    return queries;
  }
  for (const std::string& query : options.queries) {
    queries.push_back(readers::resolve_query(input, query, "--query"));
  }
  for (const std::string& path : options.query_files) {
    const std::vector<graph_enum_t> listed = readers::read_query_file(input, path);
    queries.insert(queries.end(), listed.begin(), listed.end());
  }
  return queries;
}

// Refuses an output file that is one of the inputs, before anything is opened for writing.
void check_output_is_no_input(const Options& options) {
  if (options.output == "-") {
    return;
  }
  if (options.graph != "-") {
    common::refuse_same_file(options.output, "Output file", options.graph, "the graph file");
  }
  for (const std::string& path : options.query_files) {
    common::refuse_same_file(options.output, "Output file", path, "the query file");
  }
}

void open_output(const Options& options, common::OutputFile& out) {
  if (options.output == "-") {
    if (!out.open_standard_output("standard output")) {
      common::fail_system(1, "Unable to write to standard output");
    }
    return;
  }
  if (!out.open(options.output)) {
    common::fail_system(1, "Unable to open output file \"" + readers::escaped(options.output) +
                               "\" for writing");
  }
}

// Sets the run up from the graph read and the queries: parameters, query marks, search state,
// index and tolerances, as the classic set-up does from its files.
void set_up_search(korvex::Run& run, const Options& options, readers::InputGraph& input,
                   std::vector<graph_enum_t> queries) {
  run.G = std::move(input.G);
  korvex::SearchInput& search_input = run.input;
  search_input.G = run.G.get();
  search_input.gamma = options.gamma;
  search_input.mu = options.mu.value_or(all_queries_mu);
  search_input.min_qc_size = options.min_size;
  run.query = std::move(queries);
  korvex::mark_queries(run);
  korvex::connect_search(run);
  korvex::init_search(run.search, run.input);
  korvex::init_max_index(run.commit.index, korvex::initial_maxlevel, run.G->num_vertices);
  search_input.tolerances = korvex::derive_tolerances(search_input.gamma, search_input.mu);
}

void check_engine(const Options& options) {
  if (options.engine == Engine::fast) {
    common::fail(1,
                 "--engine fast: the fast search is not part of this build yet; use --engine "
                 "classic (the default)\n");
  }
}

void write_summary(const Options& options, const RunFacts& facts, const ResultWriter& writer,
                   korvex::Run& run) {
  // The summary goes where the groups do not: standard output unless they go there.
  std::FILE* stream = options.output == "-" ? stderr : stdout;
  if (options.stats) {
    korvex::print_count_and_functions(run, stream);
    korvex::stop_clock(run.commit.clock);
    korvex::print_timing_and_heuristics(run, stream);
  } else if (!options.quiet) {
    print_human_summary(facts, writer, run.search.counters, stream);
  }
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
    common::fail_system(1, "Unable to write the run summary", errno != 0 ? errno : EIO);
  }
}

int status_of(const RunFacts& facts) {
  switch (facts.ending) {
    case Ending::max_results:
      return max_results_status;
    case Ending::time_limit:
      return time_limit_status;
    case Ending::interrupted:
      return common::signal_status(facts.signal_number);
    case Ending::complete:
      break;
  }
  return 0;
}

}  // namespace

int run_named(const Options& options) {
  const run_clock::time_point start = run_clock::now();
  korvex::Run run;
  korvex::switch_clock(run.commit.clock, &run.commit.clock.inittime);
  check_engine(options);
  readers::InputGraph input = readers::read_input(options.graph, options.read);
  std::vector<graph_enum_t> queries = resolve_queries(options, input);
  check_output_is_no_input(options);

  RunFacts facts;
  facts.options = &options;
  facts.input = &input.report;
  facts.source = input.source;
  facts.output = options.output == "-" ? "standard output" : options.output;
  facts.vertices = input.G->num_vertices;
  facts.edges = input.G->num_edges;
  facts.queries = static_cast<std::int64_t>(queries.size());
  set_up_search(run, options, input, std::move(queries));

  ResultWriter writer;
  writer.format = options.format;
  writer.G = run.G.get();
  writer.names = input.named ? &input.names : nullptr;
  writer.out = &run.commit.out;
  run.commit.line = {write_result, &writer};
  open_output(options, run.commit.out);
  write_preamble(writer);

  // Installed only now: until the output exists, a signal loses nothing.
  common::catch_stop_signals();
  const bool progress = !options.quiet && ::isatty(STDERR_FILENO) != 0;
  (void)korvex::run_queries(run, progress ? stderr : nullptr);
  facts.seeds_done = facts.queries;
  if (const int signal_number = common::stop_signal(); signal_number != 0) {
    facts.ending = Ending::interrupted;
    facts.signal_number = signal_number;
  }
  run.commit.out.close();
  facts.seconds = std::chrono::duration<double>(run_clock::now() - start).count();
  write_summary(options, facts, writer, run);
  return status_of(facts);
}

int named_main(std::span<const char* const> argv) {
  try {
    const Parsed parsed = parse_options(argv);
    if (!parsed.options) {
      return common::print_text(parsed.text);
    }
    return run_named(*parsed.options);
  } catch (const common::Failure& f) {
    return common::report(f);
  } catch (const std::bad_alloc&) {
    return common::report_out_of_memory();
  }
}

void hint_after_usage(const common::Failure& failure, std::span<const char* const> argv) {
  if (failure.message().starts_with("Usage:")) {
    const std::string program = !argv.empty() && argv[0] != nullptr ? argv[0] : "korvex";
    std::fputs(classic_hint(program).c_str(), stderr);
  }
}

}  // namespace cli
