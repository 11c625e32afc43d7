// The thread count of a run: `--threads N` before the classic positional arguments, and the
// cores this process may run on.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace parallel {

// A command line with a leading `--threads N` taken out of it.
struct ThreadOption {
  int threads = 0;                // 0: not given
  std::vector<const char*> args;  // the command line without the option (args[0] kept)
};

// Takes `--threads N` (or `--threads=N`) out of args when it comes right after the program
// name or after a leading `--engine NAME`; the rest of args is kept in order. Raises
// common::Failure(1) "--threads must be a positive whole number, not "X"" for an N that is no
// positive whole number (or has no value).
[[nodiscard]] ThreadOption take_thread_option(std::span<const char* const> args);

// The thread count of text, as --threads reads it; raises as take_thread_option does.
[[nodiscard]] int parse_thread_count(std::string_view text);

}  // namespace parallel
