// The third pass of tarnic on threads: for 1, 2, 3 and 8 threads the report is byte for byte the
// one of a single thread, on random files with planted subsets and repeated lines spanning many
// blocks (more than the ring holds), on an empty and a one-line file; a report that cannot be
// written fails as it does on one thread.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "checker/tarnic.hpp"
#include "common/failure.hpp"
#include "testing/test_support.hpp"

namespace tarnic {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string report_of(const std::string& path, int threads) {
  const File report(std::tmpfile());
  Checker checker;
  checker.threads = threads;
  check_clique_file(checker, path, report.get());
  std::fflush(report.get());
  std::rewind(report.get());
  std::string text;
  for (int c = std::fgetc(report.get()); c != EOF; c = std::fgetc(report.get())) {
    text += static_cast<char>(c);
  }
  return text;
}

std::string joined(const std::vector<int>& line) {
  std::string text;
  for (const int v : line) {
    if (!text.empty()) {
      text += ' ';
    }
    text += std::to_string(v);
  }
  return text + "\n";
}

// count lines of 1 to 12 vertices below num_vertices; about one line in five is a planted subset
// of an earlier or later line, or a copy of one, so that many lines are reported.
std::string random_file(std::uint32_t seed, int count, int num_vertices) {
  std::mt19937 random(seed);
  std::vector<std::vector<int>> lines;
  for (int i = 0; i < count; ++i) {
    std::vector<int> line;
    if (!lines.empty() && random() % 5 == 0) {
      line = lines[random() % lines.size()];
      if (random() % 2 == 0 && line.size() > 1) {
        line.erase(line.begin() + static_cast<std::ptrdiff_t>(random() % line.size()));
      }
    } else {
      for (std::size_t k = 1 + random() % 12; k > 0; --k) {
        line.push_back(static_cast<int>(random() % static_cast<std::uint32_t>(num_vertices)));
      }
    }
    lines.push_back(line);
  }
  // Some subsets come after their container, some before it.
  std::shuffle(lines.begin() + count / 2, lines.end(), random);
  std::string text;
  for (const std::vector<int>& line : lines) {
    text += joined(line);
  }
  return text;
}

TEST(ThreadedTests, EveryThreadCountGivesTheSingleThreadReport) {
  struct Case {
    std::string name;
    std::string content;
  };
  std::vector<Case> cases = {{"empty", ""}, {"one line", "4 2 9\n"}, {"two equal", "1 2\n2 1\n"}};
  for (const auto& [seed, count, vertices] :
       {std::tuple{1U, 255, 40}, {2U, 257, 200}, {3U, 6000, 300}, {4U, 9000, 5000}}) {
    cases.push_back({"seed " + std::to_string(seed) + ", " + std::to_string(count) + " lines",
                     random_file(seed, count, vertices)});
  }
  for (const Case& c : cases) {
    const std::string path = test_support::write_file("threaded", c.content);
    const std::string single = report_of(path, 1);
    if (c.content.size() > 10000) {
      EXPECT_GT(single.size(), 1000U) << c.name << ": few lines reported";
    }
    for (const int threads : {2, 3, 8}) {
      EXPECT_EQ(report_of(path, threads), single) << c.name << ", threads " << threads;
    }
  }
}

TEST(ThreadedTests, AReportThatCannotBeWrittenFails) {
  const std::string path = test_support::write_file("threaded", random_file(5, 3000, 100));
  const File full(std::fopen("/dev/full", "w"));
  ASSERT_NE(full, nullptr);
  Checker checker;
  checker.threads = 3;
  try {
    check_clique_file(checker, path, full.get());
    ADD_FAILURE() << "no failure";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.status(), 1);
    EXPECT_EQ(
        f.what(),
        std::string("Unable to write the report to standard output: No space left on device\n"));
  }
}

}  // namespace
}  // namespace tarnic
