// Helpers for the tests of the search: a temporary directory, whole-file reading and writing, a
// run set up from the text of its graph and query files, the standard output of a call, and
// the position and bounds of a vertex in the search state.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "run_setup.hpp"
#include "search.hpp"

namespace korvex::test_support {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvex-search-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "cannot create a temporary directory";
    }
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&&) = delete;
  TempDir& operator=(TempDir&&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The query vertex file of the given vertices, in order.
inline std::string query_file(std::span<const graph_enum_t> queries) {
  std::ostringstream text;
  text << queries.size() << '\n';
  for (const graph_enum_t q : queries) {
    text << q << '\n';
  }
  return text.str();
}

// Sets run up as `korvex graph.txt gamma mu queries.txt out.txt [min_size]` would, on files in
// dir; min_size empty means five arguments.
inline void set_up_run(Run& run, const TempDir& dir, const std::string& graph,
                       std::span<const graph_enum_t> queries, const std::string& gamma,
                       const std::string& mu, const std::string& min_size = "") {
  write_file(dir.file("graph.txt"), graph);
  write_file(dir.file("queries.txt"), query_file(queries));
  const std::string graph_path = dir.file("graph.txt");
  const std::string query_path = dir.file("queries.txt");
  const std::string out_path = dir.file("out.txt");
  std::vector<const char*> argv = {"korvex",   graph_path.c_str(), gamma.c_str(),
                                   mu.c_str(), query_path.c_str(), out_path.c_str()};
  if (!min_size.empty()) {
    argv.push_back(min_size.c_str());
  }
  set_up(run, argv);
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
  for (int p = 0; p < run.qc.size; ++p) {
    if (run.qc.v[p] == vertex) {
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
  return {run.qc.dv[p], run.qc.gv[p], run.qc.mv[p]};
}

[[nodiscard]] inline bool marked(const Run& run, graph_enum_t vertex) {
  return (run.G->vertex[vertex].active & removal_mark) != 0;
}

}  // namespace korvex::test_support
