// korvex on several threads and processes against the sequential run, end to end: for every
// thread count and process count the output file must hold the sequential run's bytes and the
// summary the sequential run's counters, on the random instances of the oracle test (repeated
// edges and self-loops, repeated query vertices, every gamma and mu range) and on real graphs
// with every vertex a query. Also: an interrupted parallel run keeps complete lines only (on
// threads and under MPI), a failing process ends the whole job with its message, and a process
// killed outright ends it too, leaving complete lines.
#include <cctype>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/random_instance.hpp"
#include "testing/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using korvex::search_testing::Instance;
using korvex::search_testing::random_instance;
using test_support::sanitized;

constexpr bool thread_sanitized =
#if defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

struct Outcome {
  int status = 0;
  std::string output;   // the output file's bytes
  std::string summary;  // standard output without the timing block
  std::string err;
};

using ::test_support::quoted;

// The search engine of a run: the classic one, or the fast one.
enum class Engine { classic, fast };

// Runs `prefix korvex [--engine fast] [--threads N] graph gamma mu queries out [min_size]`;
// threads 0 leaves --threads out, so that the sequential run is the one made.
Outcome run_korvex(const std::string& prefix, Engine engine, int threads, const std::string& graph,
                   const std::string& queries, const std::string& gamma, const std::string& mu,
                   const std::string& min_size, const std::string& out_name) {
  const std::string out = ::test_support::temp_path(out_name);
  std::string command = prefix;
  command += quoted(KORVEX_PROGRAM);
  if (engine == Engine::fast) {
    command += " --engine fast";
  }
  if (threads > 0) {
    command += " --threads ";
    command += std::to_string(threads);
  }
  for (const std::string& word :
       {quoted(graph), gamma, mu, quoted(queries), quoted(out), min_size}) {
    command += ' ';
    command += word;
  }
  const ::test_support::ProgramRun run = ::test_support::run_command(command);
  return {run.status, ::test_support::read_file(out),
          ::test_support::summary_without_timing(run.out), run.err};
}

// The mpirun prefix for ranks processes of this machine. Open MPI keeps memory to the end of
// the process on purpose: the leak check of a sanitizer build is off for these runs.
std::string mpirun(int ranks) {
#ifdef KORVEX_MPIRUN
  return "env ASAN_OPTIONS=detect_leaks=0 " + quoted(KORVEX_MPIRUN_LOCAL) + " " +
         quoted(KORVEX_MPIRUN) + " " + std::to_string(ranks) + " ";
#else
  (void)ranks;
  return "";
#endif
}

struct Files {
  std::string graph;
  std::string queries;
};

Files write_instance(const Instance& instance) {
  std::string queries = std::to_string(instance.queries.size()) + "\n";
  for (const graph::graph_enum_t q : instance.queries) {
    queries += std::to_string(q) + "\n";
  }
  return {::test_support::write_file("graph.txt", instance.graph_file()),
          ::test_support::write_file("queries.txt", queries)};
}

// Every parallel form of the run gives the sequential run's output and summary.
void expect_sequential_bytes(Engine engine, const Files& files, const std::string& gamma,
                             const std::string& mu, const std::string& min_size,
                             const std::vector<int>& thread_counts,
                             const std::vector<int>& process_counts, const std::string& what) {
  const Outcome sequential =
      run_korvex("", engine, 0, files.graph, files.queries, gamma, mu, min_size, "seq.txt");
  ASSERT_EQ(sequential.status, 0) << what << "\n" << sequential.err;
  for (const int threads : thread_counts) {
    const Outcome parallel =
        run_korvex("", engine, threads, files.graph, files.queries, gamma, mu, min_size, "par.txt");
    ASSERT_EQ(parallel.status, 0) << what << ", " << threads << " threads\n" << parallel.err;
    ASSERT_EQ(parallel.output, sequential.output) << what << ", " << threads << " threads";
    ASSERT_EQ(parallel.summary, sequential.summary) << what << ", " << threads << " threads";
  }
  for (const int ranks : process_counts) {
    const Outcome distributed = run_korvex(mpirun(ranks), engine, 2, files.graph, files.queries,
                                           gamma, mu, min_size, "mpi.txt");
    ASSERT_EQ(distributed.status, 0) << what << ", " << ranks << " processes\n" << distributed.err;
    ASSERT_EQ(distributed.output, sequential.output) << what << ", " << ranks << " processes";
    ASSERT_EQ(distributed.summary, sequential.summary) << what << ", " << ranks << " processes";
  }
}

