// The positional command lines of korvex: --threads and --engine fast taken out, the arguments
// read into a run request, the run built by the run interface, searched sequentially or
// by the parallel drivers, the output and the summary written as the classic form writes them.
#include "cli/positional.hpp"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdlib>

#include <unistd.h>

#include "common/excerpt.hpp"
#include "common/failure.hpp"
#include "common/output_file.hpp"
#include "common/stop_signals.hpp"
#include "enumerator/clock.hpp"
#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"
#include "fast-search/fast_search.hpp"
#include "parallel/classic_parallel.hpp"
#include "parallel/fast_parallel.hpp"
#include "run/run_search.hpp"

namespace cli {

namespace {

constexpr const char* classic_usage =
    "Usage:  %s <input graph file> <gamma> <mu> <query vertex file> <output file> [<min clique "
    "size>]\n";
constexpr const char* fast_usage =
    "Usage:  %s --engine fast <input graph file> <gamma> <mu> <query vertex file> <output file> "
    "[<min clique size>]\n";

// The leading decimal floating-point number of text, 0 when there is none; the rest is ignored.
double parse_real(const char* text) { return std::strtod(text, nullptr); }

// The leading base-10 integer of text, 0 when there is none; the rest is ignored. A value
// beyond the range of int becomes the nearest end of it.
int parse_integer(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Writes each set as one line: "%d" for the first member, " %d" for each further one, "\n".
class LineSink {
 public:
  explicit LineSink(common::OutputFile& out) : out_(out) {}
  void operator()(std::span<const fast::vertex_t> members) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i != 0) {
        out_.put(' ');
      }
      out_.write_number(members[i]);
    }
    out_.put('\n');
  }

 private:
  common::OutputFile& out_;
};

// The fast form: its summary is the fast search's counters.
void run_fast(const PositionalCommand& command, const parallel::ProcessWorld& world) {
  const run::Request request = positional_request(command.args, run::Form::fast_positional);
  const run::RunInput input = run::build_run(request);
  const bool writes = world.rank == 0;
  common::OutputFile out;
  if (writes && !out.open(request.output)) {
    common::fail_system(1, "Unable to open output file for writing");
  }
  // A stop signal ends the run between two seeds or inside a long one; the seeds committed by
  // then are complete in the output.
  common::catch_stop_signals();
  LineSink lines(out);
  // A process that does not write the output takes every set and writes none.
  const auto nothing = [](std::span<const fast::vertex_t> /*members*/) {};
  const common::SetSink sink = writes ? common::SetSink(lines) : common::SetSink(nothing);
  const fast::StopHook stop = [] { return common::stop_signal() != 0; };
  const fast::Params params = run::fast_params(input);
  const int threads = std::max(command.threads, 1);
  const fast::Summary result =
      threads > 1 || world.size > 1
          ? parallel::run_fast_parallel(world, threads, parallel::WindowLimits{}, *input.graph.G,
                                        params, input.queries, sink, stop)
          : fast::run_fast_search(*input.graph.G, params, input.queries, sink, stop);
  if (!writes) {
    return;
  }
  out.close();
  const fast::Counters& c = result.counters;
  std::fprintf(stdout,
               "%" PRId64
               " mu, gamma-quasi-cliques discovered!\n"
               "fast search: %" PRId64 " seeds, %" PRId64 " candidates, %" PRId64 " search nodes\n",
               c.written, c.seeds, c.candidates, c.nodes);
  if (std::fflush(stdout) != 0) {
    common::fail_system(1, "Unable to write the run summary");
  }
}

// The classic form, whose output and summary are frozen.
korvex::StopReason run_classic(korvex::Run& run, const PositionalCommand& command,
                               const parallel::ProcessWorld& world) {
  set_up(run, command.args, world.rank == 0);
  // Installed only now: until the output exists, a signal loses nothing and ends the process
  // at once, however long the graph takes to load.
  common::catch_stop_signals();
  run.control.poll = korvex::poll_stop_signal;
  run.control.context = &run.control;
  const int threads = std::max(command.threads, 1);
  // One thread in one process is the sequential run itself.
  if (threads > 1 || world.size > 1) {
    return parallel::run_queries_parallel(run, world, threads,
                                          ::isatty(STDERR_FILENO) != 0 ? stderr : nullptr);
  }
  return korvex::run_queries(run);
}

}  // namespace

