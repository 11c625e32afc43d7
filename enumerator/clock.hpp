// The cycle clock of a korvex run: one running phase timer fed from the processor's time-stamp
// counter, switched between the initialisation, seeding and algorithm phases. Seeding pauses the
// running timer and resumes it; pausing does not nest.
#pragma once

#include <cstdint>

namespace korvex {

// The clock's state. The timer pointers point at the timers of the same record, so a Clock is
// neither copied nor moved.
struct Clock {
  std::uint32_t low = 0;                // low half of the last counter reading
  std::uint32_t high = 0;               // high half of the last counter reading
  std::uint64_t thistime = 0;           // the last reading, high * 2^32 + low
  std::uint64_t lasttime = 0;           // the reading at which the running timer was last charged
  std::int64_t* currclock = nullptr;    // the running timer, or none
  std::int64_t* pausedclock = nullptr;  // the timer interrupted by a pause
  std::int64_t inittime = 0;            // cycles of the set-up
  std::int64_t preptime = 0;            // cycles of all seeding
  std::int64_t enumtime = 0;            // cycles of the search, output and first summaries

  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  Clock(Clock&&) = delete;
  Clock& operator=(Clock&&) = delete;
  ~Clock() = default;
};

// Reads the time-stamp counter into low, high and thistime.
void read_counter(Clock& clock);
// Charges the running timer up to now and makes timer the running one.
void switch_clock(Clock& clock, std::int64_t* timer);
// Charges the running timer up to now; no timer runs afterwards.
void stop_clock(Clock& clock);
// Remembers the running timer, charges it up to now and makes timer the running one.
void pause_clock(Clock& clock, std::int64_t* timer);
// Charges the running timer up to now and runs the timer remembered by the pause again.
void resume_clock(Clock& clock);

}  // namespace korvex
