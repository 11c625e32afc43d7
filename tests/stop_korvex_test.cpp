// Every stop of a korvex run reaches every searching thread and process at once, end to end:
// --max-results, --time-limit, SIGTERM and SIGINT on 1, 2, 3 and 8 threads, both searches, the
// named and the positional forms and (where the build has MPI) two processes, on a graph whose
// first seed alone holds 3^16 maximal cliques, so that a stop that waited for the seed to end
// would take minutes. Each stop is timed against a generous bound, the output must be the start
// of the sequential run's (by bytes) on complete lines, and the status and summary must say why
// the run stopped. Also: a run under a memory limit ends with status 0 or 1, never an abort.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/test_support.hpp"

namespace {

namespace fs = std::filesystem;
// The word quoted for the shell (named so that std::quoted cannot be found for it).
std::string shell_word(const std::string& word) { return ::test_support::quoted(word); }

using ::test_support::sanitized;

// A stop that reaches the threads at once takes well under a second; one that waits for the
// seed takes minutes here. The bound leaves room for a loaded machine and for mpirun.
constexpr double stop_bound_seconds = sanitized ? 40 : 15;

// The complete 17-partite graph with parts of 3 vertices {3i, 3i+1, 3i+2}: 51 vertices, every
// pair of different parts adjacent; its maximal cliques take one vertex of each part (3^17 of
// them), and the first seed's search finds 3^16.
std::string complete_multipartite_graph() {
  constexpr int n = 51;
  std::string edges;
  int m = 0;
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      if (u / 3 != v / 3) {
        edges += std::to_string(u) + " " + std::to_string(v) + "\n";
        ++m;
      }
    }
  }
  return ::test_support::write_file("mm17.txt",
                                    std::to_string(n) + " " + std::to_string(m) + "\n" + edges);
}

std::string all_queries_file() {
  std::string queries = "51\n";
  for (int v = 0; v < 51; ++v) {
    queries += std::to_string(v) + "\n";
  }
  return ::test_support::write_file("mm17_queries.txt", queries);
}

std::string mpirun_prefix() {
#ifdef KORVEX_MPIRUN
  return "env ASAN_OPTIONS=detect_leaks=0 " + shell_word(KORVEX_MPIRUN_LOCAL) + " " +
         shell_word(KORVEX_MPIRUN) + " 2 ";
#else
  return "";
#endif
}

struct Timed {
  int status = -1;          // -1: ended by a signal
  double stop_seconds = 0;  // from the stop (the start, or the first signal) to the end
  std::string out;
  std::string err;
};

// Runs command as test_support::run_and_signal_timed does, watch removed first.
Timed run_timed(const std::string& command, int signal_number, const std::string& watch,
                bool twice = false, double delay = 0) {
  fs::remove(watch);
  const ::test_support::TimedRun timed =
      ::test_support::run_and_signal_timed(command, signal_number, watch, twice, delay);
  return {timed.run.status, timed.seconds, timed.run.out, timed.run.err};
}

// time_limit_at_once stops the run before a seed hands over its first part.
enum class Stop { max_results, time_limit, time_limit_at_once, sigterm, sigint, two_sigterms };

struct Row {
  const char* form;  // how the run is asked for
  Stop stop;
  int status;          // the status expected
  const char* reason;  // in the summary
};

