// End-to-end runs of the ranlo program: its exit status and both standard streams, the files it
// writes, standard input in either form, the named form and an output that cannot be written.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace {

using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

// Runs the program with the shell, after the shell text feed (a command piping into it), and
// returns its exit status and what it wrote to its standard output and error.
test_support::ProgramRun run_program(const std::string& arguments, const std::string& feed = "") {
  return test_support::run_command(feed + std::string(RANLO_PROGRAM) + " " + arguments);
}

TEST(Program, ExitStatusAndStreams) {
  const std::string in = write_file("prog_in", "x y 1\ny z 2\n");
  const std::string out = temp_path("prog_out");
  const std::string key = temp_path("prog_key");

  const test_support::ProgramRun complete = run_program(in + " " + out + " " + key);
  EXPECT_EQ(complete.status, 0);
  EXPECT_EQ(complete.out, "3 vertices, 2 edges\n");
  EXPECT_EQ(complete.err, "");
  EXPECT_EQ(read_file(out), "3 2\n0 1 1\n1 2 2\n");
  EXPECT_EQ(read_file(key), "0 x\n1 y\n2 z\n");

  const test_support::ProgramRun usage = run_program("");
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err, std::string("Usage:  ") + RANLO_PROGRAM +
                           " <input raw graph file> <output weighted graph file> [output key "
                           "file]\n");

  // Standard input, in either form; the named form tells of a header it skipped.
  const std::string stdin_out = temp_path("stdin_out");
  const test_support::ProgramRun from_stdin =
      run_program("- " + stdin_out, "printf 'x y 1\\ny z 2\\n' | ");
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_EQ(read_file(stdin_out), "3 2\n0 1 1\n1 2 2\n");
  const test_support::ProgramRun titled =
      run_program("-o " + stdin_out + " -", "printf 'source target\\nx y\\n' | ");
  EXPECT_EQ(titled.status, 0) << titled.err;
  EXPECT_EQ(titled.out, "2 vertices, 1 edges\n");
  EXPECT_EQ(titled.err,
            "ranlo: the first line of \"standard input\" was read as a header: source target\n");
  EXPECT_EQ(read_file(stdin_out), "2 1\n0 1 1\n");

  const test_support::ProgramRun missing = run_program(temp_path("no-such-file") + " " + out);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error opening input file \"" + temp_path("no-such-file") +
                             "\": No such file or directory\n");
  EXPECT_EQ(read_file(out), "3 2\n0 1 1\n1 2 2\n") << "the output is not opened";

  const std::string bad = write_file("prog_bad", "x y 1\ny\n");
  const test_support::ProgramRun refused = run_program(bad + " " + out);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "Error in input file \"" + bad +
                             "\": line 2 holds 1 tokens, not the 2 or 3 of a record (two labels "
                             "and an optional weight)\n");
  EXPECT_EQ(read_file(out), "3 2\n0 1 1\n1 2 2\n") << "a refused input leaves the output alone";

  // A pipe cannot be read a second time: refused, not converted to a file without edges.
  const std::string piped = temp_path("piped_out");
  const test_support::ProgramRun pipe = run_program("/dev/stdin " + piped, "printf 'x y 1\\n' | ");
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err,
            "Error in input file \"/dev/stdin\": its records differ from one reading to "
            "the next; it must be a regular file that stays unchanged while it is "
            "converted\n");
  EXPECT_EQ(read_file(piped), "");

  // The named form comes down to the same files; a file named like an option is ./-name.
  const std::string named_forms[] = {in + " -o " + out + " -k " + key,
                                     "--key " + key + " " + in + " " + out,
                                     in + " " + out + " --key=" + key};
  for (const std::string& named : named_forms) {
    std::filesystem::remove(out);
    std::filesystem::remove(key);
    const test_support::ProgramRun r = run_program(named);
    EXPECT_EQ(r.status, 0) << named;
    EXPECT_EQ(r.out, "3 vertices, 2 edges\n") << named;
    EXPECT_EQ(read_file(out), "3 2\n0 1 1\n1 2 2\n") << named;
    EXPECT_EQ(read_file(key), "0 x\n1 y\n2 z\n") << named;
  }

  const test_support::ProgramRun full = run_program(in + " /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "");
  EXPECT_EQ(full.err, "Error writing \"/dev/full\": No space left on device\n");
}

}  // namespace
