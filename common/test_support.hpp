// Helpers shared by the test suites: temporary files of the running test's own, and runs of a
// program with its exit status and both output streams captured. Test code only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// A path in the temporary directory named after the running test (suite, test, process), so
// that tests of one or several suites can run side by side. name may hold a slash, to name a
// file in a directory that does not exist.
inline std::string temp_path(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string stem = std::to_string(::getpid());
  if (test != nullptr) {
    stem += std::string("_") + test->test_suite_name() + "_" + test->name();
  }
  for (char& c : stem) {
    if (c == '/') {
      c = '_';  // parameterised test names hold slashes
    }
  }
  const std::string file = stem + "_" + name;
  return (std::filesystem::path(testing::TempDir()) / file).string();
}

// Writes content to temp_path(name) and returns that path.
inline std::string write_file(const std::string& name, const std::string& content) {
  std::string path = temp_path(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// The whole content of the file at path ("" when it cannot be read).
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a program run gave: its exit status (-1 when it did not exit) and its two streams.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Runs command through the shell with its standard output and error captured.
inline ProgramRun run_command(const std::string& command) {
  const std::string out = temp_path("stdout");
  const std::string err = temp_path("stderr");
  const int raw = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
}

}  // namespace test_support