class StopsReachEveryThread : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    graph_ = complete_multipartite_graph();
    queries_ = all_queries_file();
    // The start of the sequential run's lines, for each search (the positional forms write
    // the named ones' lines).
    for (const char* engine : {"classic", "fast"}) {
      const std::string out = ::test_support::temp_path("stop_reference.txt");
      const Timed reference =
          run_timed(shell_word(KORVEX_PROGRAM) + named_options(1) + " --engine " + engine +
                        " --max-results 20000 -o " + shell_word(out) + " " + shell_word(graph_),
                    0, out);
      ASSERT_EQ(reference.status, 3) << reference.err;
      (std::string(engine) == "fast" ? fast_reference_ : classic_reference_) =
          ::test_support::read_file(out);
    }
  }

  static std::string named_options(int threads) {
    return " --all --gamma 1 --min-size 3 --format numbers --threads " + std::to_string(threads);
  }

  // The command of form on threads threads writing to out.
  static std::string command(const std::string& form, int threads, const std::string& limit,
                             const std::string& out) {
    const std::string program = shell_word(KORVEX_PROGRAM);
    const std::string positional =
        " " + shell_word(graph_) + " 1 0.5 " + shell_word(queries_) + " " + shell_word(out) + " 3";
    const std::string t = std::to_string(threads);
    if (form == "positional classic") {
      return program + " --threads " + t + positional;
    }
    if (form == "positional fast") {
      return program + " --engine fast --threads " + t + positional;
    }
    const std::string engine = form == "named classic" || form == "mpirun classic"
                                   ? " --engine classic"
                                   : " --engine fast";
    const std::string prefix = form.starts_with("mpirun") ? mpirun_prefix() : "";
    return prefix + program + named_options(threads) + engine + limit + " -o " + shell_word(out) +
           " " + shell_word(graph_);
  }

  // The lines written are the start of the sequential run's, on complete lines.
  static void expect_sequential_start(const std::string& written, const std::string& reference,
                                      const std::string& what) {
    ASSERT_FALSE(written.empty()) << what;
    EXPECT_EQ(written.back(), '\n') << what << ": the output ends on a complete line";
    const std::size_t common = std::min(written.size(), reference.size());
    EXPECT_TRUE(written.compare(0, common, reference, 0, common) == 0)
        << what << ": the output is not the start of the sequential run's";
  }

  static void check(const Row& row, int threads) {
    const std::string what = std::string(row.form) + " on " + std::to_string(threads) +
                             " threads, stop " + std::to_string(static_cast<int>(row.stop));
    const std::string out = ::test_support::temp_path("stopped.txt");
    std::string limit;
    int signal_number = 0;
    double allowed = stop_bound_seconds;
    switch (row.stop) {
      case Stop::max_results:
        limit = " --max-results 1000";
        break;
      case Stop::time_limit:
        limit = " --time-limit 1";
        allowed += 1;
        break;
      case Stop::time_limit_at_once:
        limit = " --time-limit 0.01";
        break;
      case Stop::sigterm:
      case Stop::two_sigterms:
        signal_number = SIGTERM;
        break;
      case Stop::sigint:
        signal_number = SIGINT;
        break;
    }
    const bool mpi = std::string(row.form).starts_with("mpirun");
    if (mpi && signal_number == 0) {
      allowed += startup_;  // counted from the start: mpirun's own start-up as well
    }
    // Under mpirun the signal comes after mpirun's start-up and a while, once both processes
    // search (a signal to mpirun before its processes run is mpirun's own matter).
    const Timed run = run_timed(command(row.form, threads, limit, out), signal_number, out,
                                row.stop == Stop::two_sigterms, mpi ? startup_ + 2 : 0);
    const std::string written = ::test_support::read_file(out);
    const std::string& reference =
        std::string(row.form).ends_with("fast") ? fast_reference_ : classic_reference_;
    EXPECT_LT(run.stop_seconds, allowed) << what << ": the stop waited";
    if (row.stop == Stop::two_sigterms) {
      // The second ends the process at once if the first had not ended it yet.
      EXPECT_TRUE(run.status == row.status || run.status == -1) << what << ": " << run.status;
    } else {
      EXPECT_EQ(run.status, row.status) << what << "\n" << run.err;
      EXPECT_NE((run.out + run.err).find(row.reason), std::string::npos) << what << "\n"
                                                                         << run.out << run.err;
    }
    if (row.stop == Stop::max_results) {
      EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1000) << what;
    }
    if (!written.empty() || (signal_number != 0 && !mpi)) {
      expect_sequential_start(written, reference, what);
    }
    if (std::string(row.form).ends_with("fast") && row.stop != Stop::two_sigterms &&
        (!written.empty() || row.stop == Stop::time_limit_at_once)) {
      // A stopped run counts what it did: the seeds and parts it wrote, and the work of the
      // searches that the stop ended before anything of them was written.
      EXPECT_EQ(run.out.find(" 0 search nodes"), std::string::npos) << what << "\n" << run.out;
    }
  }

  static void check_rows(const std::vector<Row>& rows, const std::vector<int>& thread_counts) {
    for (const Row& row : rows) {
      for (const int threads : thread_counts) {
        check(row, threads);
      }
    }
  }

  static std::vector<int> thread_counts() {
    return sanitized ? std::vector<int>{2} : std::vector<int>{1, 2, 3, 8};
  }
  // A signal waits for the first line (the fast search's first second, the classic
  // prediction): fewer counts.
  static std::vector<int> signal_thread_counts() {
    return sanitized ? std::vector<int>{2} : std::vector<int>{1, 8};
  }

  // The suite's shared inputs and references, set once before its tests run.
  // NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
  static inline std::string graph_;
  static inline std::string queries_;
  static inline std::string classic_reference_;
  static inline std::string fast_reference_;
  static inline double startup_ = 0;  // seconds of an mpirun run that stops at once
  // NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
};

