// The output formats of the named command line: each quasi-clique as vertex numbers, as names,
// as a TSV row or a JSON line with its number, size, density and query members, or kept for a
// GraphML or Cytoscape JSON document; beside them the report's groups and the edge lines; and
// the sizes of what was written.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "cli/mu_cap.hpp"
#include "cli/options.hpp"
#include "common/output_file.hpp"
#include "graph-store/graph.hpp"
#include "readers/name_table.hpp"
#include "report/background_graph.hpp"
#include "report/exports.hpp"
#include "report/groups.hpp"

namespace cli {

using graph::graph_enum_t;

// What the sink needs to write a set and what it counts. names is null for a numbered graph
// file, whose vertices are named by their numbers.
struct ResultWriter {
  OutputFormat format = OutputFormat::labels;
  common::OutputFile* out = nullptr;  // where the sets go
  const graph::Graph* G = nullptr;
  const readers::NameTable* names = nullptr;
  std::int64_t written = 0;                                          // sets written
  std::int32_t smallest = std::numeric_limits<std::int32_t>::max();  // their sizes
  std::int32_t largest = 0;
  std::span<const std::uint8_t> is_query;  // per vertex: 1 for a query vertex
  // mu, to count the sets at mu's size cap (with is_query); 0 when every vertex is a query
  // vertex, where mu bounds no size.
  double mu = 0;
  MuCapCount mu_cap;
  // The groups of a graphml or cytoscape-json output, written once the run ends.
  std::optional<report::GroupGraphBuilder> document;
  report::BackgroundGroupGraph* report_groups = nullptr;  // the groups the report shows, or none
  common::OutputFile* edges = nullptr;                    // the --edges file, or none
  report::EdgeScan* scan = nullptr;                       // its working memory
  std::string buffer;                                     // one line of it
};

// The names of writer's graph as the exports write them: the names, or the numbers of a numbered
// graph file.
[[nodiscard]] report::NameWriter name_writer(const ResultWriter& writer);

// Writes what a format puts after the last set: the whole document of graphml and
// cytoscape-json.
void write_document(ResultWriter& writer);

// Writes what a format puts before the first set (the TSV header line).
void write_preamble(const ResultWriter& writer);

// A set sink function (common::SetSink): writes members (the seed first) to writer.out in the
// writer's format and counts the set; context is the ResultWriter.
void write_result(void* context, std::span<const graph_enum_t> members);

// The share of the possible edges among members that the graph holds (1 for one member).
[[nodiscard]] double density(const graph::Graph& G, std::span<const graph_enum_t> members);

// text as the contents of a JSON string, one-to-one: quotes and backslashes escaped, control
// bytes (below 0x20, 0x7f) and the C1 controls U+0080 to U+009F written as \u00XX, other valid
// UTF-8 kept as it is, and every byte XX that is no part of valid UTF-8 written as the lone
// surrogate \udcXX (as Python's "surrogateescape" error handler reads it back).
[[nodiscard]] std::string json_string_contents(std::string_view text);

}  // namespace cli
