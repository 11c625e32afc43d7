// Tests of the three passes of tarnic: the report for small files whose answers are known, the
// largest vertex number, a brute-force comparison on random files, and the failures.
#include "checker/tarnic.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "testing/test_support.hpp"

namespace tarnic {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Everything written to report.
std::string contents(std::FILE* report) {
  std::fflush(report);
  std::rewind(report);
  std::string text;
  for (int c = std::fgetc(report); c != EOF; c = std::fgetc(report)) {
    text += static_cast<char>(c);
  }
  return text;
}

// The report of a check of a file with the given content; checker keeps the state afterwards.
std::string check(Checker& checker, const std::string& content) {
  const std::string path = test_support::write_file("clique", content);
  const File report(std::tmpfile());
  check_clique_file(checker, path, report.get());
  return contents(report.get());
}

std::string check(const std::string& content) {
  Checker checker;
  return check(checker, content);
}

std::string subset(int line, int container) {
  return "Mu, gamma-quasi-clique #" + std::to_string(line) + " is a subset of #" +
         std::to_string(container) + "\n";
}

// Lines 1 .. count, line k holding the vertices 2k and 2k + 1 unless replaced holds other text
// for it: no line of the pattern is in another.
std::string numbered_lines(int count, const std::vector<std::pair<int, std::string>>& replaced) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    const auto other = std::find_if(replaced.begin(), replaced.end(),
                                    [k](const auto& entry) { return entry.first == k; });
    text += other != replaced.end() ? other->second
                                    : std::to_string(2 * k) + " " + std::to_string(2 * k + 1);
    text += '\n';
  }
  return text;
}

TEST(Tarnic, ReportsEachContainedLineWithItsLowestContainer) {
  struct Case {
    const char* name;
    std::string content;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"empty file", "", ""},
      {"one line", "1 2 3\n", ""},
      {"two identical lines name each other", "4 5 6\n6 5 4\n", subset(1, 2) + subset(2, 1)},
      {"identical lines with a lower container", "1 2 3\n1 2\n2 1\n", subset(2, 1) + subset(3, 1)},
      {"contained in the first line", "0 1 2\n7 8\n2 0\n", subset(3, 1)},
      {"several containers", "5 6\n1 5 6\n5 6 7\n9\n5 6 8\n", subset(1, 2)},
      // Every pair of 1, 2, 3 is in a line, but no line holds all three.
      {"vertices spread over several lines", "1 2\n2 3\n1 3\n1 2 3\n",
       subset(1, 4) + subset(2, 4) + subset(3, 4)},
      {"one vertex in every line", "8 1\n8 2\n8 3\n", ""},
      {"last line without a line feed", "1 2 3\n1 2", subset(2, 1)},
      {"carriage return line ends", "1 2 3\r\n2 3\r\n", subset(2, 1)},
      {"identical lines name each other", "4 5\n1\n5 4\n4 5\n",
       subset(1, 3) + subset(3, 1) + subset(4, 1)},
      {"a vertex twice on a line", "3 3 1\n1 3\n", subset(1, 2) + subset(2, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check(c.content), c.report) << c.name;
  }
}

// Line 3 lies in line 2 and line 600 in line 1, the first line recorded.
TEST(Tarnic, FindsContainersFarBeforeTheLine) {
  EXPECT_EQ(check(numbered_lines(600, {{3, "4"}, {600, "2"}})), subset(3, 2) + subset(600, 1));
}

TEST(Tarnic, FindsAContainerAfterTheLine) {
  EXPECT_EQ(check(numbered_lines(300, {{299, "600"}, {300, "600 601"}})), subset(299, 300));
}

// The largest vertex number costs no memory of its own: the index grows with the lines, not
// with the numbers on them (a byte per vertex number per block made this file take a minute).
TEST(Tarnic, TheLargestVertexNumberCostsNoMoreThanASmallOne) {
  Checker checker;
  const std::string report =
      check(checker, numbered_lines(601, {{7, "2147483647 5"}, {601, "2147483647"}}));
  EXPECT_EQ(report, subset(601, 7));
  EXPECT_EQ(checker.max_vertex, std::int64_t{2147483647} + 1);
  EXPECT_LE(checker.index.slots.size(), std::size_t{4096});
  EXPECT_EQ(checker.num_qcs, 601);
}

TEST(Tarnic, EmptyFileIsSizedButNotRead) {
  Checker checker;
  EXPECT_EQ(check(checker, ""), "");
  EXPECT_EQ(checker.num_cliques, 0);
  EXPECT_EQ(checker.max_vertex, 1);
  EXPECT_EQ(checker.num_qcs, 0);
}

