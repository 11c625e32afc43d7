// End-to-end runs of tarnic that must end with one clear message: unreadable and malformed
// files, huge tokens under a small memory limit, a report that cannot be written, the named
// command line and its --threads, and stop signals on one and on several threads. Each row gives
// the exit status and both streams exactly; the checked file is never changed.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::quoted;
using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

struct Row {
  std::string name;
  std::string command;
  int status;
  std::string out;  // the exact report, or, with a signal, the report whose first lines it holds
  std::string err;
  bool skip;       // a memory limit under the sanitizers
  int signal = 0;  // sent once the report holds a byte
};

// 100000 pairs "v v+1", then the 100000 single vertices: single vertex v is contained in line v
// ("v-1 v") and line v + 1; the report names the lowest.
std::string chain_file() {
  constexpr int n = 100000;
  std::string text;
  for (int v = 0; v < n; ++v) {
    text += std::to_string(v) + " " + std::to_string(v + 1) + "\n";
  }
  for (int v = 0; v < n; ++v) {
    text += std::to_string(v) + "\n";
  }
  return text;
}

std::string chain_report() {
  constexpr int n = 100000;
  std::string text;
  for (int v = 0; v < n; ++v) {
    text += "Mu, gamma-quasi-clique #" + std::to_string(n + 1 + v) + " is a subset of #" +
            std::to_string(v == 0 ? 1 : v) + "\n";
  }
  return text;
}

TEST(TarnicFailures, EveryCaseEndsWithItsStatusAndOneMessage) {
  const std::string program = quoted(TARNIC_PROGRAM);
  const std::string good = write_file("good", "0 1 2\n1 2\n");
  const std::string directory = temp_path("directory");
  fs::create_directories(directory);
  const std::string escape = write_file("escape", "0 1\n2 \x1b[2J\n");
  const std::string huge_number = write_file("huge-number", std::string(64 << 20, '9') + "\n");
  const std::string nul = write_file("nul", std::string(64 << 20, '\0'));
  const std::string largest = write_file("largest", "0 2147483647\n1 2\n");
  const std::string missing = temp_path("missing");
  const std::string limit = "bash -c 'ulimit -v 100000; exec " + program + " ";
  // The named form's messages name the program, not the path it was run by.
  const std::string help = "see tarnic --help\n";

  const std::string chain = write_file("chain", chain_file());
  std::vector<Row> rows = {
      {"complete check", program + " " + quoted(good), 0,
       "Mu, gamma-quasi-clique #2 is a subset of #1\n", "", false},
      {"no file", program, 1, "Usage:  " + std::string(TARNIC_PROGRAM) + " [clique file]\n", "",
       false},
      {"missing file", program + " " + quoted(missing), 1, "",
       "Unable to open clique file \"" + missing + "\": No such file or directory\n", false},
      {"a directory", program + " " + quoted(directory), 1, "",
       "Error reading \"" + directory + "\": Is a directory\n", false},
      {"escape byte", program + " " + quoted(escape), 1, "",
       "Line 2 of clique file \"" + escape +
           "\" holds the byte 0x1b, which is neither a digit, a blank nor a line end\n",
       false},
      {"64 MB number under a 100 MB address space", limit + quoted(huge_number) + "'", 1, "",
       "Line 1 of clique file \"" + huge_number +
           "\" holds a vertex number larger than "
           "2147483647\n",
       test_support::sanitized},
      {"64 MB of NUL bytes under a 100 MB address space", limit + quoted(nul) + "'", 1, "",
       "Line 1 of clique file \"" + nul +
           "\" holds the byte 0x00, which is neither a digit, a blank nor a line end\n",
       test_support::sanitized},
      // The index grows with the lines, not with the largest vertex number.
      {"largest vertex number under a 100 MB address space", limit + quoted(largest) + "'", 0, "",
       "", test_support::sanitized},
      {"report to a full device", "bash -c '" + program + " " + quoted(good) + " >/dev/full'", 1,
       "", "Unable to write the report to standard output: No space left on device\n", false},
      {"--help to a full device", "bash -c '" + program + " --help >/dev/full'", 1, "",
       "Error writing standard output: No space left on device\n", false},
      {"--version", program + " --version", 0, "tarnic " KORVEX_VERSION "\n", "", false},
      {"unknown option", program + " --bogus " + quoted(good), 1, "",
       "tarnic: The following argument was not expected: --bogus; " + help, false},
      {"named form without a file", program + " --bogus", 1, "",
       "tarnic: FILE is required; " + help, false},
      {"threaded complete check", program + " --threads 3 " + quoted(good), 0,
       "Mu, gamma-quasi-clique #2 is a subset of #1\n", "", false},
      {"--threads without a value", program + " " + quoted(good) + " --threads", 1, "",
       "tarnic: --threads: 1 required N missing; " + help, false},
  };
  // NOLINTBEGIN(performance-inefficient-string-concatenation): a table's rows, built once
  for (const std::string value : {"0", "-2", "two", "3x", "2147483648"}) {
    rows.push_back({"--threads " + value, program + " --threads=" + value + " " + quoted(good), 1,
                    "", "--threads must be a positive whole number, not \"" + value + "\"\n",
                    false});
  }
  for (const int signal_number : {SIGINT, SIGTERM}) {
    const std::string name = signal_number == SIGINT ? "SIGINT" : "SIGTERM";
    rows.push_back(
        {name, program + " " + quoted(chain), 128 + signal_number, chain_report(),
         "Check of \"" + chain + "\" interrupted by " + name + ": the report is incomplete\n",
         false, signal_number});
    rows.push_back(
        {name + " on 3 threads", program + " --threads 3 " + quoted(chain), 128 + signal_number,
         chain_report(),
         "Check of \"" + chain + "\" interrupted by " + name + ": the report is incomplete\n",
         false, signal_number});
  }
  // NOLINTEND(performance-inefficient-string-concatenation)
  for (const Row& row : rows) {
    if (row.skip) {
      std::cout << "[ SKIPPED  ] " << row.name << ": no memory limit under the sanitizers\n";
      continue;
    }
    // run_and_signal's standard output is the report: the signal goes once it holds a byte.
    const test_support::ProgramRun r =
        test_support::run_and_signal(row.command, row.signal, temp_path("stdout"));
    EXPECT_EQ(r.status, row.status) << row.name;
    EXPECT_EQ(r.err, row.err) << row.name;
    if (row.signal == 0) {
      EXPECT_EQ(r.out, row.out) << row.name;
    } else {
      ASSERT_FALSE(r.out.empty()) << row.name;
      EXPECT_EQ(r.out.back(), '\n') << row.name;
      EXPECT_LT(r.out.size(), row.out.size()) << row.name;
      EXPECT_EQ(row.out.compare(0, r.out.size(), r.out), 0) << row.name;
    }
  }
  EXPECT_EQ(read_file(good), "0 1 2\n1 2\n");
  fs::remove(huge_number);
  fs::remove(nul);
  fs::remove(chain);
}

}  // namespace
