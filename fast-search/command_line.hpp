// The fast search behind `korvex --engine fast <graph> <gamma> <mu> <query file> <output>
// [<min size>]`: the classic positional arguments, read and checked as the classic search does.
#pragma once

#include <cstdio>
#include <functional>
#include <span>

#include "fast-search/fast_search.hpp"
#include "common/output_file.hpp"

namespace fast {

// Writes each set as one line: "%d" for the first member, " %d" for each further one, "\n".
class LineSink : public SetSink {
 public:
  explicit LineSink(common::OutputFile& out) : out_(out) {}
  void write_set(std::span<const vertex_t> members) override;

 private:
  common::OutputFile& out_;
};

// How run_positional searches once everything is read: run_fast_search by default; a parallel
// driver brings its own search of the same sets in the same order. A process that does not
// write the output (a searching process of an MPI job other than the first) neither creates the
// output file nor prints the summary.
struct PositionalRunner {
  std::function<Summary(const graph::Graph&, const Params&, std::span<const vertex_t>, SetSink&,
                        const StopHook&)>
      search;
  bool writes_output = true;
};

// Runs the fast search from the positional arguments args (args[0] the invocation name, then
// five or six arguments): reads the graph, checks gamma, mu and the minimum size, reads the
// query vertex file (its count first, then that many vertex numbers), writes the maximal
// quasi-cliques to the output file and the summary to summary. SIGINT and SIGTERM stop the run
// at the next seed or poll, with the seeds committed so far written (see common::stop_signal,
// which the caller reads to report the interruption). Raises common::Failure with the
// message and status of whatever failed, the usage line on a wrong argument count.
void run_positional(std::span<const char* const> args, std::FILE* summary,
                    const PositionalRunner& runner = {});

}  // namespace fast
