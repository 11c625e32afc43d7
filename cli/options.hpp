// The named-option command line of korvex: one options record, parsed in one place from the
// command line with strict values, and the help and version texts it is described by.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "readers/input_graph.hpp"

namespace cli {

enum class OutputFormat {
  numbers,  // vertex numbers, as the classic command line writes them
  labels,   // the vertices' names (their numbers for a numbered graph file)
  tsv,      // number, size, density, query members and names, tab-separated, under a header
  jsonl,    // one JSON object per line: group, size, density, query members, members
  // One GraphML document of the groups' induced subgraphs, written at the end.
  graphml,
  // The same as Cytoscape's JSON.
  cytoscape_json,
};

enum class Engine { classic, fast };

// Everything a named korvex run is given. Filled by parse_options; read by run_named.
struct Options {
  std::string graph;                     // the graph file, "-" for standard input
  readers::ReadOptions read;             // input format and header rule
  double gamma = 0;                      // every member has >= gamma x (|S| - 1) neighbours in S
  std::optional<double> mu;              // at least mu x |S| members are query vertices
  std::vector<std::string> queries;      // --query, in order
  std::vector<std::string> query_files;  // --query-file, in order, after the --query ones
  bool all = false;                      // every vertex is a query vertex
  std::int32_t min_size = 1;             // smallest group written
  std::string output = "-";              // "-": standard output
  std::int32_t threads = 0;              // 0: not given
  std::int64_t max_results = -1;         // -1: no limit
  double time_limit = -1;                // seconds; -1: no limit
  OutputFormat format = OutputFormat::labels;
  Engine engine = Engine::fast;
  bool quiet = false;  // neither progress line nor summary
  bool stats = false;  // the classic summary in place of the human one
  // The HTML report and the edge lines, beside the output.
  std::string report;                 // --report: the page; empty: none
  std::int64_t report_limit = 20000;  // --report-limit: the most groups the page holds
  std::string edges;                  // --edges: group, u, v per inner edge; empty: none
};

// The outcome of parsing: the options of a run, or a text to print (help, version) and exit 0.
struct Parsed {
  std::optional<Options> options;
  std::string text;
};

// True when argv (argv[0] the program) holds an option after the leading `--threads N` and
// `--engine fast` that the positional forms accept: a word that starts with "--", or with '-'
// and a letter. Such a command line is the named form; any other is the classic one, whose
// arguments may be negative numbers ("-3" as the minimum size).
[[nodiscard]] bool is_named_form(std::span<const char* const> argv);

// Parses the named form. Raises common::Failure(1) with a message naming the option for every
// unknown option, missing or repeated value, and value out of its range or not wholly a number.
[[nodiscard]] Parsed parse_options(std::span<const char* const> argv);

// The help text (every option, gamma and mu explained with an example) and the version line.
[[nodiscard]] std::string help_text(const std::string& program);
[[nodiscard]] std::string version_text();

// The hint printed after the classic usage line.
[[nodiscard]] std::string classic_hint(const std::string& program);

}  // namespace cli
