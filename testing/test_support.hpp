// Helpers shared by the test suites: temporary files of the running test's own, and runs of a
// program with its exit status and both output streams captured. Test code only.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

namespace detail {

// Once every test of the program has passed, removes what temp_path named for this process
// (files, and folders with what a test put in them); a program with a failed test keeps them
// to be looked at. Errors are ignored: a test may have left a file that cannot be removed.
class TempFileCleanup : public testing::Environment {
 public:
  void TearDown() override {
    if (!testing::UnitTest::GetInstance()->Passed()) {
      return;
    }
    const std::string prefix = std::to_string(::getpid()) + "_";
    std::error_code error;
    std::vector<std::filesystem::path> ours;
    for (std::filesystem::directory_iterator entry(testing::TempDir(), error), end;
         !error && entry != end; entry.increment(error)) {
      if (entry->path().filename().string().starts_with(prefix)) {
        ours.push_back(entry->path());
      }
    }
    for (const std::filesystem::path& path : ours) {
      (void)std::filesystem::remove_all(path, error);
    }
  }
};

// Registered once per test program, whichever of its files include this header: GoogleTest
// takes environments only as such a registration.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
inline testing::Environment* const temp_file_cleanup =
    testing::AddGlobalTestEnvironment(new TempFileCleanup);

}  // namespace detail

// word quoted for the shell (it must hold no single quote).
inline std::string quoted(const std::string& word) { return "'" + word + "'"; }

// A classic run summary without its timing block (its cycle counts differ from run to run): the
// quasi-cliques written, the call counts and the heuristic counters, line by line.
inline std::string summary_without_timing(const std::string& summary) {
  std::istringstream lines(summary);
  std::string kept;
  bool timing = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Timing summary", 0) == 0) {
      timing = true;
    } else if (line.rfind("Heuristic summary", 0) == 0) {
      timing = false;
    }
    if (!timing) {
      kept += line + '\n';
    }
  }
  return kept;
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

// A run of run_and_signal_timed: the program's run, and the seconds from the signal (or, when
// none was sent, from the start) to its end.
struct TimedRun {
  ProgramRun run;
  double seconds = 0;
};

// Runs command through bash, as run_command does, and sends it signal_number once the file at
// watch holds at least one byte (the program has written part of its result; so watch should
// not exist before), or, when delay is positive, delay seconds after the start; twice sends it a
// second time 1 ms later. The command is exec'd, so that the signal reaches the program itself
// (or mpirun). A status of -1 means that the program did not exit (the signal ended it). With
// signal_number 0 this is run_command.
inline TimedRun run_and_signal_timed(const std::string& command, int signal_number,
                                     const std::string& watch, bool twice, double delay) {
  using clock = std::chrono::steady_clock;
  const std::string out = temp_path("stdout");
  const std::string err = temp_path("stderr");
  const std::string line = "exec " + command + " >'" + out + "' 2>'" + err + "'";
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  clock::time_point from = clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int raw = 0;
  bool exited = false;
  while (signal_number != 0 && !exited) {
    exited = ::waitpid(child, &raw, WNOHANG) == child;
    struct stat status {};
    const bool due = delay > 0 ? std::chrono::duration<double>(clock::now() - from).count() >= delay
                               : ::stat(watch.c_str(), &status) == 0 && status.st_size > 0;
    if (!exited && due) {
      from = clock::now();
      ::kill(child, signal_number);
      if (twice) {
        ::usleep(1000);
        ::kill(child, signal_number);
      }
      break;
    }
    ::usleep(2000);
  }
  if (!exited) {
    ::waitpid(child, &raw, 0);
  }
  const double seconds = std::chrono::duration<double>(clock::now() - from).count();
  return {{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)}, seconds};
}

// run_and_signal_timed with the signal sent once, when watch holds a byte; the run alone.
inline ProgramRun run_and_signal(const std::string& command, int signal_number,
                                 const std::string& watch) {
  return run_and_signal_timed(command, signal_number, watch, false, 0).run;
}

// True when the tests run under AddressSanitizer or ThreadSanitizer, which reserve far more
// address space than any limit of a test allows.
constexpr bool sanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

// Sets the address-space limit to what the process uses now plus headroom bytes, so that one
// larger allocation fails (for a death test's child; not under AddressSanitizer, see sanitized).
inline void limit_address_space(std::size_t headroom) {
  std::ifstream status("/proc/self/status");
  std::string word;
  std::size_t used_kb = 0;
  while (status >> word) {
    if (word == "VmSize:") {
      status >> used_kb;
    }
  }
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = used_kb * 1024 + headroom;
  setrlimit(RLIMIT_AS, &limit);
}

// True when a shell can mount a small tmpfs in a mount namespace of its own (unshare -rm), to
// give a program a real full file system.
inline bool can_mount_tmpfs() {
  const std::string dir = temp_path("tmpfs-probe");
  std::filesystem::create_directories(dir);
  const int raw = std::system(
      ("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs \"" + dir + "\"' >/dev/null 2>&1")
          .c_str());
  std::filesystem::remove(dir);
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

// A shell command that runs command with a tmpfs of size_kb kilobytes mounted at dir (which must
// exist) and, whatever command does, copies the file dir/name to copy before the tmpfs goes
// away; it exits with command's status.
inline std::string on_small_tmpfs(const std::string& dir, int size_kb, const std::string& command,
                                  const std::string& name, const std::string& copy) {
  const std::string inner = "mount -t tmpfs -o size=" + std::to_string(size_kb) + "k tmpfs '" +
                            dir + "' && { " + command + "; s=$?; cp '" + dir + "/" + name + "' '" +
                            copy + "'; exit $s; }";
  std::string quoted;
  for (const char c : inner) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return "unshare -rm bash -c '" + quoted + "'";
}

}  // namespace test_support
