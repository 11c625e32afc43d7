// The progress line: drawing, rate limit and clearing.
#include "enumerator/progress_line.hpp"

#include <cinttypes>

namespace korvex {

ProgressLine::~ProgressLine() {
  // The carriage return and erase sequence blank the line, which was never ended by a newline.
  if (stream != nullptr) {
    std::fputs("\r\033[K", stream);
    std::fflush(stream);
  }
}

void draw_progress(ProgressLine& line, std::size_t done, std::size_t total, std::int64_t num_qcs) {
  if (line.stream == nullptr) {
    return;
  }
  const progress_clock::time_point now = progress_clock::now();
  const double seconds = std::chrono::duration<double>(now - line.start).count();
  // The leading return overwrites the previous drawing; the trailing erase removes its leftover
  // characters when the new text is shorter.
  std::fprintf(line.stream,
               "\rkorvex: %zu of %zu query vertices, %" PRId64 " quasi-cliques, %.1f s\033[K", done,
               total, num_qcs, seconds);
  std::fflush(line.stream);
  line.last_draw = now;
}

void update_progress(ProgressLine& line, std::size_t done, std::size_t total,
                     std::int64_t num_qcs) {
  // At 100 ms since the last drawing this does nothing, at 250 ms it draws.
  if (line.stream != nullptr && progress_clock::now() - line.last_draw >= progress_interval) {
    draw_progress(line, done, total, num_qcs);
  }
}

}  // namespace korvex