std::vector<int> process_counts() {
#ifdef KORVEX_MPIRUN
  return {2, 3};
#else
  return {};
#endif
}

class ParallelKorvex : public testing::TestWithParam<Engine> {};

TEST_P(ParallelKorvex, ThreadsGiveTheSequentialBytesOnRandomInstances) {
  const std::uint64_t instances = thread_sanitized ? 30 : sanitized ? 100 : 250;
  for (std::uint64_t seed = 1; seed <= instances; ++seed) {
    const Instance instance = random_instance(seed);
    expect_sequential_bytes(GetParam(), write_instance(instance), instance.gamma.text(),
                            instance.mu.text(), std::to_string(instance.min_size), {1, 2, 3, 8}, {},
                            "instance " + std::to_string(seed) + ": " + instance.describe());
    if (HasFatalFailure()) {
      return;
    }
  }
}

TEST_P(ParallelKorvex, ProcessesGiveTheSequentialBytesOnRandomInstances) {
  if (process_counts().empty()) {
    GTEST_SKIP() << "this build has no MPI";
  }
  // Every start of mpirun costs a fraction of a second: a sample of the instances.
  for (std::uint64_t seed = 1; seed <= (sanitized ? 4 : 16); ++seed) {
    const Instance instance = random_instance(seed * 7);
    expect_sequential_bytes(GetParam(), write_instance(instance), instance.gamma.text(),
                            instance.mu.text(), std::to_string(instance.min_size), {},
                            process_counts(),
                            "instance " + std::to_string(seed * 7) + ": " + instance.describe());
    if (HasFatalFailure()) {
      return;
    }
  }
}

// The named command line under mpirun is one run over the processes, as the positional one:
// process 0 alone writes the output (the sequential run's bytes) and the summary (here the
// classic one of --stats, which holds the sequential run's counters), where every process used
// to run the whole search and write the same output file. Standard input, which mpirun hands to
// process 0 alone, is refused there before anything is written.
TEST_P(ParallelKorvex, TheNamedFormUnderMpirunIsOneRun) {
  if (process_counts().empty()) {
    GTEST_SKIP() << "this build has no MPI";
  }
  const std::string engine = GetParam() == Engine::fast ? "fast" : "classic";
  const auto named_run = [&](const std::string& prefix, int threads, const Files& files,
                             const Instance& instance, const std::string& out_name) {
    const std::string out = ::test_support::temp_path(out_name);
    const ::test_support::ProgramRun run = ::test_support::run_command(
        prefix + quoted(KORVEX_PROGRAM) + " --stats --engine " + engine + " --threads " +
        std::to_string(threads) + " -g " + instance.gamma.text() + " -m " + instance.mu.text() +
        " --min-size " + std::to_string(instance.min_size) + " --query-file " +
        quoted(files.queries) + " " + quoted(files.graph) + " -o " + quoted(out));
    return Outcome{run.status, ::test_support::read_file(out),
                   ::test_support::summary_without_timing(run.out), run.err};
  };
  for (const std::uint64_t seed : {5, 12, 19}) {
    const Instance instance = random_instance(seed);
    const Files files = write_instance(instance);
    const std::string what = "instance " + std::to_string(seed) + ": " + instance.describe();
    const Outcome sequential = named_run("", 1, files, instance, "seq.txt");
    ASSERT_EQ(sequential.status, 0) << what << "\n" << sequential.err;
    for (const int ranks : process_counts()) {
      const Outcome distributed = named_run(mpirun(ranks), 2, files, instance, "mpi.txt");
      ASSERT_EQ(distributed.status, 0) << what << ", " << ranks << " processes\n"
                                       << distributed.err;
      EXPECT_EQ(distributed.output, sequential.output) << what << ", " << ranks << " processes";
      EXPECT_EQ(distributed.summary, sequential.summary) << what << ", " << ranks << " processes";
    }
  }
  const Files files = write_instance(random_instance(5));
  const std::string out = ::test_support::temp_path("stdin.txt");
  fs::remove(out);
  const ::test_support::ProgramRun from_stdin = ::test_support::run_command(
      mpirun(2) + quoted(KORVEX_PROGRAM) + " --engine " + engine + " -g 0.75 --all - -o " +
      quoted(out) + " < " + quoted(files.graph));
  EXPECT_NE(from_stdin.status, 0);
  // Each process refuses it; the first to end the job may keep the other's message from
  // showing, so either process's number may be the one in front.
  const std::string refusal =
      ": Standard input reaches process 0 alone under MPI: give the graph and the query files by "
      "their paths, not \"-\"\n";
  EXPECT_TRUE(from_stdin.err.find("0" + refusal) != std::string::npos ||
              from_stdin.err.find("1" + refusal) != std::string::npos)
      << from_stdin.err;
  EXPECT_FALSE(fs::exists(out));
}

