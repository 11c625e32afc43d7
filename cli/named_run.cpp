// The named korvex run: options, input, queries, set-up, search, output and summary.
#include "cli/named_run.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/formats.hpp"
#include "cli/progress.hpp"
#include "cli/summary.hpp"
#include "common/failure.hpp"
#include "common/same_file.hpp"
#include "common/stop_signals.hpp"
#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"
#include "fast-search/fast_search.hpp"
#include "parallel/classic_parallel.hpp"
#include "parallel/fast_parallel.hpp"
#include "parallel/thread_option.hpp"
#include "readers/input_source.hpp"
#include "report/html_report.hpp"
#include "run/run_search.hpp"

namespace cli {

namespace {

using common::StopReason;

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

// Refuses a report or edge lines file that is an input, the output or the other one.
void check_side_files(const Options& options) {
  for (const auto& [path, what] :
       {std::pair{options.report, "Report file"}, {options.edges, "Edge lines file"}}) {
    if (path.empty()) {
      continue;
    }
    if (options.graph != "-") {
      common::refuse_same_file(path, what, options.graph, "the graph file");
    }
    for (const std::string& query_file : options.query_files) {
      common::refuse_same_file(path, what, query_file, "the query file");
    }
    if (options.output != "-") {
      common::refuse_same_file(path, what, options.output, "the output file");
    }
  }
  if (!options.report.empty() && !options.edges.empty()) {
    common::refuse_same_file(options.edges, "Edge lines file", options.report, "the report file");
  }
}

[[noreturn]] void refuse_side_file(const std::string& path, const char* what, int error) {
  common::fail_system(
      1, std::string("Unable to open ") + what + " \"" + readers::escaped(path) + "\" for writing",
      error);
}

void open_side_file(const std::string& path, const char* what, common::OutputFile& out,
                    common::OutputFile::Opening opening = common::OutputFile::Opening::emptied) {
  if (!out.open(path, opening)) {
    refuse_side_file(path, what, errno);
  }
}

// Refuses, before the search, a file that could not be created or overwritten: its folder must
// be writable, and the file itself when it exists. The report is written, and so created, only
// once the run has ended, so that an earlier report stays as it was when the run is refused.
void check_writable(const std::string& path, const char* what) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat status {};
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    refuse_side_file(path, what, errno);
  }
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      refuse_side_file(path, what, EISDIR);
    }
    if (::access(path.c_str(), W_OK) != 0) {
      refuse_side_file(path, what, errno);
    }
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
    common::fail_system(
        1, "Unable to open output file \"" + readers::escaped(options.output) + "\" for writing");
  }
}

// What a named run works with once its inputs are read: the facts the summary reports, how sets
// are written, the limits and the progress line.
struct NamedRun {
  NamedRun(const Options& o, const parallel::ProcessWorld& w, std::FILE* progress_stream,
           std::int64_t queries)
      : options(o), world(w), progress(progress_stream, queries, run_clock::now()) {}

  // Whether this process writes the output and the summary: under MPI process 0 alone does.
  [[nodiscard]] bool writes() const { return world.rank == 0; }
  // Whether the search runs on the parallel driver: on several threads or processes.
  [[nodiscard]] bool parallel_run() const { return threads > 1 || world.size > 1; }

  const Options& options;
  parallel::ProcessWorld world;
  RunFacts facts;
  ResultWriter writer;
  Limits limits;
  ProgressLine progress;
  std::vector<std::uint8_t> is_query;                         // per vertex: 1 for a query vertex
  std::optional<report::BackgroundGroupGraph> report_groups;  // the groups the report shows
  common::OutputFile report_out;                              // --report
  common::OutputFile edges_out;                               // --edges
  std::optional<report::EdgeScan> scan;
  bool full = false;                         // a set beyond --max-results was refused
  const std::int64_t* seeds_done = nullptr;  // the classic run's count; none: not known
  std::int64_t fast_seeds_done = -1;         // the fast search's seeds committed; -1: not known
  int threads = 1;  // search threads: --threads, or every core the process may use
};

// Before the output is opened: opens the edge lines file and checks that the report can be
// written, so that a path that cannot be written is refused before the search, and lets the
// writer feed them.
void open_side_files(NamedRun& named) {
  const Options& options = named.options;
  if (!options.report.empty()) {
    check_writable(options.report, "report file");
    named.report_groups.emplace(*named.writer.G, options.report_limit);
    named.writer.report_groups = &*named.report_groups;
  }
  if (!options.edges.empty()) {
    open_side_file(options.edges, "edge lines file", named.edges_out);
    named.scan.emplace(named.writer.G->num_vertices);
    named.writer.edges = &named.edges_out;
    named.writer.scan = &*named.scan;
  }
}

