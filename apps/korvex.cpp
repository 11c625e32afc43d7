// korvex: the maximal (mu, gamma)-quasi-cliques around the query vertices of a graph. A thin
// main over the command line of cli/: it parses and runs the command and reports a failure.
#include <new>
#include <span>
#include <stdexcept>

#include "cli/korvex_command.hpp"
#include "common/failure.hpp"
#include "parallel/distributed_run.hpp"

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
  const parallel::ProcessSession session(argc, argv);
  const std::span<const char* const> args(argv, static_cast<std::size_t>(argc));
  try {
    return cli::run_korvex(cli::parse_korvex(args), session.world());
  } catch (const common::Failure& f) {
    return cli::report_korvex_failure(session, f.message(), f.status(), args);
  } catch (const std::bad_alloc&) {
    return cli::report_korvex_failure(session, common::out_of_memory_message, 1, {});
  } catch (const std::length_error&) {  // a size beyond what any allocation can give
    return cli::report_korvex_failure(session, common::out_of_memory_message, 1, {});
  }
}