TEST_F(StopsReachEveryThread, InTheNamedForm) {
  check_rows(
      {
          {"named fast", Stop::max_results, 3, "--max-results 1000 reached"},
          {"named classic", Stop::max_results, 3, "--max-results 1000 reached"},
          {"named fast", Stop::time_limit, 4, "--time-limit 1 s reached"},
          {"named classic", Stop::time_limit, 4, "--time-limit 1 s reached"},
          {"named fast", Stop::time_limit_at_once, 4, "--time-limit 0.01 s reached"},
      },
      thread_counts());
  check_rows(
      {
          {"named fast", Stop::sigterm, 143, "interrupted by SIGTERM"},
          {"named classic", Stop::sigterm, 143, "interrupted by SIGTERM"},
          {"named fast", Stop::sigint, 130, "interrupted by SIGINT"},
          {"named fast", Stop::two_sigterms, 143, ""},
      },
      signal_thread_counts());
}

TEST_F(StopsReachEveryThread, InThePositionalForm) {
  if (sanitized) {
    // The named rows run the same drivers; a signalled classic run waits for its prediction,
    // which takes half a minute under the sanitizers.
    GTEST_SKIP() << "in the Release build only";
  }
  check_rows(
      {
          {"positional classic", Stop::sigterm, 143, "Run interrupted by SIGTERM"},
          {"positional fast", Stop::sigterm, 143, "Run interrupted by SIGTERM"},
          {"positional classic", Stop::sigint, 130, "Run interrupted by SIGINT"},
          {"positional classic", Stop::two_sigterms, 143, ""},
      },
      signal_thread_counts());
}

TEST_F(StopsReachEveryThread, UnderMpirun) {
  if (mpirun_prefix().empty()) {
    GTEST_SKIP() << "this build has no MPI";
  }
  // mpirun's own start and end, measured on a graph of one edge.
  const std::string out = ::test_support::temp_path("stopped.txt");
  const Timed quick =
      run_timed(mpirun_prefix() + shell_word(KORVEX_PROGRAM) + " -g 1 --all -o " + shell_word(out) +
                    " " + shell_word(::test_support::write_file("edge.txt", "a b\n")),
                0, out);
  ASSERT_EQ(quick.status, 0) << quick.err;
  startup_ = quick.stop_seconds;
  check_rows(
      {
          {"mpirun fast", Stop::time_limit, 4, "--time-limit 1 s reached"},
          {"mpirun classic", Stop::time_limit, 4, "--time-limit 1 s reached"},
          // mpirun passes the signal on to every process and then ends with status 1.
          {"mpirun fast", Stop::sigterm, 1, "interrupted by SIGTERM"},
          {"mpirun classic", Stop::sigterm, 1, "interrupted by SIGTERM"},
      },
      {2});
  // A limit met inside a long seed searched on the other process: the graph above plus an edge
  // {51, 52} whose seeds find nothing, searched first on one thread per process, so that the
  // seed of 0 (3^16 sets) is mostly searched on process 1 while process 0 waits to commit it.
  // Its sets come in parts, each sent once the one before was committed: the limit is met
  // within the seed, and the lines are the one-process run's.
  const std::string graph = ::test_support::read_file(graph_);
  const std::size_t first_line = graph.find('\n');
  const int m = std::stoi(graph.substr(graph.find(' ') + 1, first_line));
  const std::string long_elsewhere = ::test_support::write_file(
      "mm17_edge.txt", "53 " + std::to_string(m + 1) + graph.substr(first_line) + "51 52\n");
  for (const char* engine : {"fast", "classic"}) {
    const std::string what = std::string("mpirun ") + engine + ", the long seed elsewhere";
    const std::string options =
        " --gamma 1 --min-size 3 --mu 0.05 -q 51 -q 52 -q 0 -q 3 --format "
        "numbers --threads 1 --max-results 1000 --engine " +
        std::string(engine) + " -o ";
    const std::string alone = ::test_support::temp_path("alone.txt");
    const Timed reference = run_timed(
        shell_word(KORVEX_PROGRAM) + options + shell_word(alone) + " " + shell_word(long_elsewhere),
        0, alone);
    ASSERT_EQ(reference.status, 3) << what << "\n" << reference.err;
    const Timed run = run_timed(mpirun_prefix() + shell_word(KORVEX_PROGRAM) + options +
                                    shell_word(out) + " " + shell_word(long_elsewhere),
                                0, out);
    EXPECT_EQ(run.status, 3) << what << "\n" << run.err;
    EXPECT_LT(run.stop_seconds, startup_ + stop_bound_seconds) << what << ": the stop waited";
    EXPECT_EQ(::test_support::read_file(out), ::test_support::read_file(alone)) << what;
  }
}

