// The human run summary of the named command line: what was written, how long it took, how
// much memory, why the run stopped, and what each pruning rule did, in words.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/formats.hpp"
#include "cli/options.hpp"
#include "common/stop_reason.hpp"
#include "enumerator/search_state.hpp"
#include "fast-search/fast_search.hpp"
#include "readers/input_graph.hpp"

namespace cli {

// Exit statuses of a run stopped by a limit (a signal gives 128 + its number).
constexpr int max_results_status = 3;
constexpr int time_limit_status = 4;

struct RunFacts {
  std::chrono::steady_clock::time_point start;  // when the run began
  const Options* options = nullptr;
  const readers::InputReport* input = nullptr;
  std::string source;  // the graph as messages name it
  std::string output;  // where the groups went
  std::int32_t vertices = 0;
  std::int64_t edges = 0;
  std::int64_t queries = 0;                           // query vertices given
  std::vector<readers::QueryFileReport> query_files;  // how each query file was read
  double seconds = 0;
  common::StopReason ending = common::StopReason::none;  // as the summary and the status tell it
  int signal_number = 0;                                 // the signal of an interrupted run
  const korvex::Counters* classic = nullptr;             // the counters of the search that ran
  const fast::Counters* fast = nullptr;
};

// The peak resident memory of the process so far, in bytes.
[[nodiscard]] std::int64_t peak_memory_bytes();

// Writes the human summary of a run to stream.
void print_human_summary(const RunFacts& facts, const ResultWriter& writer, std::FILE* stream);

}  // namespace cli
