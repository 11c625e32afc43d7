// End-to-end runs of ranlo that must lose nothing: refused inputs, outputs that are an input or
// each other, a stop by signal, a full file system, a file size limit and a small memory limit.
// Each row gives the exit status, the exact message and what becomes of the weighted graph and
// key files that existed before the run.
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A raw graph file of a million records over 100000 labels: its second pass writes for long
// enough that a signal sent at its first written block arrives well before the end.
std::string busy_input() {
  std::string text;
  text.reserve(40 << 20);
  for (std::int64_t i = 0; i < 1000000; ++i) {
    text += "protein-" + std::to_string(i * 7919 % 100000) + " protein-" +
            std::to_string(i * 104729 % 100000) + " 0." + std::to_string(i % 1000) + "\n";
  }
  return text;
}

enum class Outcome {
  kept,            // the earlier files are unchanged
  complete_lines,  // the weighted graph file holds the first complete lines of the result
};

struct Row {
  std::string name;
  std::string command;
  int signal;  // sent once the file checked holds a byte; 0: none
  int status;
  std::string err;
  std::string file;  // the file checked besides the earlier key file
  Outcome outcome;
  bool skip;
};

TEST(RanloFailures, NothingIsLostAndEveryFailureIsOneMessage) {
  const std::string program = quoted(RANLO_PROGRAM) + " ";
  const std::string input = write_file("input", busy_input());
  const std::string out = temp_path("out");
  const std::string key = temp_path("key");
  const auto run_with = [&](const std::string& in, const std::string& graph_file,
                            const std::string& key_file) {
    return program + quoted(in) + " " + quoted(graph_file) + " " + quoted(key_file);
  };
  // The complete conversion is the earlier result that each row starts from.
  const test_support::ProgramRun complete = test_support::run_command(run_with(input, out, key));
  ASSERT_EQ(complete.status, 0) << complete.err;
  const std::string earlier_out = read_file(out);
  const std::string earlier_key = read_file(key);

  const std::string bad = write_file("bad", "a b 1\nb c\nc d 1 2\n");
  const std::string input_dir = temp_path("input-dir");
  fs::create_directories(input_dir);
  const std::string symlink = temp_path("input-symlink");
  const std::string hardlink = temp_path("out-hardlink");
  fs::remove(symlink);
  fs::create_symlink(input, symlink);
  const std::string huge_label = write_file("huge-label", "a " + std::string(64 << 20, 'b') + "\n");
  const std::string tmpfs = temp_path("tmpfs");
  fs::create_directories(tmpfs);
  const std::string tmpfs_copy = temp_path("tmpfs-copy");
  const std::string limited = temp_path("limited");
  const std::string same = "\" is the same file as ";

  const std::vector<Row> rows = {
      {"line of 4 tokens", run_with(bad, out, key), 0, 1,
       "Error in input file \"" + bad +
           "\": line 3 holds 4 tokens, not the 2 or 3 of a record (two labels and an optional "
           "weight)\n",
       out, Outcome::kept, false},
      {"missing input", run_with(temp_path("missing"), out, key), 0, 1,
       "Error opening input file \"" + temp_path("missing") + "\": No such file or directory\n",
       out, Outcome::kept, false},
      {"input is a directory", run_with(input_dir, out, key), 0, 1,
       "Error reading \"" + input_dir + "\": Is a directory\n", out, Outcome::kept, false},
      {"64 MB label under a 100 MB address space",
       "bash -c 'ulimit -v 100000; exec " + run_with(huge_label, out, key) + "'", 0, 1,
       "Error allocating temporary storage strings: Cannot allocate memory\n", out, Outcome::kept,
       test_support::sanitized},
      {"output is the input", run_with(input, input, key), 0, 1,
       "Output file \"" + input + same + "the input file \"" + input + "\"\n", input, Outcome::kept,
       false},
      {"key file is the input through a symlink", run_with(input, out, symlink), 0, 1,
       "Key file \"" + symlink + same + "the input file \"" + input + "\"\n", input, Outcome::kept,
       false},
      {"key file is the output", run_with(input, out, out), 0, 1,
       "Key file \"" + out + same + "the output file \"" + out + "\"\n", out, Outcome::kept, false},
      {"key file is the output through a hard link", run_with(input, out, hardlink), 0, 1,
       "Key file \"" + hardlink + same + "the output file \"" + out + "\"\n", out, Outcome::kept,
       false},
      {"--help to a full device", "bash -c '" + program + "--help >/dev/full'", 0, 1,
       "Error writing standard output: No space left on device\n", out, Outcome::kept, false},
      {"unknown option", program + "--bogus " + quoted(input) + " " + quoted(out), 0, 1,
       "ranlo: The following argument was not expected: --bogus; see ranlo --help\n", out,
       Outcome::kept, false},
      {"named form without an output", program + quoted(input) + " --key " + quoted(key), 0, 1,
       "ranlo: no weighted graph file: give OUTPUT or --output; see ranlo --help\n", out,
       Outcome::kept, false},
      {"SIGINT", run_with(input, out, key), SIGINT, 130,
       "Conversion of \"" + input + "\" interrupted by SIGINT: the files written are incomplete\n",
       out, Outcome::complete_lines, false},
      {"SIGTERM", run_with(input, out, key), SIGTERM, 143,
       "Conversion of \"" + input + "\" interrupted by SIGTERM: the files written are incomplete\n",
       out, Outcome::complete_lines, false},
      {"full file system",
       test_support::on_small_tmpfs(tmpfs, 256, run_with(input, tmpfs + "/out", tmpfs + "/key"),
                                    "out", tmpfs_copy),
       0, 1, "Error writing \"" + tmpfs + "/out\": No space left on device\n", tmpfs_copy,
       Outcome::complete_lines, !test_support::can_mount_tmpfs()},
      {"file size limit", "bash -c 'ulimit -f 200; exec " + run_with(input, limited, key) + "'", 0,
       1, "Error writing \"" + limited + "\": File too large\n", limited, Outcome::complete_lines,
       false},
  };
  for (const Row& row : rows) {
    if (row.skip) {
      std::cout << "[ SKIPPED  ] " << row.name << ": not possible on this machine or build\n";
      continue;
    }
    std::ofstream(out, std::ios::binary) << earlier_out;
    std::ofstream(key, std::ios::binary) << earlier_key;
    fs::remove(hardlink);
    fs::create_hard_link(out, hardlink);
    fs::remove(limited);
    if (row.signal != 0) {
      fs::remove(row.file);  // the signal is sent once the file holds a byte
    }
    const std::string before = read_file(row.file);
    const test_support::ProgramRun r =
        test_support::run_and_signal(row.command, row.signal, row.file);
    EXPECT_EQ(r.status, row.status) << row.name;
    EXPECT_EQ(r.err, row.err) << row.name;
    EXPECT_EQ(r.out, "") << row.name;
    const std::string after = read_file(row.file);
    if (row.outcome == Outcome::kept) {
      EXPECT_EQ(after, before) << row.name;
      EXPECT_EQ(read_file(key), earlier_key) << row.name;
    } else {
      ASSERT_FALSE(after.empty()) << row.name;
      EXPECT_EQ(after.back(), '\n') << row.name;
      EXPECT_LT(after.size(), earlier_out.size()) << row.name;
      EXPECT_EQ(earlier_out.compare(0, after.size(), after), 0) << row.name;
    }
  }
  fs::remove(input);
  fs::remove(huge_label);
}

}  // namespace
