// Clean stopping on SIGINT and SIGTERM: the handler only records which signal arrived, and the
// program looks at that record at its next safe point (between two results), so that its output
// ends after a complete line. Also keeps a write beyond the file size limit a failed write.
#pragma once

namespace common {

// Installs the handlers of SIGINT and SIGTERM that record the signal (see stop_signal), each for
// one delivery: a second signal of the same kind ends the program at once, as it would without
// them. Ignores SIGXFSZ, so that a write past RLIMIT_FSIZE fails with EFBIG and is reported
// instead of ending the process. Raises Failure(1) when a handler cannot be installed.
void catch_stop_signals();

// The number of the last stop signal received since catch_stop_signals, 0 when none. Safe to
// call from any thread, as often as wanted: it is one load of a lock-free flag.
[[nodiscard]] int stop_signal() noexcept;

// Records signal_number as received, as its handler does: for a process that learns of a stop
// signal that another process of its job received.
void note_stop_signal(int signal_number) noexcept;

// Forgets a received signal (for tests, and for a front end that starts another run).
void clear_stop_signal() noexcept;

// "SIGINT" or "SIGTERM" for those signals, "signal" for any other number.
[[nodiscard]] const char* signal_name(int signal_number) noexcept;

// The exit status of a program that stopped on signal_number, as a shell reports a process
// ended by that signal: 128 + signal_number.
[[nodiscard]] constexpr int signal_status(int signal_number) noexcept {
  return 128 + signal_number;
}

}  // namespace common
