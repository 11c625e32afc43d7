// The HTML report of a run: one self-contained page (the drawing library and the page's code
// inlined, the groups as JSON data) with the table of the groups, the drawing of the selected
// group, the overlap overview and the run's parameters and summary.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/output_file.hpp"
#include "report/groups.hpp"

namespace report {

// The groups shown by default at most, and the neighbours outside the groups kept per member
// for the drawing's optional ring.
constexpr std::int64_t default_report_limit = 20000;
constexpr std::size_t ring_neighbours = 48;

// What a report shows. groups holds the first groups of the run (at most its limit) and counts
// them all; is_query[v] is 1 for every query vertex v of G.
struct ReportInput {
  const graph::Graph* G = nullptr;
  const GroupStore* groups = nullptr;
  // The union graph of those groups when it is built already (GroupGraphBuilder); none: built
  // here.
  const GroupGraph* graph = nullptr;
  NameWriter names;
  std::span<const std::uint8_t> is_query;
  std::string title = "korvex groups";
  // The run's parameters and summary, shown at the top in this order.
  std::vector<std::pair<std::string, std::string>> facts;
  // mu of the run when it bounds the size of the groups (query vertices given, not every
  // vertex): the page then counts the groups that reach floor(q / mu) members.
  std::optional<double> size_cap_mu;
  // The threads that format the page's data side by side (names is called on one of them only).
  int threads = 1;
};

// Writes the page to out, all of its text made before the first byte is written, so that a
// failure while it is made leaves out untouched (see OutputFile::Opening::overwritten). Its size
// grows with the groups kept, their members and the members' neighbours kept for the ring (at
// most ring_neighbours each), not with the graph.
void write_report(common::OutputFile& out, const ReportInput& input);

// The page's parts, embedded at build time: the drawing library (cytoscape.js, report/vendor),
// its licence, and the page's own script and style sheet (report/page).
[[nodiscard]] std::string_view cytoscape_js();
[[nodiscard]] std::string_view cytoscape_license();
[[nodiscard]] std::string_view page_js();
[[nodiscard]] std::string_view page_css();

}  // namespace report