// Under a memory limit the threads' allocations fail at random points: every run ends with
// the one-thread run's kind of message and status 1, or completes; never an abort or a crash.
// planted-mid on 8 threads makes many threads fail at once, each of which must end the run once
// (never std::terminate, status 134); it fails within a second at these limits.
TEST(MemoryLimit, ARunOnThreadsEndsWithStatusZeroOrOne) {
  if (sanitized) {
    GTEST_SKIP() << "the sanitizers reserve more address space than the limits allow";
  }
  const fs::path data = KORVEX_DATA_DIR;
  if (!fs::exists(data / "planted-mid" / "graph.txt")) {
    GTEST_SKIP() << "the shared data folder " << data << " is absent";
  }
  struct Case {
    const char* graph;
    const char* options;
    std::vector<int> threads;
    std::vector<int> limits_mb;
  };
  struct Form {
    std::string prefix;
    std::vector<Case> cases;
  };
  std::vector<Form> forms = {
      {"",
       {{"planted-small", "-g 0.9 --all --min-size 5", {1, 3, 8}, {30, 45, 60, 100}},
        {"planted-mid", "-g 0.85 --all --min-size 8", {3, 8}, {96, 196, 293, 448}}}}};
  if (!mpirun_prefix().empty()) {
    // Each process's MPI library alone takes about 250 MB of address space. The limit binds the
    // processes other than 0: the MPI library does not survive its own allocations failing (a
    // fragment received into a buffer it could not get is a segmentation fault inside it), and
    // process 0 receives every other process's sets; what is tested is that a process whose
    // search fails ends the job with its message and status 1.
    forms.push_back({mpirun_prefix(),
                     {{"planted-small", "-g 0.9 --all --min-size 5", {1, 3, 8}, {260, 300, 350}}}});
  }
  const std::string out = shell_word(::test_support::temp_path("limited.txt"));
  for (const Form& form : forms) {
    const std::string& prefix = form.prefix;
    for (const Case& c : form.cases) {
      for (const char* engine : {"classic", "fast"}) {
        for (const int threads : c.threads) {
          for (const int limit_mb : c.limits_mb) {
            // The limit applies to each korvex process (under mpirun, to those but process 0),
            // not to mpirun.
            const std::string limit = "ulimit -v " + std::to_string(limit_mb * 1024) + "; ";
            const std::string command =
                prefix + "bash -c " +
                shell_word(
                    (prefix.empty()
                         ? limit
                         : "if [ \"${OMPI_COMM_WORLD_RANK:-0}\" != 0 ]; then " + limit + "fi; ") +
                    "exec " + shell_word(KORVEX_PROGRAM) + " " + c.options + " --quiet --engine " +
                    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once
                    engine + " --threads " + std::to_string(threads) + " -o " + out + " " +
                    shell_word((data / c.graph / "graph.txt").string()));
            const ::test_support::ProgramRun run = ::test_support::run_command(command);
            EXPECT_TRUE(run.status == 0 || run.status == 1)
                << (prefix.empty() ? "" : "mpirun, ") << c.graph << ", " << engine << ", "
                << threads << " threads, " << limit_mb << " MB: status " << run.status << "\n"
                << run.err;
          }
        }
      }
    }
  }
}

}  // namespace