std::string number_text(double value, const char* format = "%g") {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string ending_text(const NamedRun& named) {
  if (const int signal_number = common::stop_signal(); signal_number != 0) {
    return std::string("interrupted by ") + common::signal_name(signal_number);
  }
  switch (named.facts.ending) {
    case StopReason::max_results:
      return "stopped at --max-results " + std::to_string(named.options.max_results);
    case StopReason::time_limit:
      return "stopped at --time-limit " + number_text(named.options.time_limit) + " s";
    case StopReason::interrupted:
      return "interrupted";
    case StopReason::none:
    case StopReason::failed:
      break;
  }
  return "complete";
}

// The run's parameters and summary as the report shows them.
std::vector<std::pair<std::string, std::string>> report_facts(const NamedRun& named) {
  const Options& o = named.options;
  const RunFacts& f = named.facts;
  const double seconds = std::chrono::duration<double>(run_clock::now() - f.start).count();
  return {
      {"input", f.source},
      {"graph", std::string(readers::format_name(f.input->format)) + ", " +
                    std::to_string(f.vertices) + " vertices, " + std::to_string(f.edges) +
                    " edges"},
      {"gamma", number_text(o.gamma)},
      {"mu", o.mu ? number_text(*o.mu) : "not given (every vertex a query vertex)"},
      {"min size", std::to_string(o.min_size)},
      {"query vertices", o.all ? "all " + std::to_string(f.queries) : std::to_string(f.queries)},
      {"engine", o.engine == Engine::fast ? "fast" : "classic"},
      {"groups written", std::to_string(named.writer.written)},
      {"sizes", named.writer.written == 0 ? "-"
                                          : std::to_string(named.writer.smallest) + " to " +
                                                std::to_string(named.writer.largest)},
      {"stop", ending_text(named)},
      {"seconds", number_text(seconds, "%.2f")},
  };
}

// Writes what comes once the search has ended: the graphml or cytoscape-json document, then
// closes the output; the report; the edge lines.
void finish_outputs(NamedRun& named, common::OutputFile& out) {
  write_document(named.writer);
  out.close();
  if (!named.options.report.empty()) {
    report::ReportInput input;
    input.G = named.writer.G;
    const report::GroupGraphBuilder& built = named.report_groups->finish(named.threads);
    input.groups = &built.store();
    input.graph = &built.graph();
    input.names = name_writer(named.writer);
    input.is_query = named.is_query;
    input.facts = report_facts(named);
    if (named.options.mu && !named.options.all) {
      input.size_cap_mu = *named.options.mu;
    }
    input.threads = named.threads;
    // Written over an earlier report, which stays as it was if the page cannot be made.
    open_side_file(named.options.report, "report file", named.report_out,
                   common::OutputFile::Opening::overwritten);
    report::write_report(named.report_out, input);
    named.report_out.close();
  }
  if (!named.options.edges.empty()) {
    named.edges_out.close();
  }
}

// Stops the report's building thread when a run function ends, before the graph it reads is
// released (the classic run owns its graph), also when the run fails.
struct ReportThreadGuard {
  explicit ReportThreadGuard(NamedRun& run) : named(run) {}
  ReportThreadGuard(const ReportThreadGuard&) = delete;
  ReportThreadGuard& operator=(const ReportThreadGuard&) = delete;
  ~ReportThreadGuard() {
    named.writer.report_groups = nullptr;
    named.report_groups.reset();
  }
  NamedRun& named;
};

// Why the run must stop now, none when it goes on; draws the progress line.
StopReason poll(NamedRun& named) {
  const run_clock::time_point now = run_clock::now();
  named.progress.update(named.seeds_done != nullptr ? *named.seeds_done : -1, named.writer.written,
                        now);
  if (common::stop_signal() != 0) {
    return StopReason::interrupted;
  }
  if (named.full ||
      (named.limits.max_results >= 0 && named.writer.written >= named.limits.max_results)) {
    return StopReason::max_results;
  }
  if (named.limits.timed && now >= named.limits.deadline) {
    return StopReason::time_limit;
  }
  return StopReason::none;
}

// The classic run's poll, every few thousand search steps: the progress line, and a stop
// request for a signal or the time limit (the commit side stops at --max-results itself).
struct ClassicPoll {
  NamedRun* named;
  korvex::RunControl* control;
};

void classic_poll(void* context) {
  const ClassicPoll& poll_context = *static_cast<ClassicPoll*>(context);
  if (const StopReason reason = poll(*poll_context.named); reason != StopReason::none) {
    korvex::request_stop(*poll_context.control, reason);
  }
}

// The fast search's sink, with the same refusal of sets beyond --max-results.
class FastSink {
 public:
  explicit FastSink(NamedRun& named) : named_(named) {}
  void operator()(std::span<const fast::vertex_t> members) {
    if (named_.limits.max_results >= 0 && named_.writer.written >= named_.limits.max_results) {
      named_.full = true;
      return;
    }
    write_result(&named_.writer, members);
  }

 private:
  NamedRun& named_;
};

// The summary (the classic one with --stats, none with --quiet) where the groups do not go:
// standard output unless they go there. The progress line is cleared first.
template <class Stats>
void write_summary(NamedRun& named, const Stats& print_stats) {
  named.progress.clear();
  RunFacts& facts = named.facts;
  facts.seconds = std::chrono::duration<double>(run_clock::now() - facts.start).count();
  if (const int signal_number = common::stop_signal(); signal_number != 0) {
    facts.ending = StopReason::interrupted;
    facts.signal_number = signal_number;
  }
  std::FILE* stream = named.options.output == "-" ? stderr : stdout;
  if (named.options.stats) {
    print_stats(stream);
  } else if (!named.options.quiet) {
    print_human_summary(facts, named.writer, stream);
  }
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
    common::fail_system(1, "Unable to write the run summary", errno != 0 ? errno : EIO);
  }
}

