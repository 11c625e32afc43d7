// The thread count of a run: `--threads N` before the classic positional arguments, and the
// cores this process may run on.
#pragma once

#include <cstddef>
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

// The most search threads a run starts in one process, whatever --threads asks: on any machine
// of today more would only wait on one another, each holding a search state of its own.
constexpr int most_threads = 1024;

// The threads that a run of items asked to use threads gives work to: at least one, at most
// most_threads, and no more than there are items.
[[nodiscard]] int useful_threads(int threads, std::size_t items);

}  // namespace parallel