// The lowest container of each line by comparing it with every other line.
std::string brute_force_report(const std::vector<std::vector<int>>& lines) {
  std::string report;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t j = 0; j < lines.size(); ++j) {
      const bool contained =
          j != i && std::all_of(lines[i].begin(), lines[i].end(), [&](int v) {
            return std::find(lines[j].begin(), lines[j].end(), v) != lines[j].end();
          });
      if (contained) {
        report += subset(static_cast<int>(i) + 1, static_cast<int>(j) + 1);
        break;
      }
    }
  }
  return report;
}

// Random files of up to 1500 lines over few vertices, so that many lines lie in others, against
// the brute-force answer.
TEST(Tarnic, AgreesWithBruteForceOnRandomFiles) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const int count = std::uniform_int_distribution<int>(1, 1500)(random);
    const int vertices = std::uniform_int_distribution<int>(4, 60)(random);
    std::vector<std::vector<int>> lines(static_cast<std::size_t>(count));
    std::string content;
    for (auto& line : lines) {
      const int size = std::uniform_int_distribution<int>(1, std::min(vertices, 7))(random);
      while (static_cast<int>(line.size()) < size) {
        const int v = std::uniform_int_distribution<int>(0, vertices - 1)(random);
        if (std::find(line.begin(), line.end(), v) == line.end()) {
          if (!line.empty()) {
            content += ' ';
          }
          content += std::to_string(v);
          line.push_back(v);
        }
      }
      content += '\n';
    }
    EXPECT_EQ(check(content), brute_force_report(lines))
        << "seed " << seed << ", " << count << " lines over " << vertices << " vertices";
  }
}

TEST(Tarnic, ALineNotInTheFormatStopsTheCheckBeforeAnyReport) {
  const std::string path = test_support::write_file("clique", "1 2 3\n1 2\n4 5\n4 x\n");
  const File report(std::tmpfile());
  Checker checker;
  try {
    check_clique_file(checker, path, report.get());
    FAIL() << "no failure";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.status(), 1);
    EXPECT_EQ(f.message(), "Line 4 of clique file \"" + path +
                               "\" holds 'x', which is neither a digit, a blank nor a line end\n");
  }
  EXPECT_EQ(contents(report.get()), "");
}

TEST(Tarnic, AReportThatCannotBeWrittenFails) {
  const File full(std::fopen("/dev/full", "w"));
  ASSERT_NE(full, nullptr);
  Checker checker;
  const std::string path = test_support::write_file("clique", "1 2\n1\n");
  try {
    check_clique_file(checker, path, full.get());
    FAIL() << "no failure";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.status(), 1);
    EXPECT_EQ(f.message(),
              "Unable to write the report to standard output: No space left on device\n");
  }
}

