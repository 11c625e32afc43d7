// Tests of the cycle clock: which timer each operation charges, and by how much.
#include "enumerator/clock.hpp"

#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

using korvex::Clock;

// Pretends that the running timer was last charged cycles ago, so that the next charge is at
// least that large and can be told apart from the few cycles between two readings.
std::uint64_t back_date(Clock& clock, std::uint64_t cycles) {
  clock.lasttime -= cycles;
  return clock.lasttime;
}

// Two readings 2 ms apart differ by far more than the few thousand cycles (or nanoseconds, on
// the fallback clock) that a stuck, truncated or wrapped reading could show.
TEST(Clock, ReadingsAdvanceWithTheTimeThatPasses) {
  Clock clock;
  korvex::read_counter(clock);
  const std::uint64_t first = clock.thistime;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2)) {
  }
  korvex::read_counter(clock);
  EXPECT_GT(clock.thistime, first + 100000) << "first " << first << ", then " << clock.thistime;
}

TEST(Clock, FirstSwitchChargesNothingAndLaterSwitchesChargeTheRunningTimer) {
  Clock clock;
  korvex::switch_clock(clock, &clock.inittime);
  EXPECT_EQ(clock.inittime, 0);
  EXPECT_EQ(clock.currclock, &clock.inittime);
  EXPECT_EQ(clock.lasttime, clock.thistime);

  const std::uint64_t start = back_date(clock, 5000);
  korvex::switch_clock(clock, &clock.enumtime);
  EXPECT_EQ(clock.inittime, static_cast<std::int64_t>(clock.thistime - start));
  EXPECT_GE(clock.inittime, 5000);
  EXPECT_EQ(clock.enumtime, 0);
  EXPECT_EQ(clock.currclock, &clock.enumtime);
  EXPECT_EQ(clock.lasttime, clock.thistime);
}

TEST(Clock, PauseAndResumeChargeSeedingToItsOwnTimer) {
  Clock clock;
  korvex::switch_clock(clock, &clock.enumtime);
  back_date(clock, 3000);
  korvex::pause_clock(clock, &clock.preptime);
  EXPECT_GE(clock.enumtime, 3000);
  EXPECT_EQ(clock.pausedclock, &clock.enumtime);
  EXPECT_EQ(clock.currclock, &clock.preptime);
  EXPECT_EQ(clock.lasttime, clock.thistime);
  EXPECT_EQ(clock.preptime, 0);

  const std::int64_t algorithm = clock.enumtime;
  const std::uint64_t seeding_start = back_date(clock, 7000);
  korvex::resume_clock(clock);
  EXPECT_EQ(clock.preptime, static_cast<std::int64_t>(clock.thistime - seeding_start));
  EXPECT_EQ(clock.enumtime, algorithm);
  EXPECT_EQ(clock.currclock, &clock.enumtime);
}

TEST(Clock, StopEndsChargingUntilTheNextSwitch) {
  Clock clock;
  korvex::switch_clock(clock, &clock.inittime);
  back_date(clock, 1000);
  korvex::stop_clock(clock);
  EXPECT_EQ(clock.currclock, nullptr);
  const std::int64_t charged = clock.inittime;
  EXPECT_GE(charged, 1000);
  back_date(clock, 1000);
  korvex::stop_clock(clock);
  korvex::resume_clock(clock);  // nothing was paused: still no timer
  EXPECT_EQ(clock.inittime, charged);
  EXPECT_EQ(clock.currclock, nullptr);
}

}  // namespace