// 1 --- 2 --- 0: a minimum size that no set of the graph can reach is an empty run that takes
// no memory by its value on every process (a 4 GB address-space limit, left out under the
// sanitizers, which reserve more).
TEST_P(ParallelKorvex, AMinimumSizeBeyondTheGraphIsAnEmptyRunUnderMpirun) {
  if (process_counts().empty()) {
    GTEST_SKIP() << "this build has no MPI";
  }
  const std::string engine = GetParam() == Engine::fast ? "fast" : "classic";
  const std::string graph = ::test_support::write_file("path.txt", "3 2\n1 2\n0 2\n");
  const std::string limit = ::test_support::sanitized ? "" : "ulimit -v 4194304; ";
  const std::string command = limit + mpirun(2) + quoted(KORVEX_PROGRAM) + " --engine " + engine +
                              " --threads 2 -g 0.6 -m 0.1 -q 0 -q 1 --min-size 100000000 " +
                              "--quiet -o - " + quoted(graph);
  const ::test_support::ProgramRun run = ::test_support::run_command("sh -c \"" + command + "\"");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST_P(ParallelKorvex, MoreThreadsThanCanWorkGiveTheSequentialBytes) {
  // 3,000 query vertices (each of the instance's again and again), so that 1,024 threads have
  // work; under a sanitizer 40, whose threads are dearer there.
  const Instance instance = random_instance(11);
  const std::size_t count = sanitized ? 40 : 3000;
  std::string queries = std::to_string(count) + "\n";
  for (std::size_t k = 0; k < count; ++k) {
    queries += std::to_string(instance.queries[k % instance.queries.size()]) + "\n";
  }
  const Files files{write_instance(instance).graph,
                    ::test_support::write_file("queries.txt", queries)};
  const std::string gamma = instance.gamma.text();
  const std::string mu = instance.mu.text();
  const std::string min_size = std::to_string(instance.min_size);
  const Outcome sequential =
      run_korvex("", GetParam(), 0, files.graph, files.queries, gamma, mu, min_size, "seq.txt");
  ASSERT_EQ(sequential.status, 0) << sequential.err;
  struct Case {
    const char* prefix;
    int threads;
    const char* what;
  };
  // A run starts no more threads than it has query vertices, nor more than 1,024 (so the first
  // case does not start threads until the system refuses, tens of thousands of them, for seconds
  // or minutes). Under a 3 GB address space a few hundred thread stacks fit: the threads that
  // start do the work, and the run never ends in std::terminate.
  for (const Case& c : {Case{"", 2147483647, "2^31 - 1 threads"},
                        Case{"ulimit -v 3000000; ", 100000, "100,000 threads in 3 GB"}}) {
    if (sanitized && c.prefix[0] != '\0') {
      continue;  // a sanitizer's shadow memory does not fit under a limit on the address space
    }
    const Outcome crowded = run_korvex(c.prefix, GetParam(), c.threads, files.graph, files.queries,
                                       gamma, mu, min_size, "par.txt");
    ASSERT_EQ(crowded.status, 0) << c.what << "\n" << crowded.err;
    EXPECT_EQ(crowded.output, sequential.output) << c.what;
    EXPECT_EQ(crowded.summary, sequential.summary) << c.what;
  }
}

// Every vertex of graph as a query, in vertex order.
std::string all_queries(const fs::path& graph) {
  std::istringstream header(::test_support::read_file(graph.string()).substr(0, 64));
  long n = 0;
  header >> n;
  std::string text = std::to_string(n) + "\n";
  for (long i = 0; i < n; ++i) {
    text += std::to_string(i) + "\n";
  }
  return ::test_support::write_file("queries.txt", text);
}

TEST_P(ParallelKorvex, ThreadsAndProcessesGiveTheSequentialBytesOnRealGraphs) {
  const fs::path data = KORVEX_DATA_DIR;
  if (!fs::exists(data)) {
    GTEST_SKIP() << "the shared data folder " << data << " is absent";
  }
  if (sanitized) {
    GTEST_SKIP() << "real graphs run in the Release build only";
  }
  struct Row {
    const char* graph;
    const char* gamma;
    const char* min_size;
  };
  for (const Row& row :
       {Row{"yeast-dip", "0.9", "5"}, Row{"snap-ca-GrQc", "0.9", "5"},
        Row{"planted-small", "0.9", "5"}, Row{"yeast-krogan2006-core", "0.75", "5"}}) {
    const fs::path graph = data / row.graph / "graph.txt";
    expect_sequential_bytes(GetParam(), {graph.string(), all_queries(graph)}, row.gamma, "0.5",
                            row.min_size, {2, 3, 8}, process_counts(),
                            std::string(row.graph) + " gamma " + row.gamma);
  }
}

TEST(ParallelKorvexStop, AnInterruptedRunKeepsTheStartOfTheSequentialLines) {
  const fs::path data = KORVEX_DATA_DIR;
  if (!fs::exists(data)) {
    GTEST_SKIP() << "the shared data folder " << data << " is absent";
  }
  if (sanitized) {
    GTEST_SKIP() << "real graphs run in the Release build only";
  }
  // ca-GrQc at 0.75 runs for seconds, most of them in one query vertex's search.
  const fs::path graph = data / "snap-ca-GrQc" / "graph.txt";
  const std::string queries = all_queries(graph);
  const Outcome sequential =
      run_korvex("", Engine::classic, 0, graph.string(), queries, "0.75", "0.5", "10", "seq.txt");
  ASSERT_EQ(sequential.status, 0) << sequential.err;
  const std::string out = ::test_support::temp_path("stopped.txt");
  const std::string rest =
      quoted(graph.string()) + " 0.75 0.5 " + quoted(queries) + " " + quoted(out) + " 10";
  const ::test_support::ProgramRun stopped =
      ::test_support::run_and_signal(quoted(KORVEX_PROGRAM) + " --threads 4 " + rest, SIGINT, out);
  EXPECT_EQ(stopped.status, 130) << stopped.err;
  EXPECT_NE(stopped.out.find("Run interrupted by SIGINT"), std::string::npos) << stopped.out;
  const auto expect_start_of_sequential = [&](const std::string& what) {
    const std::string written = ::test_support::read_file(out);
    ASSERT_FALSE(written.empty()) << what;
    EXPECT_EQ(written.back(), '\n') << what << ": the output ends on a complete line";
    EXPECT_LT(written.size(), sequential.output.size()) << what << ": the run stopped early";
    EXPECT_EQ(sequential.output.compare(0, written.size(), written), 0)
        << what << ": the output is the start of the sequential run's";
  };
  expect_start_of_sequential("4 threads");
  if (process_counts().empty()) {
    return;
  }
  // Under MPI the signal goes to mpirun, which ends the job (its processes get SIGTERM): a
  // failed status, and the complete lines process 0 had written.
  const ::test_support::ProgramRun stopped_job = ::test_support::run_and_signal(
      mpirun(2) + quoted(KORVEX_PROGRAM) + " --threads 2 " + rest, SIGINT, out);
  EXPECT_NE(stopped_job.status, 0) << stopped_job.err;
  expect_start_of_sequential("2 processes");
}

TEST(ParallelKorvexStop, AFailingProcessEndsTheWholeJobWithItsMessage) {
  if (process_counts().empty()) {
    GTEST_SKIP() << "this build has no MPI";
  }
  // Process 1 is given a graph file that does not exist; process 0 the real one, so it waits
  // for process 1 until the job ends.
  const Files files = write_instance(random_instance(3));
  const std::string missing = ::test_support::temp_path("missing/graph.txt");
  const std::string out = ::test_support::temp_path("out.txt");
  const std::string korvex = quoted(KORVEX_PROGRAM) + " --threads 2 ";
  const std::string rest = " 0.75 0.5 " + quoted(files.queries) + " " + quoted(out);
  const std::string script = "if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then exec " + korvex +
                             quoted(missing) + rest + "; else exec " + korvex +
                             quoted(files.graph) + rest + "; fi";
  const ::test_support::ProgramRun run =
      ::test_support::run_command(mpirun(2) + "sh -c " + quoted(script));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("1: Unable to open file \"" + missing + "\""), std::string::npos)
      << run.err;
}

