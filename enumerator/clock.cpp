// The cycle clock: phase timers charged from the processor's time-stamp counter. The counter
// is read here only; every other part of the run goes through the operations below.
#include "enumerator/clock.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

namespace korvex {

namespace {

// The cycle count: the time-stamp counter on x86, elsewhere the steady clock's ticks.
std::uint64_t cycle_count() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Adds the cycles since lasttime to the running timer, if one runs.
void charge_running(Clock& clock) noexcept {
  if (clock.currclock != nullptr) {
    *clock.currclock += static_cast<std::int64_t>(clock.thistime - clock.lasttime);
  }
}

}  // namespace

void read_counter(Clock& clock) {
  const std::uint64_t reading = cycle_count();
  clock.low = static_cast<std::uint32_t>(reading);
  clock.high = static_cast<std::uint32_t>(reading >> 32);
  clock.thistime = (static_cast<std::uint64_t>(clock.high) << 32) | clock.low;
}

void switch_clock(Clock& clock, std::int64_t* timer) {
  read_counter(clock);
  charge_running(clock);
  clock.lasttime = clock.thistime;
  clock.currclock = timer;
}

void stop_clock(Clock& clock) { switch_clock(clock, nullptr); }

void pause_clock(Clock& clock, std::int64_t* timer) {
  clock.pausedclock = clock.currclock;
  read_counter(clock);
  charge_running(clock);
  // A second reading, so that the charge itself counts for neither timer.
  read_counter(clock);
  clock.lasttime = clock.thistime;
  clock.currclock = timer;
}

void resume_clock(Clock& clock) {
  read_counter(clock);
  charge_running(clock);
  clock.lasttime = clock.thistime;
  clock.currclock = clock.pausedclock;
}

}  // namespace korvex