void run_classic(NamedRun& named, run::RunInput& input) {
  korvex::Run run;
  const ReportThreadGuard report_thread(named);
  korvex::switch_clock(run.commit.clock, &run.commit.clock.inittime);
  run::set_up_classic(run, input);
  named.writer.G = run.G.get();
  named.writer.out = &run.commit.out;
  named.seeds_done = &run.commit.seeds_done;
  run.commit.line = {write_result, &named.writer};
  ClassicPoll poll_context{&named, &run.control};
  run.control.poll = classic_poll;
  run.control.context = &poll_context;
  run.control.max_results = named.options.max_results;
  if (named.writes()) {
    open_side_files(named);
    open_output(named.options, run.commit.out);
    write_preamble(named.writer);
  }
  // Installed only now: until the output exists, a signal loses nothing.
  common::catch_stop_signals();
  named.progress.update(0, 0, run_clock::now());  // drawn at once, before the first poll
  const StopReason reason = named.parallel_run() ? parallel::run_queries_parallel(
                                                       run, named.world, named.threads, nullptr)
                                                 : korvex::run_queries(run, nullptr);
  // The summary and the status tell a failure only by its message, which is raised.
  named.facts.ending = reason == StopReason::failed ? StopReason::none : reason;
  if (!named.writes()) {
    return;
  }
  finish_outputs(named, run.commit.out);
  named.facts.classic = &run.search.counters;
  write_summary(named, [&run](std::FILE* stream) {
    korvex::print_count_and_functions(run, stream);
    korvex::stop_clock(run.commit.clock);
    korvex::print_timing_and_heuristics(run, stream);
  });
}

void run_fast(NamedRun& named, const run::RunInput& input) {
  const ReportThreadGuard report_thread(named);
  const fast::Params params = run::fast_params(input);
  const std::vector<graph_enum_t>& queries = input.queries;
  named.writer.G = input.graph.G.get();
  common::OutputFile out;
  named.writer.out = &out;
  if (named.writes()) {
    open_side_files(named);
    open_output(named.options, out);
    write_preamble(named.writer);
  }
  common::catch_stop_signals();
  named.seeds_done = &named.fast_seeds_done;
  named.progress.update(-1, 0, run_clock::now());  // drawn at once, before the first poll
  FastSink sink(named);
  // The progress line's count of the seeds committed.
  const auto progress = [&named](std::size_t done, std::size_t total) {
    named.progress.set_total(static_cast<std::int64_t>(total));
    named.fast_seeds_done = static_cast<std::int64_t>(done);
  };
  // The groups written reach the file at least five times a second while the search runs, however
  // slowly they come (the hook is asked on the writing thread, between whole lines).
  run_clock::time_point flushed = run_clock::now();
  const fast::StopHook stop = [&named, &out, &flushed] {
    const StopReason ending = poll(named);
    if (ending != StopReason::none) {
      named.facts.ending = ending;
    }
    if (const run_clock::time_point now = run_clock::now();
        out.is_open() && now - flushed >= std::chrono::milliseconds(200)) {
      flushed = now;
      out.flush();
    }
    return ending != StopReason::none;
  };
  const fast::Summary summary =
      named.parallel_run()
          ? parallel::run_fast_parallel(named.world, named.threads, parallel::WindowLimits{},
                                        *input.graph.G, params, queries, sink, stop, {},
                                        std::nullopt, progress)
          : fast::run_fast_search(*input.graph.G, params, queries, sink, stop, {}, progress);
  if (!named.writes()) {
    return;
  }
  if (named.full) {
    named.facts.ending = StopReason::max_results;
  }
  finish_outputs(named, out);
  named.facts.fast = &summary.counters;
  write_summary(named, [&summary](std::FILE* stream) {
    const fast::Counters& c = summary.counters;
    std::fprintf(stream,
                 "%" PRId64
                 " mu, gamma-quasi-cliques discovered!\n"
                 "fast search: %" PRId64 " seeds, %" PRId64 " candidates, %" PRId64
                 " search nodes\n",
                 c.written, c.seeds, c.candidates, c.nodes);
  });
}