// A process that read another run than process 0 (another graph, another query file, other
// parameters, the other search) is found before any seed is handed out: the job ends with
// process 0's message naming it, so that a process given fewer query vertices never searches
// past the end of its own, nor one given another graph with as many sends wrong sets.
TEST(ParallelKorvexStop, AProcessThatReadAnotherRunEndsTheJobBeforeTheSearch) {
  if (process_counts().empty()) {
    GTEST_SKIP() << "this build has no MPI";
  }
  const Instance instance = random_instance(3);
  const Files files = write_instance(instance);
  // The same vertices, one edge more.
  Instance other = instance;
  other.edges.emplace_back(0, other.n - 1);
  const std::string other_graph = ::test_support::write_file("other-graph.txt", other.graph_file());
  const std::string fewer_queries = ::test_support::write_file("fewer.txt", "2\n0\n1\n");
  const std::string out = ::test_support::temp_path("out.txt");
  const std::string korvex = quoted(KORVEX_PROGRAM) + " --threads 2 ";
  const std::string positional =
      quoted(files.graph) + " 0.75 0.5 " + quoted(files.queries) + " " + quoted(out);
  const auto named = [&](const std::string& mu) {
    return "--engine fast -g 0.75 -m " + mu + " --query-file " + quoted(files.queries) + " " +
           quoted(files.graph) + " -o " + quoted(out);
  };
  struct Case {
    const char* name;
    std::string process_0, process_1;  // the arguments after korvex --threads 2
  };
  const std::vector<Case> cases = {
      {"another graph", positional,
       quoted(other_graph) + " 0.75 0.5 " + quoted(files.queries) + " " + quoted(out)},
      {"fewer query vertices", positional,
       quoted(files.graph) + " 0.75 0.5 " + quoted(fewer_queries) + " " + quoted(out)},
      {"another gamma", positional,
       quoted(files.graph) + " 0.8 0.5 " + quoted(files.queries) + " " + quoted(out)},
      {"another minimum size", positional, positional + " 4"},
      {"the fast search beside the classic one", positional, "--engine fast " + positional},
      {"the named form, another mu", named("0.5"), named("0.6")},
  };
  for (const Case& c : cases) {
    const std::string script = "if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then exec " + korvex +
                               // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once
                               c.process_1 + "; else exec " + korvex + c.process_0 + "; fi";
    const ::test_support::ProgramRun run =
        ::test_support::run_command(mpirun(2) + "sh -c " + quoted(script));
    EXPECT_NE(run.status, 0) << c.name;
    EXPECT_NE(run.err.find("0: Process 1 does not run the same search as process 0: its graph, "
                           "its query vertices or its parameters differ\n"),
              std::string::npos)
        << c.name << "\n"
        << run.err;
    EXPECT_EQ(::test_support::read_file(out), "") << c.name;
  }
}

