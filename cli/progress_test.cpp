// The progress line, drawn on a file with an injected clock: what it says, its current rate,
// its estimate of the time left, and the clean line it leaves.
#include "cli/progress.hpp"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

using cli::ProgressLine;
using cli::run_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// What was written to file so far.
std::string contents(std::FILE* file) {
  std::fflush(file);
  std::string text;
  std::rewind(file);
  for (int c = 0; (c = std::fgetc(file)) != EOF;) {
    text += static_cast<char>(c);
  }
  return text;
}

// The last drawing of the line in text, without its escape sequences.
std::string last_line(const std::string& text) {
  const std::size_t start = text.rfind("\rkorvex: ");
  const std::size_t end = text.find("\033[K", start);
  return text.substr(start + 1, end - start - 1);
}

TEST(ProgressLine, SaysSeedsGroupsRateAndTimeLeft) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const run_clock::time_point start{};
  {
    ProgressLine line(file, 10, start);
    line.update(0, 0, start);
    EXPECT_EQ(last_line(contents(file)),
              "korvex: 0 of 10 query vertices, 0 groups written, 0.0 s, 0 groups/s, time left "
              "unknown");
    line.update(1, 5, start + milliseconds(100));  // too soon: not drawn
    EXPECT_EQ(contents(file).find("1 of 10"), std::string::npos);
    line.update(5, 100, start + seconds(2));
    EXPECT_EQ(last_line(contents(file)),
              "korvex: 5 of 10 query vertices, 100 groups written, 2.0 s, 50 groups/s, 2 s left");
    line.update(6, 100, start + seconds(600));
    EXPECT_EQ(last_line(contents(file)),
              "korvex: 6 of 10 query vertices, 100 groups written, 600.0 s, 0 groups/s, 6.7 min "
              "left");
    line.update(-1, 200, start + seconds(601));  // seeds not known (yet)
    EXPECT_EQ(last_line(contents(file)),
              "korvex: 200 groups written, 601.0 s, 0 groups/s, time left unknown");
  }
  // Destroyed, the line is wiped and the cursor left at the start of the empty line.
  const std::string text = contents(file);
  EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");
  std::fclose(file);
}

// The rate is that of the last few seconds: after a burst it falls to what the run does now,
// where the average since the start would stay high.
TEST(ProgressLine, RateIsThatOfTheLastFewSeconds) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const run_clock::time_point start{};
  ProgressLine line(file, 100, start);
  for (int t = 1; t <= 40; ++t) {
    line.update(t, t <= 20 ? 100 * t : 2000, start + seconds(t));
  }
  EXPECT_EQ(last_line(contents(file)),
            "korvex: 40 of 100 query vertices, 2000 groups written, 40.0 s, 0 groups/s, 60 s left");
  for (int t = 41; t <= 60; ++t) {
    line.update(40, 2000 + 10 * (t - 40), start + seconds(t));
  }
  EXPECT_NE(last_line(contents(file)).find(", 10 groups/s, "), std::string::npos)
      << last_line(contents(file));
  line.clear();
  line.update(50, 5000, start + seconds(70));  // cleared: never drawn again
  EXPECT_EQ(contents(file).find("5000"), std::string::npos);
  std::fclose(file);
}

TEST(ProgressLine, TimeLeftOnceItCanBeEstimated) {
  EXPECT_LT(cli::seconds_left(0, 10, 5), 0);    // no seed done
  EXPECT_LT(cli::seconds_left(3, 10, 0.5), 0);  // too early
  EXPECT_DOUBLE_EQ(cli::seconds_left(2, 10, 4), 16);
  EXPECT_DOUBLE_EQ(cli::seconds_left(10, 10, 4), 0);
}

}  // namespace
