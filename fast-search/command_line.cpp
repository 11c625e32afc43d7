// The positional command line of the fast search: the classic argument order and checks, a
// count-first query vertex file, the classic output line form.
#include "fast-search/command_line.hpp"

#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "graph-store/graph.hpp"
#include "common/same_file.hpp"
#include "common/stop_signals.hpp"

namespace fast {
namespace {

constexpr const char* usage_format =
    "Usage:  %s --engine fast <input graph file> <gamma> <mu> <query vertex file> <output file> "
    "[<min clique size>]\n";

// The leading base-10 integer of text, 0 when there is none, clamped to the range of int.
std::int32_t parse_integer(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<std::int32_t>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

// One unsigned number of the query vertex file; what names the number in a message.
unsigned read_number(common::BlockReader& in, const std::string& what) {
  unsigned value = 0;
  switch (common::scan_number(in, value)) {
    case common::ScanStatus::ok:
      return value;
    case common::ScanStatus::end:
      common::fail(1, "Query vertex file \"%s\" ends before %s\n", in.path().c_str(), what.c_str());
    case common::ScanStatus::invalid:
    case common::ScanStatus::out_of_range:
      break;
  }
  common::fail(1, "Query vertex file \"%s\": %s is not an unsigned number\n", in.path().c_str(),
               what.c_str());
}

// The query vertices of the file, in file order, each checked against the graph.
std::vector<vertex_t> read_queries(common::BlockReader& in, vertex_t num_vertices) {
  const unsigned count = read_number(in, "the number of query vertices");
  std::vector<vertex_t> queries;
  for (unsigned i = 1; i <= count; ++i) {
    const unsigned v = read_number(in, "query vertex " + std::to_string(i));
    if (v >= static_cast<unsigned>(num_vertices)) {
      common::fail(1,
                   "Query vertex file \"%s\": query vertex %u is %u, which is not a vertex of "
                   "the graph (it has %d vertices, numbered from 0)\n",
                   in.path().c_str(), i, v, num_vertices);
    }
    queries.push_back(static_cast<vertex_t>(v));
  }
  return queries;
}

// Takes every set and writes none: the sink of a process that does not write the output.
class NullSink : public SetSink {
 public:
  void write_set(std::span<const vertex_t> /*members*/) override {}
};

}  // namespace

void LineSink::write_set(std::span<const vertex_t> members) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i != 0) {
      out_.put(' ');
    }
    out_.write_number(members[i]);
  }
  out_.put('\n');
}

void run_positional(std::span<const char* const> args, std::FILE* summary,
                    const PositionalRunner& runner) {
  if (args.size() != 6 && args.size() != 7) {
    // The program's name, not the path it was run by (this form is no part of the classic one,
    // whose usage line keeps the path).
    const std::string_view path = !args.empty() && args[0] != nullptr ? args[0] : "korvex";
    const std::string program(path.substr(path.rfind('/') + 1));
    common::fail(1, usage_format, program.c_str());
  }
  // Nothing is opened for writing before this: the output must be none of the inputs.
  common::refuse_same_file(args[5], "Output file", args[1], "the graph file");
  common::refuse_same_file(args[5], "Output file", args[4], "the query vertex file");
  const graph::GraphPtr G = graph::read_graph(
      args[1], graph::ReadOptions{.warnings = common::warn_on_standard_error}, -1, -1);
  Params params;
  if (args.size() == 7) {
    params.min_size = parse_integer(args[6]);
  }
  params.gamma = std::strtod(args[2], nullptr);
  if (!(params.gamma >= 0.5 && params.gamma <= 1)) {
    common::fail(1, "Gamma must be between 0.5 and 1\n");
  }
  params.mu = std::strtod(args[3], nullptr);
  if (!(params.mu > 0 && params.mu <= 1)) {
    common::fail(1, "Mu must be a positive real less than or equal to 1\n");
  }
  common::BlockReader in;
  if (!in.open(args[4])) {
    common::fail_system(1, "Unable to open query vertex file");
  }
  const std::vector<vertex_t> queries = read_queries(in, G->num_vertices);
  common::OutputFile out;
  if (runner.writes_output && !out.open(args[5])) {
    common::fail_system(1, "Unable to open output file for writing");
  }
  // A stop signal ends the run between two seeds or inside a long one; the seeds committed by
  // then are complete in the output.
  common::catch_stop_signals();
  LineSink lines(out);
  NullSink nothing;
  SetSink& sink = runner.writes_output ? static_cast<SetSink&>(lines) : nothing;
  const StopHook stop = [] { return common::stop_signal() != 0; };
  const Summary result = runner.search ? runner.search(*G, params, queries, sink, stop)
                                       : run_fast_search(*G, params, queries, sink, stop);
  if (!runner.writes_output) {
    return;
  }
  out.close();
  const Counters& c = result.counters;
  std::fprintf(summary,
               "%" PRId64
               " mu, gamma-quasi-cliques discovered!\n"
               "fast search: %" PRId64 " seeds, %" PRId64 " candidates, %" PRId64 " search nodes\n",
               c.written, c.seeds, c.candidates, c.nodes);
  if (std::fflush(summary) != 0) {
    common::fail_system(1, "Unable to write the run summary");
  }
}

}  // namespace fast
