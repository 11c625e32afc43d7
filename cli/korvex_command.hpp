// korvex's command line, every form of it parsed in one place into one record: the named form
// (options), the classic positional form and its fast form (--threads N, --engine fast and the
// positional arguments); and the run of that record on a process of an MPI job.
#pragma once

#include <span>
#include <string_view>

#include "cli/options.hpp"
#include "cli/positional.hpp"
#include "common/failure.hpp"
#include "parallel/distributed_run.hpp"

namespace cli {

// One korvex command line.
struct KorvexCommand {
  bool named = false;            // the named form (see is_named_form)
  Parsed options;                // the named form's options, or its help or version text
  PositionalCommand positional;  // a positional form
};

// Parses argv (argv[0] the program). Raises common::Failure(1) for what parse_options refuses
// (named form) and for a bad --threads (positional forms); a positional form's argument count
// and values are checked when it runs, in the classic order.
[[nodiscard]] KorvexCommand parse_korvex(std::span<const char* const> argv);

// Runs command on this process of world and returns the exit status (help and version texts
// printed by process 0 alone). Raises common::Failure for whatever failed, and what allocation
// raises.
[[nodiscard]] int run_korvex(const KorvexCommand& command, const parallel::ProcessWorld& world);

// Reports a failure of korvex (message and status) on standard error and returns the status to
// exit with; under mpirun the message starts with the process's number and a colon ("2: Error
// allocating memory: ..."; see parallel::message_of_process), written in one piece so that
// the messages of processes failing at once do not run into each other, and the whole job is
// ended, as the others could wait for this process forever. argv: the command line, for the
// hint after the classic usage line.
[[nodiscard]] int report_korvex_failure(const parallel::ProcessSession& session,
                                        std::string_view message, int status,
                                        std::span<const char* const> argv);

}  // namespace cli