// A file that changes between the passes must not make a line overrun the sizes taken in the
// first pass.
TEST(Tarnic, AFileChangedAfterSizingIsRefused) {
  struct Case {
    const char* name;
    std::string sized;
    std::string read;
  };
  const std::vector<Case> cases = {
      {"larger vertex", "1 2\n3\n", "1 2\n4\n"},
      {"longer line", "1 2\n3\n", "1 2\n3 1 2\n"},
      {"fewer lines", "1 2\n3\n", "1 2\n"},
  };
  for (const Case& c : cases) {
    Checker checker;
    const std::string path = test_support::write_file("clique", c.sized);
    open_clique_file(checker.file, path);
    size_cliques(checker);
    allocate_state(checker);
    test_support::write_file("clique", c.read);
    try {
      record_cliques(checker);
      FAIL() << c.name << ": no failure";
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.message(), "Clique file \"" + path + "\" changed while it was being checked\n")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace tarnic

namespace tarnic {
namespace {

// The first line decides a file's format: the TSV header, a JSON object, a name; a line of
// numbers, or one holding a control byte, keeps the clique file rules.
TEST(KorvexOutput, FormatsAreDetectedFromTheFirstLine) {
  const struct {
    const char* head;
    FileFormat format;
  } cases[] = {
      {"group\tsize\tdensity\tquery\tmembers\n1\t3\t1.0000\ta\ta b c\n", FileFormat::tsv},
      {"size\tdensity\tmembers\n3\t1.0000\ta b c\n", FileFormat::tsv},
      {"size\tdensity\tmembers\r\n", FileFormat::tsv},
      {"{\"group\":1,\"size\":2,\"density\":1.0000,\"query\":[\"a\"],\"members\":[\"a\",\"b\"]}\n",
       FileFormat::jsonl},
      {"{\"size\":2,\"density\":1.0000,\"members\":[\"a\",\"b\"]}\n", FileFormat::jsonl},
      {"YDL140C YGL043W\n", FileFormat::labels},
      {"0 1 2\nx y\n", FileFormat::numbers},
      {"0 1\x1b[2J\n", FileFormat::numbers},
      {"", FileFormat::numbers},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detect_file_format(c.head), c.format) << c.head;
  }
}

TEST(KorvexOutput, GroupsAreNumberedInOrderOfFirstAppearance) {
  const struct {
    std::string text;
    FileFormat format;
    std::string numbered;
  } cases[] = {
      {"b a c\nc a\r\nd\n", FileFormat::labels, "0 1 2\n2 1\n3\n"},
      {"size\tdensity\tmembers\n2\t1.0000\tx y\n1\t1.0000\ty", FileFormat::tsv, "0 1\n1\n"},
      {"group\tsize\tdensity\tquery\tmembers\n1\t2\t1.0000\tx\tx y\n2\t1\t1.0000\t\ty\n",
       FileFormat::tsv, "0 1\n1\n"},
      // The query array comes before the members; a name that looks like a key is escaped.
      {"{\"group\":1,\"size\":2,\"density\":1.0000,\"query\":[\"\\\"members\\\":[\"],"
       "\"members\":[\"\\\"members\\\":[\",\"c\"]}\n",
       FileFormat::jsonl, "0 1\n"},
      {"{\"size\":2,\"density\":1.0000,\"members\":[\"a,\\\"b\",\"c\"]}\n"
       "{\"size\":1,\"density\":1.0000,\"members\":[\"c\"]}\n"
       "{\"size\":2,\"density\":1.0000,\"members\":[7,8]}\n",
       FileFormat::jsonl, "0 1\n1\n2 3\n"},
  };
  for (const auto& c : cases) {
    const std::vector<char> got = numbered_groups(c.text, c.format, "f");
    EXPECT_EQ(std::string(got.begin(), got.end()), c.numbered) << c.text;
  }
}

TEST(KorvexOutput, LinesOutOfTheirFormatAreRefusedWithTheirNumber) {
  const struct {
    std::string text;
    FileFormat format;
    std::string message;
  } cases[] = {
      {"a b\n\nc\n", FileFormat::labels, "Line 2 of clique file \"f\" is empty\n"},
      {"a  b\n", FileFormat::labels, "Line 1 of clique file \"f\" has two blanks in a row\n"},
      {"a b \n", FileFormat::labels, "Line 1 of clique file \"f\" ends with a blank\n"},
      {" a\n", FileFormat::labels, "Line 1 of clique file \"f\" starts with a blank\n"},
      {"size density members\n", FileFormat::tsv,
       "Line 1 of clique file \"f\" is not the TSV header of korvex, group, size, density, query "
       "and members\n"},
      {"group\tsize\tdensity\tquery\tmembers\n1\t3\t1.0000\t\ta b\n", FileFormat::tsv,
       "Line 2 of clique file \"f\" gives a size that is not the count of its members\n"},
      {"group\tsize\tdensity\tquery\tmembers\n3\t1.0000\ta b\n", FileFormat::tsv,
       "Line 2 of clique file \"f\" is no TSV line of korvex: group, size, density, query and "
       "members, tab-separated\n"},
      {"size\tdensity\tmembers\n3\t1.0000\ta b\n", FileFormat::tsv,
       "Line 2 of clique file \"f\" gives a size that is not the count of its members\n"},
      {"size\tdensity\tmembers\na b\n", FileFormat::tsv,
       "Line 2 of clique file \"f\" is no TSV line of korvex: size, density and members, "
       "tab-separated\n"},
      {"{\"size\":1,\"members\":[\"a\"]}\n{\"size\":1}\n", FileFormat::jsonl,
       "Line 2 of clique file \"f\" is no JSON line of korvex: "
       "{\"group\":...,\"size\":...,\"members\":[...]}\n"},
      {"{\"size\":1,\"members\":[\"a]}\n", FileFormat::jsonl,
       "Line 1 of clique file \"f\" holds a member name without its closing quote\n"},
      {"{\"size\":2,\"members\":[\"a\",]}\n", FileFormat::jsonl,
       "Line 1 of clique file \"f\" holds a member list out of korvex's JSON form\n"},
      {"{\"size\":0,\"members\":[]}\n", FileFormat::jsonl,
       "Line 1 of clique file \"f\" has no members\n"},
  };
  for (const auto& c : cases) {
    try {
      (void)numbered_groups(c.text, c.format, "f");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.message(), c.message) << c.text;
      EXPECT_EQ(f.status(), 1);
    }
  }
}

}  // namespace
}  // namespace tarnic