// A process killed outright (SIGKILL, as the out-of-memory killer does) ends the job: mpirun kills
// the others, process 0 among them before it can close its output, which must still end on a
// complete line (a full buffer is never written whole if it ends in part of a line).
TEST(ParallelKorvexStop, AProcessKilledOutrightEndsTheJobLeavingCompleteLines) {
  const fs::path data = KORVEX_DATA_DIR;
  if (process_counts().empty()) {
    GTEST_SKIP() << "this build has no MPI";
  }
  if (!fs::exists(data)) {
    GTEST_SKIP() << "the shared data folder " << data << " is absent";
  }
  if (sanitized) {
    GTEST_SKIP() << "real graphs run in the Release build only";
  }
  // yeast-biogrid at gamma 1 runs for minutes; its first lines come within a second.
  const fs::path graph = data / "yeast-biogrid" / "graph.txt";
  const std::string out = ::test_support::temp_path("killed.txt");
  fs::remove(out);
  const std::string korvex = quoted(KORVEX_PROGRAM) + " --threads 2 " + quoted(graph.string()) +
                             " 1 0.5 " + quoted(all_queries(graph)) + " " + quoted(out) + " 1";
  const std::string script = "if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then exec timeout -s KILL 3 " +
                             korvex + "; else exec " + korvex + "; fi";
  const ::test_support::ProgramRun run =
      ::test_support::run_command(mpirun(2) + "sh -c " + quoted(script));
  EXPECT_NE(run.status, 0) << run.err;
  const std::string written = ::test_support::read_file(out);
  ASSERT_FALSE(written.empty()) << run.err;
  EXPECT_EQ(written.back(), '\n') << "the output ends on a complete line";
}

