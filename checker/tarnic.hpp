// tarnic: reports every quasi-clique of a korvex output file that is a subset of another one of
// the same file, naming the lowest-numbered container. It records all lines in its own instance
// of the maximality index and then tests each line against all the others, with the line's own
// record hidden from its test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "clique_file.hpp"
#include "max_index.hpp"

namespace tarnic {

using korvex::graph_enum_t;
using korvex::index_t;

// check_max's answer when no recorded quasi-clique contains the line.
inline constexpr int none = -1;
// The index starts at top level 2: 73 blocks, 512 quasi-cliques before the first growth.
inline constexpr int initial_maxlevel = 2;
// The most lines a file may have: lines are numbered with ints, from 1.
inline constexpr int max_lines = INT32_MAX;

// The state of one check. Invariant after allocate_state: clique has max_verts entries, of
// which the first clique_size are the line being handled; index has max_vertex bytes per block,
// and every vertex number of the file is below max_vertex.
struct Checker {
  CliqueFile file;
  std::vector<graph_enum_t> clique;  // the vertex numbers of the line being handled
  std::int64_t clique_size = 0;
  std::int64_t max_vertex = 0;  // largest vertex number in the file plus one (at least 1)
  std::int64_t max_verts = 0;   // the most numbers on one line
  int num_cliques = 0;          // lines of the file
  int num_qcs = 0;              // quasi-cliques recorded so far
  korvex::MaxIndex index;
};

// The usage line, printed on standard output for a wrong argument count.
[[nodiscard]] std::string usage_text(std::string_view program);

// First pass: reads the whole file, checking its format, and sets num_cliques, max_verts and
// max_vertex. Raises common::Failure(1) for a line not in the format (see read_clique_line) or
// a file of more than max_lines lines.
void size_cliques(Checker& checker);

// Allocates the index (top level 2, max_vertex bytes per block) and the clique array. Raises
// common::Failure(1) in the system form with "Error allocating helper array for maximality
// index", "Error allocating quasi-clique maximality index" or "Error allocating clique array".
void allocate_state(Checker& checker);

// Reads the next line into clique and clique_size. Returns false at the end of the file. Raises
// common::Failure(1) as read_clique_line does, and when the line does not fit the sizes of the
// first pass (the file changed since).
bool read_clique(Checker& checker);

// Records clique as quasi-clique number num_qcs, growing the index first when it is full, and
// adds one to num_qcs. Raises common::Failure(1) as korvex::record_qc does when growth fails.
void read_qc(Checker& checker);

// The number of the lowest-numbered recorded quasi-clique below node (level, word) whose bits
// show that it holds every vertex of clique, or none. Requires clique_size >= 1.
[[nodiscard]] int check_max(const Checker& checker, int level, std::int64_t word);

// check_max over the whole index.
[[nodiscard]] int check_maximality(const Checker& checker);

// Second pass: rewinds the file and records each of its num_cliques lines with read_qc.
void record_cliques(Checker& checker);

// Third pass: rewinds the file and tests each line against all the others, writing
// "Mu, gamma-quasi-clique #i is a subset of #j" (1-based line numbers, j the lowest-numbered
// container) to report for each line contained in another. Raises common::Failure(1) when the
// report cannot be written.
void test_cliques(Checker& checker, std::FILE* report);

// The whole check of the clique file at path, reporting to report: open, the three passes.
// Nothing is written to report before the whole file has been read and found in the format. A
// stop signal (see common::catch_stop_signals) ends the check between two lines with a Failure of
// status 128 + its number; the report then holds complete lines only.
void check_clique_file(Checker& checker, const std::string& path, std::FILE* report);

}  // namespace tarnic