int status_of(const RunFacts& facts) {
  switch (facts.ending) {
    case StopReason::max_results:
      return max_results_status;
    case StopReason::time_limit:
      return time_limit_status;
    case StopReason::interrupted:
      return common::signal_status(facts.signal_number);
    case StopReason::none:
    case StopReason::failed:
      break;
  }
  return 0;
}

}  // namespace

run::Request request_of(const Options& options, const parallel::ProcessWorld& world) {
  run::Request request;
  request.form = run::Form::named;
  request.graph_path = options.graph;
  request.read = options.read;
  request.read.warnings = common::warn_on_standard_error;  // the skipped records, as they are read
  request.gamma = options.gamma;
  request.mu = options.mu;
  request.query_names = options.queries;
  request.query_files = options.query_files;
  request.all_queries = options.all;
  request.min_size = options.min_size;
  request.max_results = options.max_results;
  request.time_limit = options.time_limit;
  request.engine = options.engine == Engine::fast ? run::Engine::fast : run::Engine::classic;
  request.threads = options.threads;
  request.processes = world;
  return request;
}

int run_named(const Options& options, const parallel::ProcessWorld& world) {
  const run_clock::time_point start = run_clock::now();
  run::RunInput built = run::build_run(request_of(options, world));
  const readers::InputGraph& input = built.graph;
  const std::vector<graph_enum_t>& queries = built.queries;
  check_output_is_no_input(options);
  check_side_files(options);

  const bool terminal = !options.quiet && world.rank == 0 && ::isatty(STDERR_FILENO) != 0;
  NamedRun named(options, world, terminal ? stderr : nullptr,
                 static_cast<std::int64_t>(queries.size()));
  RunFacts& facts = named.facts;
  facts.start = start;
  facts.options = &options;
  facts.input = &input.report;
  facts.source = input.source;
  facts.output = options.output == "-" ? "standard output" : options.output;
  facts.vertices = input.G->num_vertices;
  facts.edges = input.G->num_edges;
  facts.queries = static_cast<std::int64_t>(queries.size());
  facts.query_files = std::move(built.query_files);
  named.writer.format = options.format;
  named.writer.names = input.named ? &input.names : nullptr;
  named.is_query.assign(static_cast<std::size_t>(input.G->num_vertices), 0);
  for (const graph_enum_t v : queries) {
    named.is_query[static_cast<std::size_t>(v)] = 1;
  }
  named.writer.is_query = named.is_query;
  if (options.mu && !options.all) {
    named.writer.mu = *options.mu;
  }
  named.limits.max_results = options.max_results;
  named.threads = built.threads;
  if (options.time_limit > 0) {
    named.limits.timed = true;
    named.limits.deadline = saturating_deadline(run_clock::now(), options.time_limit);
  }
  if (options.engine == Engine::fast) {
    run_fast(named, built);
  } else {
    run_classic(named, built);
  }
  return named.writes() ? status_of(facts) : 0;
}

void hint_after_usage(std::string_view message, std::span<const char* const> argv) {
  const std::string program = !argv.empty() && argv[0] != nullptr ? argv[0] : "korvex";
  // The classic usage line keeps the path the program was run by; the hint, no part of the
  // classic form, names the program.
  if (message.starts_with("Usage:  " + program + " <input graph file>")) {
    std::fputs(classic_hint(program.substr(program.rfind('/') + 1)).c_str(), stderr);
  }
}

}  // namespace cli