// Under mpirun's binding of each process to one core, a process of more search threads says so
// on standard error, once in the run (the classic search's prediction is a part of its run);
// unbound, with a thread each, nothing is said.
TEST(ParallelKorvexBinding, AProcessBoundToFewerCoresThanItsThreadsSaysSo) {
#ifdef KORVEX_MPIRUN
  // A ring of 12 vertices and a triangle, every vertex a query: 12 seeds for 12 threads.
  std::string graph = "12 13\n";
  for (int v = 0; v < 12; ++v) {
    graph += std::to_string(v) + " " + std::to_string((v + 1) % 12) + "\n";
  }
  graph += "0 2\n";
  std::string queries = "12\n";
  for (int v = 0; v < 12; ++v) {
    queries += std::to_string(v) + "\n";
  }
  const Files files{::test_support::write_file("ring.txt", graph),
                    ::test_support::write_file("ring_queries.txt", queries)};
  const std::string bound = std::string("env ASAN_OPTIONS=detect_leaks=0 ") +
                            quoted(KORVEX_MPIRUN) +
                            " --oversubscribe --bind-to core:overload-allowed" +
                            (::getuid() == 0 ? " --allow-run-as-root" : "") + " -np 2 ";
  const std::string said =
      " but runs 12 threads; mpirun binds each process to a core unless given --bind-to none\n";
  for (const Engine engine : {Engine::classic, Engine::fast}) {
    const std::string what = engine == Engine::classic ? "classic" : "fast";
    const Outcome run =
        run_korvex(bound, engine, 12, files.graph, files.queries, "0.6", "0.5", "3", "bound.txt");
    ASSERT_EQ(run.status, 0) << what << "\n" << run.err;
    for (const std::string process : {"process 0 may use ", "process 1 may use "}) {
      const std::size_t at = run.err.find(process);
      ASSERT_NE(at, std::string::npos) << what << "\n" << run.err;
      EXPECT_EQ(run.err.find(process, at + 1), std::string::npos) << what << ": said twice\n"
                                                                  << run.err;
      EXPECT_NE(run.err.find(said, at), std::string::npos) << what << "\n" << run.err;
    }
    const Outcome unbound = run_korvex(mpirun(2), engine, 1, files.graph, files.queries, "0.6",
                                       "0.5", "3", "unbound.txt");
    ASSERT_EQ(unbound.status, 0) << what << "\n" << unbound.err;
    EXPECT_EQ(unbound.err.find("may use"), std::string::npos) << what << "\n" << unbound.err;
    EXPECT_EQ(unbound.output, run.output) << what;
  }
#else
  GTEST_SKIP() << "this build has no MPI";
#endif
}

INSTANTIATE_TEST_SUITE_P(Engines, ParallelKorvex, testing::Values(Engine::classic, Engine::fast),
                         [](const testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::classic ? "Classic" : "Fast";
                         });

}  // namespace
