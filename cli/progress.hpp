// The progress line of a named korvex run on a terminal, and the limits that stop a run early.
// Both are checked from the search's poll, which runs every few thousand search steps, so the
// line moves inside long seeds; the clock is read there, the line drawn at most 4 times a second.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace cli {

using run_clock = std::chrono::steady_clock;

// "korvex: 120 of 5241 query vertices, 1665 groups written, 2.4 s, 812 groups/s, 1.2 min left":
// the query vertices (seeds) done of all, the groups so far, the time since the start, the rate
// of the last few seconds, and the time left at the pace of the seeds done so far ("time left
// unknown" until a seed is done and a second has passed).
class ProgressLine {
 public:
  // The shortest time between two drawings.
  static constexpr run_clock::duration interval = std::chrono::milliseconds(250);
  // The rate is that of the drawings of the last samples x interval (about 4 s).
  static constexpr std::size_t samples = 16;

  // A line on stream (none: nothing is ever drawn) for a run of total query vertices.
  ProgressLine(std::FILE* stream, std::int64_t total, run_clock::time_point start);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ProgressLine(ProgressLine&&) = delete;
  ProgressLine& operator=(ProgressLine&&) = delete;
  // Clears the line, so that what follows starts on a clean line.
  ~ProgressLine();

  // The count of seeds of the run, when the search knows it (the fast search's seeds are the
  // distinct query vertices that a group of the minimum size can hold).
  void set_total(std::int64_t total) { total_ = total; }

  // Redraws the line with the query vertices done (-1: not known) and the groups written, when
  // the last drawing is at least interval ago. Writing failures are ignored: the line is no
  // part of the result.
  void update(std::int64_t seeds_done, std::int64_t written, run_clock::time_point now);
  // Clears the line if it is drawn (the cursor back at the start of an empty line); nothing is
  // drawn afterwards.
  void clear();

 private:
  struct Sample {
    run_clock::time_point at;
    std::int64_t written = 0;
  };
  void draw(std::int64_t seeds_done, std::int64_t written, run_clock::time_point now);

  std::FILE* stream_;
  std::int64_t total_;
  run_clock::time_point start_;
  run_clock::time_point last_draw_;
  std::array<Sample, samples> recent_{};  // a ring of the last drawings
  std::size_t next_sample_ = 0;
  std::size_t sampled_ = 0;
  bool drawn_ = false;
};

// The time left of a run with done of total seeds done in elapsed seconds, at that pace; negative
// when it cannot be estimated yet (no seed done, or less than a second gone).
[[nodiscard]] double seconds_left(std::int64_t done, std::int64_t total, double elapsed);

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
