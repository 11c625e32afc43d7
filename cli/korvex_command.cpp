// korvex's command line: the named form or a positional one, and the report of a failure on
// a process of an MPI job.
#include "cli/korvex_command.hpp"

#include <cstdio>
#include <new>

#include "cli/named_run.hpp"

namespace cli {

KorvexCommand parse_korvex(std::span<const char* const> argv) {
  KorvexCommand command;
  // An option beyond the positional forms' leading --threads N and --engine fast selects the
  // named command line; the classic positional one keeps its behaviour.
  command.named = is_named_form(argv);
  if (command.named) {
    command.options = parse_options(argv);
  } else {
    command.positional = parse_positional(argv);
  }
  return command;
}

int run_korvex(const KorvexCommand& command, const parallel::ProcessWorld& world) {
  if (!command.named) {
    return run_positional(command.positional, world);
  }
  if (!command.options.options) {
    // Help and version: once, from process 0, under MPI too.
    return world.rank == 0 ? common::print_text(command.options.text) : 0;
  }
  return run_named(*command.options.options, world);
}

namespace {

int report_on_process(const parallel::ProcessSession& session, std::string_view message,
                      int status) {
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

}  // namespace

int report_korvex_failure(const parallel::ProcessSession& session, std::string_view message,
                          int status, std::span<const char* const> argv) {
  const int reported = report_on_process(session, message, status);
  if (!argv.empty()) {
    hint_after_usage(message, argv);
  }
  // A failed process of an MPI job ends the whole job: the others could wait for it forever.
  if (session.world().size > 1) {
    session.abort(reported);
  }
  return reported;
}

}  // namespace cli
