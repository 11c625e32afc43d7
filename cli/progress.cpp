// The progress line.
#include "cli/progress.hpp"

#include <cinttypes>

namespace cli {

namespace {

// "40 s", "3.5 min", "2.1 h".
void print_duration(std::FILE* stream, double seconds) {
  // Each unit starts at 1.5 of itself: 90 s prints as "1.5 min" and 5400 s as "1.5 h".
  if (seconds < 90) {
    std::fprintf(stream, "%.0f s", seconds);
  } else if (seconds < 90 * 60) {
    std::fprintf(stream, "%.1f min", seconds / 60);
  } else {
    std::fprintf(stream, "%.1f h", seconds / 3600);
  }
}

}  // namespace

run_clock::time_point saturating_deadline(run_clock::time_point now, double seconds) {
  const double room = std::chrono::duration<double>(run_clock::time_point::max() - now).count();
  // Half the room: the conversion of a double near the limit may round up past it.
  if (!(seconds < room / 2)) {
    // The negated comparison sends NaN here too, along with infinity and seconds too large to
    // convert.
    return run_clock::time_point::max();
  }
  return now +
         std::chrono::duration_cast<run_clock::duration>(std::chrono::duration<double>(seconds));
}

// Assumes the remaining seeds take as long on average as those done: 25 of 100 in 10 s gives 10 *
// 75 / 25 = 30 s. The result is -1, for unknown, when nothing is done, the counts disagree or less
// than a second has passed.
double seconds_left(std::int64_t done, std::int64_t total, double elapsed) {
  if (done <= 0 || total < done || elapsed < 1) {
    return -1;
  }
  return elapsed * static_cast<double>(total - done) / static_cast<double>(done);
}

ProgressLine::ProgressLine(std::FILE* stream, std::int64_t total, run_clock::time_point start)
    : stream_(stream), total_(total), start_(start), last_draw_(start) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::clear() {
  if (stream_ != nullptr && drawn_) {
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
  }
  // Ends the drawing for good: later updates do nothing, and a second clear, such as the
  // destructor's, is harmless.
  stream_ = nullptr;
}

void ProgressLine::update(std::int64_t seeds_done, std::int64_t written,
                          run_clock::time_point now) {
  // The first update draws at once; later ones wait for the interval.
  if (stream_ != nullptr && (!drawn_ || now - last_draw_ >= interval)) {
    draw(seeds_done, written, now);
  }
}

void ProgressLine::draw(std::int64_t seeds_done, std::int64_t written, run_clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // The rate since the oldest drawing kept, or since the start before there is one.
  const Sample oldest =
      sampled_ < samples ? (sampled_ == 0 ? Sample{start_, 0} : recent_[0]) : recent_[next_sample_];
  const double window = std::chrono::duration<double>(now - oldest.at).count();
  const double rate = window > 0 ? static_cast<double>(written - oldest.written) / window : 0;
  // Once the ring is full this overwrites the oldest sample, so that sample has to be copied out
  // beforehand.
  recent_[next_sample_] = {now, written};
  next_sample_ = (next_sample_ + 1) % samples;
  sampled_ = sampled_ < samples ? sampled_ + 1 : samples;

  std::fputs("\rkorvex: ", stream_);
  // A negative seeds_done means the count is not known; the time left is then unknown too.
  if (seeds_done >= 0) {
    std::fprintf(stream_, "%" PRId64 " of %" PRId64 " query vertices, ", seeds_done, total_);
  }
  std::fprintf(stream_, "%" PRId64 " groups written, %.1f s, %.0f groups/s, ", written, seconds,
               rate);
  const double left = seeds_done >= 0 ? seconds_left(seeds_done, total_, seconds) : -1;
  if (left < 0) {
    std::fputs("time left unknown", stream_);
  } else {
    print_duration(stream_, left);
    std::fputs(" left", stream_);
  }
  // Erases what remains of a longer previous line, since the carriage return only moves the
  // cursor.
  std::fputs("\033[K", stream_);
  std::fflush(stream_);
  last_draw_ = now;
  drawn_ = true;
}

}  // namespace cli
