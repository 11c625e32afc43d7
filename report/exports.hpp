// The graph exports of the groups: GraphML (Gephi, Cytoscape, networkx, igraph), Cytoscape's
// JSON, and the edge lines (group, u, v) of every group; and the escaping of names they share
// with the HTML report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/output_file.hpp"
#include "report/groups.hpp"

namespace report {

// Appends text to out as the contents of a JSON string that is also safe inside an HTML
// <script> element: quotes, backslashes and control bytes escaped, '<', '>' and '&' written as
// \u003c, \u003e, \u0026 (so no "</script>" or "<!--" can appear), valid UTF-8 kept, any other
// byte written as the character of that code (\u00XX), U+2028 and U+2029 escaped.
void append_json_string(std::string_view text, std::string& out);

// Appends text to out as XML character data or attribute value: &, <, >, " and ' as entities,
// valid UTF-8 kept, a byte that is no valid UTF-8 as the character of that code (&#xXX;), a
// control byte other than tab, line feed and carriage return (which XML 1.0 cannot hold in any
// form) as the text \xXX.
void append_xml_text(std::string_view text, std::string& out);

// Writes the union of the groups' induced subgraphs as one GraphML document: each vertex with
// id and `name` its name, `query` (boolean) and `groups` (the numbers, from 1, of the groups
// holding it, comma-separated), each edge with `groups` likewise. is_query[v] is 1 for a query
// vertex v of the graph.
void write_graphml(common::OutputFile& out, const GroupGraph& graph, const NameWriter& names,
                   std::span<const std::uint8_t> is_query);

// Writes the same graph as Cytoscape's JSON (cytoscape.js elements, which Cytoscape imports):
// {"data":{...},"directed":false,"multigraph":false,"elements":{"nodes":[{"data":{"id","name",
// "value","query","groups"}}],"edges":[{"data":{"id","source","target","groups"}}]}}, groups as
// arrays of numbers from 1.
void write_cytoscape_json(common::OutputFile& out, const GroupGraph& graph, const NameWriter& names,
                          std::span<const std::uint8_t> is_query);

// The header line of the edge lines file: "group\tu\tv".
void write_edge_header(common::OutputFile& out);

// Writes one line "group\tu\tv" per edge of G inside members (group numbered from 1; u before v
// in members' order; each edge once).
void write_group_edges(common::OutputFile& out, const graph::Graph& G, std::int64_t group,
                       std::span<const graph_enum_t> members, const NameWriter& names,
                       EdgeScan& scan, std::string& name_buffer);

}  // namespace report