int parse_thread_count(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) {
    common::fail(1, "--threads must be a positive whole number, not \"%s\"\n",
                 common::excerpt(text).c_str());
  }
  return value;
}

PositionalCommand parse_positional(std::span<const char* const> argv) {
  PositionalCommand command;
  std::vector<const char*>& args = command.args;
  args.assign(argv.begin(), argv.end());
  std::size_t at = 1;
  if (at + 1 < args.size() && std::string_view(args[at]) == "--engine") {
    at += 2;
  }
  if (at < args.size()) {
    const std::string_view word = args[at];
    if (word == "--threads") {
      command.threads = parse_thread_count(at + 1 < args.size() ? args[at + 1] : "");
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(at),
                 args.begin() + static_cast<std::ptrdiff_t>(std::min(at + 2, args.size())));
    } else if (word.starts_with("--threads=")) {
      command.threads = parse_thread_count(word.substr(10));
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  // `korvex --engine fast ...` runs the fast search on the positional arguments that follow;
  // every other command line is the classic one.
  if (args.size() >= 3 && std::string_view(args[1]) == "--engine" &&
      std::string_view(args[2]) == "fast") {
    command.form = run::Form::fast_positional;
    args.erase(args.begin() + 1, args.begin() + 3);
  }
  return command;
}

run::Request positional_request(std::span<const char* const> args, run::Form form) {
  if (args.size() != 6 && args.size() != 7) {
    const std::string_view path = !args.empty() && args[0] != nullptr ? args[0] : "korvex";
    if (form == run::Form::classic_positional) {
      common::fail(1, classic_usage, std::string(path).c_str());
    }
    // The program's name, not the path it was run by (this form is no part of the classic one,
    // whose usage line keeps the path).
    common::fail(1, fast_usage, std::string(path.substr(path.rfind('/') + 1)).c_str());
  }
  run::Request request;
  request.form = form;
  request.graph_path = args[1];
  request.gamma = parse_real(args[2]);
  request.mu = parse_real(args[3]);
  request.query_files = {args[4]};
  request.output = args[5];
  request.min_size = args.size() == 7 ? parse_integer(args[6]) : 1;
  request.read.warnings = common::warn_on_standard_error;  // the skipped records, as they are read
  return request;
}

void set_up(korvex::Run& run, std::span<const char* const> args, bool create_output) {
  korvex::switch_clock(run.commit.clock, &run.commit.clock.inittime);
  const run::Request request = positional_request(args, run::Form::classic_positional);
  run::RunInput input = run::build_run(request);
  run::set_up_classic(run, input);
  if (create_output && !run.commit.out.open(request.output)) {
    common::fail_system(1, "Unable to open output file for writing");
  }
}

int run_positional(const PositionalCommand& command, const parallel::ProcessWorld& world) {
  if (command.form == run::Form::fast_positional) {
    run_fast(command, world);
    if (const int signal_number = common::stop_signal(); signal_number != 0) {
      return korvex::report_interruption(signal_number, stdout);
    }
    return 0;
  }
  korvex::Run run;
  const korvex::StopReason reason = run_classic(run, command, world);
  if (world.rank != 0) {
    return 0;  // process 0 writes the output and the summary
  }
  korvex::finish_run(run);
  if (reason == korvex::StopReason::interrupted) {
    return korvex::report_interruption(common::stop_signal(), stdout);
  }
  return 0;
}

std::optional<std::string> info_text(std::span<const char* const> argv) {
  if (argv.size() != 2) {
    return std::nullopt;
  }
  const std::string_view option = argv[1];
  if (option == "--help") {
    const char* program = argv[0] != nullptr ? argv[0] : "korvex";
    std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, classic_usage, program)),
                     '\0');
    std::snprintf(text.data(), text.size() + 1, classic_usage, program);
    return text;
  }
  if (option == "--version") {
    return std::string("korvex ") + KORVEX_VERSION + "\n";
  }
  return std::nullopt;
}

}  // namespace cli
