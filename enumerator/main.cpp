// korvex: the maximal (mu, gamma)-quasi-cliques around the query vertices of a graph. A thin
// main over the korvex_search library: it sets the run up, runs it and reports a failure.
#include <algorithm>
#include <cstdio>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "parallel/classic_parallel.hpp"
#include "fast-search/command_line.hpp"
#include "parallel/distributed_run.hpp"
#include "common/failure.hpp"
#include "parallel/fast_parallel.hpp"
#include "cli/named_run.hpp"
#include "cli/options.hpp"
#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"
#include "common/stop_signals.hpp"
#include "parallel/thread_option.hpp"

namespace {

// Writes a failure's message. Under mpirun it starts with the number of the process it happened
// on and a colon ("2: Error allocating memory: ..."; see parallel::message_of_process), written
// with the message in one piece, so that the messages of processes failing at once do not run
// into each other.
int report_failure(const parallel::ProcessSession& session, std::string_view message, int status) {
  if (session.world().size <= 1) {
    return common::report_message(message, status);
  }
  try {
    return common::report_message(parallel::message_of_process(session.world().rank, message),
                                  status);
  } catch (const std::bad_alloc&) {  // no room for the joined text: the number, then the message
    std::fflush(stdout);
    std::fprintf(stderr, "%d: ", session.world().rank);
    return common::report_message(message, status);
  }
}

// A failed process of an MPI job ends the whole job: the others could wait for it forever.
int end_failed(const parallel::ProcessSession& session, int status) {
  if (session.world().size > 1) {
    session.abort(status);
  }
  return status;
}

}  // namespace

// A run stopped by SIGINT or SIGTERM keeps every complete result: the search ends at its next
// safe point, the output is closed after its last complete line, the summary is printed and
// marked, and the status is 128 + the signal's number, as if the signal had ended the process.
//
// `korvex --threads N ...` (before the positional arguments, or right after `--engine fast`)
// searches on N threads; under mpirun every process does, with one thread each unless
// --threads says otherwise, and process 0 alone writes the output. The named form runs under
// mpirun the same way (its threads every core each process may use unless --threads says
// otherwise). Either way the output is the sequential run's. Under mpirun a failure anywhere
// ends the whole job with its message.
int main(int argc, char** argv) {
  parallel::ProcessSession session(argc, argv);
  const parallel::ProcessWorld world = session.world();
  const std::span<const char* const> all_args(argv, static_cast<std::size_t>(argc));
  try {
    // An option beyond the positional forms' leading --threads N and --engine fast selects the
    // named command line; the classic positional one keeps its behaviour.
    if (cli::is_named_form(all_args)) {
      return cli::named_main(all_args, world);
    }
    const parallel::ThreadOption thread_option = parallel::take_thread_option(
        std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    const std::span<const char* const> args(thread_option.args);
    // One thread in one process is the sequential run itself.
    const bool parallel_run = thread_option.threads > 1 || world.size > 1;
    const int threads = std::max(thread_option.threads, 1);
    // `korvex --engine fast ...` runs the fast search on the positional arguments that follow;
    // every other command line is the classic one.
    if (args.size() >= 3 && std::string_view(args[1]) == "--engine" &&
        std::string_view(args[2]) == "fast") {
      std::vector<const char*> rest{args[0]};
      rest.insert(rest.end(), args.begin() + 3, args.end());
      fast::run_positional(
          rest, stdout,
          parallel_run ? parallel::fast_runner(world, threads) : fast::PositionalRunner{});
      if (const int signal_number = common::stop_signal(); signal_number != 0) {
        return korvex::report_interruption(signal_number, stdout);
      }
      return 0;
    }
    korvex::Run run;
    korvex::set_up(run, args, world.rank == 0);
    // Installed only now: until the output exists, a signal loses nothing and ends the process
    // at once, however long the graph takes to load.
    common::catch_stop_signals();
    run.control.poll = korvex::poll_stop_signal;
    run.control.context = &run.control;
    const korvex::StopReason reason =
        parallel_run ? parallel::run_queries_parallel(
                           run, world, threads, ::isatty(STDERR_FILENO) != 0 ? stderr : nullptr)
                     : korvex::run_queries(run);
    if (world.rank != 0) {
      return 0;  // process 0 writes the output and the summary
    }
    korvex::finish_run(run);
    if (reason == korvex::StopReason::interrupted) {
      return korvex::report_interruption(common::stop_signal(), stdout);
    }
    return 0;
  } catch (const common::Failure& f) {
    const int status = report_failure(session, f.message(), f.status());
    cli::hint_after_usage(f, all_args);
    return end_failed(session, status);
  } catch (const std::bad_alloc&) {
    return end_failed(session, report_failure(session, common::out_of_memory_message, 1));
  } catch (const std::length_error&) {  // a size beyond what any allocation can give
    return end_failed(session, report_failure(session, common::out_of_memory_message, 1));
  }
}
