// The progress line of a named korvex run on a terminal, and the limits that stop a run early.
// Both are checked from the search's poll, which runs every few thousand search steps, so the
// line moves inside long seeds; the clock is read there, the line drawn at most 4 times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace cli {

using run_clock = std::chrono::steady_clock;

class ProgressLine {
 public:
  // The shortest time between two drawings.
  static constexpr run_clock::duration interval = std::chrono::milliseconds(250);

  // A line on stream (none: nothing is ever drawn) for a run of total query vertices.
  ProgressLine(std::FILE* stream, std::int64_t total, run_clock::time_point start);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ProgressLine(ProgressLine&&) = delete;
  ProgressLine& operator=(ProgressLine&&) = delete;
  // Clears the line, so that what follows starts on a clean line.
  ~ProgressLine();

  // Redraws the line with the query vertices done (-1: not known) and the groups written, when
  // the last drawing is at least interval ago. Writing failures are ignored: the line is no
  // part of the result.
  void update(std::int64_t seeds_done, std::int64_t written, run_clock::time_point now);
  // Clears the line if it is drawn; nothing is drawn afterwards.
  void clear();

 private:
  void draw(std::int64_t seeds_done, std::int64_t written, run_clock::time_point now);

  std::FILE* stream_;
  std::int64_t total_;
  run_clock::time_point start_;
  run_clock::time_point last_draw_;
  bool drawn_ = false;
};

// The moment seconds after now, saturated at the clock's end: a limit beyond the clock's range
// (1e10 s is beyond the nanoseconds a 64-bit count holds) never comes, where a plain conversion
// would overflow. seconds is positive.
[[nodiscard]] run_clock::time_point saturating_deadline(run_clock::time_point now, double seconds);

// The limits of --max-results and --time-limit.
struct Limits {
  std::int64_t max_results = -1;     // -1: none
  bool timed = false;                // a deadline is set
  run_clock::time_point deadline{};  // when the search stops
};

}  // namespace cli
