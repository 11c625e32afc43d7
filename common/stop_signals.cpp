// The signal flag and its handlers.
#include "common/stop_signals.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>

#include "common/failure.hpp"

namespace common {
namespace {

// The one piece of mutable global state of the programs, allowed because a signal handler can
// reach nothing else: a lock-free atomic, which a handler may store to (async-signal-safe) and the
// search thread, or any other, reads.
static_assert(std::atomic<int>::is_always_lock_free);
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::atomic<int> received_stop_signal{0};

extern "C" void record_stop_signal(int signal_number) {
  received_stop_signal.store(signal_number, std::memory_order_relaxed);
}

void install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal_number, &action, nullptr) != 0) {
    fail_system(1, "Unable to install a signal handler");
  }
}

}  // namespace

void catch_stop_signals() {
  // SA_RESETHAND: the handler serves one signal, so a user who asks twice is obeyed at once.
  // No SA_RESTART is needed: the programs' reads and writes retry on EINTR.
  install(SIGINT, record_stop_signal, SA_RESETHAND);
  install(SIGTERM, record_stop_signal, SA_RESETHAND);
  install(SIGXFSZ, SIG_IGN, 0);
}

int stop_signal() noexcept { return received_stop_signal.load(std::memory_order_relaxed); }

void note_stop_signal(int signal_number) noexcept {
  received_stop_signal.store(signal_number, std::memory_order_relaxed);
}

void clear_stop_signal() noexcept { received_stop_signal.store(0, std::memory_order_relaxed); }

const char* signal_name(int signal_number) noexcept {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal";
  }
}

}  // namespace common
