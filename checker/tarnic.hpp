// tarnic: reports every quasi-clique of a korvex output file that is a subset of another one of
// the same file, naming the lowest-numbered container. It records all lines in its own instance
// of the containment index and then tests each line against all the others, its own record
// skipped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "checker/clique_file.hpp"
#include "checker/korvex_output.hpp"
#include "containment-index/containment_index.hpp"

namespace tarnic {

using graph_enum_t = containment::vertex_t;

// check_max's answer when no recorded quasi-clique contains the line.
inline constexpr std::int64_t none = -1;
// The most lines a file may have: lines are numbered with ints, from 1.
inline constexpr int max_lines = INT32_MAX;

// The state of one check. Invariant after allocate_state: clique has max_verts entries, of
// which the first clique_size are the line being handled; every vertex number of the file is
// below max_vertex.
struct Checker {
  CliqueFile file;
  std::vector<graph_enum_t> clique;  // the vertex numbers of the line being handled
  std::int64_t clique_size = 0;
  std::int64_t max_vertex = 0;  // largest vertex number in the file plus one (at least 1)
  std::int64_t max_verts = 0;   // the most numbers on one line
  int num_cliques = 0;          // lines of the file
  std::int64_t num_qcs = 0;     // quasi-cliques recorded so far
  containment::Index index;     // line k of the file (from 0) is set number k
  int threads = 1;              // threads of the containment tests (1: the calling thread alone)
  FileFormat format = FileFormat::automatic;  // how the file is read (see open_korvex_output)
};

// The usage line, printed on standard output for a wrong argument count.
[[nodiscard]] std::string usage_text(std::string_view program);

// First pass: reads the whole file, checking its format, and sets num_cliques, max_verts and
// max_vertex. Raises common::Failure(1) for a line not in the format (see read_clique_line) or
// a file of more than max_lines lines.
void size_cliques(Checker& checker);

// Sets up an empty index over every vertex number and allocates the clique array. Raises
// common::Failure(1) in the system form with "Error allocating clique array" when that fails.
void allocate_state(Checker& checker);

// Reads the next line into clique and clique_size. Returns false at the end of the file. Raises
// common::Failure(1) as read_clique_line does, and when the line does not fit the sizes of the
// first pass (the file changed since).
bool read_clique(Checker& checker);

// Records clique as quasi-clique number num_qcs and adds one to num_qcs. Raises
// common::Failure(1) as containment::add_set does when the index cannot grow.
void read_qc(Checker& checker);

// The number of the lowest-numbered recorded quasi-clique other than number skip that holds
// every vertex of clique, or none. Requires clique_size >= 1. Allocates nothing.
[[nodiscard]] std::int64_t check_max(const Checker& checker, std::int64_t skip);

// Second pass: rewinds the file and records each of its num_cliques lines with read_qc.
void record_cliques(Checker& checker);

// Third pass: rewinds the file and tests each line against all the others, writing
// "Mu, gamma-quasi-clique #i is a subset of #j" (1-based line numbers, j the lowest-numbered
// container) to report for each line contained in another. With threads above 1 the tests run
// on that many threads (see test_cliques_threaded) and the report is the same, byte for byte.
// Raises common::Failure(1) when the report cannot be written.
void test_cliques(Checker& checker, std::FILE* report);

// The third pass on checker.threads worker threads: the calling thread reads the lines in blocks,
// the workers find each line's container, and the calling thread writes the answers in line
// order. At most a fixed number of blocks per worker is held at once, so a block far ahead of the
// one being written waits. Fails as test_cliques does, and with common::Failure(1) in the system
// form "Unable to start the checking threads" when no thread can be started; every worker is
// joined before it returns or raises.
void test_cliques_threaded(Checker& checker, std::FILE* report);

// Writes the report line of line (from 0) contained in container (from 0). Raises
// common::Failure(1) when it cannot be written.
void report_container(std::FILE* report, int line, std::int64_t container);

// Flushes report. Raises common::Failure(1) when it, or an earlier write, failed.
void finish_report(std::FILE* report);

// Raises common::Failure(1) saying that the file changed since the first pass.
[[noreturn]] void fail_changed(const Checker& checker);

// Raises common::Failure(128 + the signal's number) when a stop signal has come (see
// common::catch_stop_signals), so that the check ends between two lines.
void stop_if_signalled(const Checker& checker);

// The whole check of the clique file at path ("-": standard input), in checker.format (see
// open_korvex_output), reporting to report: open, the three passes.
// Nothing is written to report before the whole file has been read and found in the format. A
// stop signal (see common::catch_stop_signals) ends the check between two lines with a Failure of
// status 128 + its number; the report then holds complete lines only.
void check_clique_file(Checker& checker, const std::string& path, std::FILE* report);

}  // namespace tarnic
