// The progress line of a korvex run on a terminal: query vertices done of all, quasi-cliques
// written, elapsed time; redrawn at most four times a second and cleared when the run ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace korvex {

using progress_clock = std::chrono::steady_clock;

// The shortest time between two drawings of the progress line.
constexpr progress_clock::duration progress_interval = std::chrono::milliseconds(250);

// The progress line of a run on stream (none: nothing is shown). It is cleared when the line
// goes out of scope, also by a failure, so that a message that follows starts on a clean line.
struct ProgressLine {
  std::FILE* stream;
  progress_clock::time_point start = progress_clock::now();
  progress_clock::time_point last_draw = start;

  explicit ProgressLine(std::FILE* progress) : stream(progress) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ProgressLine(ProgressLine&&) = delete;
  ProgressLine& operator=(ProgressLine&&) = delete;
  ~ProgressLine();
};

// Draws the line now: done of total query vertices, num_qcs quasi-cliques, the time since the
// line was made. Failures to write it are ignored: it is no part of the result. Nothing without
// a stream.
void draw_progress(ProgressLine& line, std::size_t done, std::size_t total, std::int64_t num_qcs);

// Draws the line when progress_interval has passed since it was last drawn.
void update_progress(ProgressLine& line, std::size_t done, std::size_t total, std::int64_t num_qcs);

}  // namespace korvex
