// The progress line.
#include "progress.hpp"

#include <cinttypes>

namespace cli {

run_clock::time_point saturating_deadline(run_clock::time_point now, double seconds) {
  const double room = std::chrono::duration<double>(run_clock::time_point::max() - now).count();
  // Half the room: the conversion of a double near the limit may round up past it.
  if (!(seconds < room / 2)) {
    return run_clock::time_point::max();
  }
  return now + std::chrono::duration_cast<run_clock::duration>(std::chrono::duration<double>(seconds));
}

ProgressLine::ProgressLine(std::FILE* stream, std::int64_t total, run_clock::time_point start)
    : stream_(stream), total_(total), start_(start), last_draw_(start) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::clear() {
  if (stream_ != nullptr && drawn_) {
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
  }
  stream_ = nullptr;
}

void ProgressLine::update(std::int64_t seeds_done, std::int64_t written,
                          run_clock::time_point now) {
  if (stream_ != nullptr && (!drawn_ || now - last_draw_ >= interval)) {
    draw(seeds_done, written, now);
  }
}

void ProgressLine::draw(std::int64_t seeds_done, std::int64_t written, run_clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(written) / seconds : 0;
  std::fputs("\rkorvex: ", stream_);
  if (seeds_done >= 0) {
    std::fprintf(stream_, "%" PRId64 " of %" PRId64 " query vertices, ", seeds_done, total_);
  }
  std::fprintf(stream_, "%" PRId64 " groups written, %.1f s, %.0f groups/s\033[K", written, seconds,
               rate);
  std::fflush(stream_);
  last_draw_ = now;
  drawn_ = true;
}

}  // namespace cli
