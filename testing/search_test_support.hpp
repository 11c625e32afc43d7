// Helpers for the tests of the classic search (their programs link korvex_search): a run set up
// from the text of its graph and query files or from a random instance, the standard output of
// a call, and the position and bounds of a vertex in the search state.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/failure.hpp"
#include "enumerator/clock.hpp"
#include "enumerator/run_setup.hpp"
#include "enumerator/search.hpp"
#include "testing/random_instance.hpp"
#include "testing/test_support.hpp"

namespace korvex::search_testing {

// The files of one run in the running test's temporary files (see test_support::temp_path),
// their names starting with prefix, so that one test can hold several runs.
struct RunFiles {
  std::string prefix;
  [[nodiscard]] std::string file(const std::string& name) const {
    return ::test_support::temp_path(prefix + name);
  }
};

// The query vertex file of the given vertices, in order.
inline std::string query_file(std::span<const graph_enum_t> queries) {
  std::ostringstream text;
  text << queries.size() << '\n';
  for (const graph_enum_t q : queries) {
    text << q << '\n';
  }
  return text.str();
}

// Sets run up as `korvex graph.txt gamma mu queries.txt out.txt [min_size]` does once it has
// read its arguments (gamma, mu and min_size by their leading numbers; min_size empty: 1), with
// the graph and the output in the files of files.
inline void set_up_run(Run& run, const RunFiles& files, const std::string& graph,
                       std::span<const graph_enum_t> queries, const std::string& gamma,
                       const std::string& mu, const std::string& min_size = "") {
  const std::string graph_path = ::test_support::write_file(files.prefix + "graph.txt", graph);
  const std::string out_path = files.file("out.txt");
  switch_clock(run.commit.clock, &run.commit.clock.inittime);
  const long size = min_size.empty() ? 1 : std::strtol(min_size.c_str(), nullptr, 10);
  set_up_search(run, graph::read_graph(graph_path), std::strtod(gamma.c_str(), nullptr),
                std::strtod(mu.c_str(), nullptr), static_cast<int>(size),
                std::vector<graph_enum_t>(queries.begin(), queries.end()));
  if (!run.commit.out.open(out_path)) {
    common::fail_system(1, "Unable to open output file for writing");
  }
}

// Sets run up from the instance's graph, query vertices and parameters, through temporary files.
inline void set_up_instance(Run& run, const RunFiles& files, const Instance& instance) {
  set_up_run(run, files, instance.graph_file(), instance.queries, instance.gamma.text(),
             instance.mu.text(), std::to_string(instance.min_size));
}

// What call writes on standard output (file descriptor 1).
inline std::string capture_stdout(const std::function<void()>& call) {
  std::fflush(stdout);
  std::FILE* sink = std::tmpfile();
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(::fileno(sink), STDOUT_FILENO);
  try {
    call();
  } catch (...) {
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::fclose(sink);
    throw;
  }
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::rewind(sink);
  std::string text;
  for (int ch = std::fgetc(sink); ch != EOF; ch = std::fgetc(sink)) {
    text.push_back(static_cast<char>(ch));
  }
  std::fclose(sink);
  return text;
}

// The position of vertex among the filled positions [0, size), or -1.
[[nodiscard]] inline int position_of(const Run& run, graph_enum_t vertex) {
  for (int p = 0; p < run.search.qc.size; ++p) {
    if (run.search.qc.v[p] == vertex) {
      return p;
    }
  }
  return -1;
}

struct Bounds {
  double dv;
  double gv;
  double mv;
};

[[nodiscard]] inline Bounds bounds_of(const Run& run, graph_enum_t vertex) {
  const int p = position_of(run, vertex);
  EXPECT_GE(p, 0) << "vertex " << vertex << " is not in the search state";
  if (p < 0) {
    return {0, 0, 0};
  }
  return {run.search.qc.dv[p], run.search.qc.gv[p], run.search.qc.mv[p]};
}

// The removal mark of a vertex of the current seed's region, and setting it.
[[nodiscard]] inline bool marked(const Run& run, graph_enum_t vertex) {
  const local_t local = run.search.adjacency.local[static_cast<std::size_t>(vertex)];
  EXPECT_GE(local, 0) << "vertex " << vertex << " is not in the seed's region";
  return local >= 0 &&
         (run.search.region_marks[static_cast<std::size_t>(local)] & removal_mark) != 0;
}
inline void mark(Run& run, graph_enum_t vertex) {
  const local_t local = run.search.adjacency.local[static_cast<std::size_t>(vertex)];
  ASSERT_GE(local, 0) << "vertex " << vertex << " is not in the seed's region";
  run.search.region_marks[static_cast<std::size_t>(local)] |= removal_mark;
}

}  // namespace korvex::search_testing
