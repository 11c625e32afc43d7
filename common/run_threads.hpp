// Runs one piece of work per thread index and waits for all of them.
#pragma once

#include <system_error>
#include <thread>
#include <vector>

namespace common {

// Runs work(t) for t = 0 .. threads - 1 and returns when every call has returned: all but the
// last on threads of their own, the last on the calling thread, and any that no thread could be
// started for on the calling thread too. work must not throw.
template <class Work>
void run_threads(int threads, const Work& work) {
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads > 0 ? threads : 0));
  int started = 0;
  for (; started + 1 < threads; ++started) {
    try {
      workers.emplace_back([&work, started] { work(started); });
    } catch (const std::system_error&) {
      break;
    }
  }
  for (int t = started; t < threads; ++t) {
    work(t);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
}

}  // namespace common
