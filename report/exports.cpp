// Writing the groups as GraphML, as Cytoscape JSON and as edge lines, with names escaped for
// each format.
#include "report/exports.hpp"

#include <cstdio>

#include "common/utf8.hpp"

namespace report {

namespace {

void append_code(const char* format, unsigned value, std::string& out) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, format, value);
  out.append(text, static_cast<std::size_t>(length));
}

// Group indices are kept from 0 and written from 1, so {0, 4} becomes "1,5". An empty span appends
// nothing.
void append_groups_text(std::span<const std::int32_t> groups, std::string& out) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) {
      out += ',';
    }
    out += std::to_string(groups[i] + 1);
  }
}

}  // namespace

// Takes one character per round, a whole UTF-8 sequence or a single byte, and removes it from the
// front. The surrounding quotes are left to the caller.
void append_json_string(std::string_view text, std::string& out) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '<' || byte == '>' || byte == '&') {
      append_code("\\u%04x", byte, out);
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += static_cast<char>(byte);
    } else if (byte >= 0x80 && (length = common::utf8_length(text)) > 0) {
      // U+2028 and U+2029 end a line in older script parsers.
      if (text.substr(0, length) == "\xe2\x80\xa8" || text.substr(0, length) == "\xe2\x80\xa9") {
        // The two separators differ in their third byte alone, so that byte picks the code.
        append_code("\\u%04x", text[2] == '\xa8' ? 0x2028U : 0x2029U, out);
      } else {
        out.append(text.substr(0, length));
      }
    } else {
      length = 1;
      append_code("\\u%04x", byte, out);
    }
    text.remove_prefix(length);
  }
}

void append_xml_text(std::string_view text, std::string& out) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7f) {
          out += static_cast<char>(byte);
        } else if (byte == '\t' || byte == '\n' || byte == '\r') {
          // Written as references because an XML parser turns a raw tab or line break in an
          // attribute into a space, and the ids are attributes.
          append_code("&#x%x;", byte, out);
        } else if (byte >= 0x80 && (length = common::utf8_length(text)) > 0) {
          out.append(text.substr(0, length));
        } else if (byte >= 0x80) {
          // Reset from 0 so that the loop moves on by the one bad byte.
          length = 1;
          append_code("&#x%x;", byte, out);
        } else {
          // length is still 1, since the tests above call utf8_length for bytes from 0x80 up only.
          // 0x7f comes here too and is written as the text \x7f.
          append_code("\\x%02x", byte, out);
        }
    }
    text.remove_prefix(length);
  }
}

// The graph must have been built with memberships kept, since vertex_groups is read for each
// vertex and edge_incidence gives the edges' groups. Nodes are written first, and their escaped
// names are kept for the edges to refer to.
void write_graphml(common::OutputFile& out, const GroupGraph& graph, const NameWriter& names,
                   std::span<const std::uint8_t> is_query) {
  out.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
      "  <key id=\"name\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>\n"
      "  <key id=\"query\" for=\"node\" attr.name=\"query\" attr.type=\"boolean\"/>\n"
      "  <key id=\"vgroups\" for=\"node\" attr.name=\"groups\" attr.type=\"string\"/>\n"
      "  <key id=\"egroups\" for=\"edge\" attr.name=\"groups\" attr.type=\"string\"/>\n"
      "  <graph id=\"groups\" edgedefault=\"undirected\">\n");
  std::string name;
  std::string line;
  std::vector<std::string> ids(graph.vertex.size());
  for (std::size_t a = 0; a < graph.vertex.size(); ++a) {
    name.clear();
    names(graph.vertex[a], name);
    append_xml_text(name, ids[a]);
    line.assign(R"(    <node id=")").append(ids[a]).append(R"("><data key="name">)").append(ids[a]);
    line.append("</data><data key=\"query\">");
    // is_query is indexed by the vertex number in the whole graph, whereas a is the local number
    // within the union.
    line.append(is_query[static_cast<std::size_t>(graph.vertex[a])] != 0 ? "true" : "false");
    line.append("</data><data key=\"vgroups\">");
    append_groups_text(graph.vertex_groups[a], line);
    line += "</data></node>\n";
    out.write(line);
  }
  // Turns the (edge, group) incidences into one list per edge: (0, 0), (1, 0), (0, 1) give edge 0
  // the groups 0 and 1, written "1,2".
  const EdgeGroups groups = edge_groups(graph);
  for (std::size_t e = 0; e < graph.edges(); ++e) {
    // Edge e has its ends at 2e and 2e + 1 of edge_ends, as local numbers, which index ids
    // directly.
    line.assign("    <edge source=\"")
        .append(ids[static_cast<std::size_t>(graph.edge_ends[2 * e])]);
    line.append("\" target=\"").append(ids[static_cast<std::size_t>(graph.edge_ends[2 * e + 1])]);
    line.append(R"("><data key="egroups">)");
    append_groups_text(groups.of(e), line);
    line += "</data></edge>\n";
    out.write(line);
  }
  out.write("  </graph>\n</graphml>\n");
}

namespace {

void append_groups_array(std::span<const std::int32_t> groups, std::string& out) {
  out += '[';
  append_groups_text(groups, out);
  out += ']';
}

}  // namespace

// Needs the memberships, as write_graphml does. Without vertices both arrays come out empty and
// the document is still valid JSON.
void write_cytoscape_json(common::OutputFile& out, const GroupGraph& graph, const NameWriter& names,
                          std::span<const std::uint8_t> is_query) {
  out.write(
      "{\"data\":{\"name\":\"korvex groups\"},\"directed\":false,\"multigraph\":false,"
      "\"elements\":{\"nodes\":[\n");
  std::string name;
  std::string line;
  std::vector<std::string> ids(graph.vertex.size());
  for (std::size_t a = 0; a < graph.vertex.size(); ++a) {
    name.clear();
    names(graph.vertex[a], name);
    // The quotes are stored with the escaped name, so ids[a] is a complete JSON string wherever it
    // is appended below.
    ids[a].push_back('"');
    append_json_string(name, ids[a]);
    ids[a] += '"';
    // The separator goes before each element but the first, as JSON allows no trailing comma.
    line.assign(a > 0 ? ",\n" : "");
    line.append(R"({"data":{"id":)").append(ids[a]).append(R"(,"name":)").append(ids[a]);
    line.append(",\"value\":").append(ids[a]).append(",\"query\":");
    line.append(is_query[static_cast<std::size_t>(graph.vertex[a])] != 0 ? "true" : "false");
    line.append(",\"groups\":");
    append_groups_array(graph.vertex_groups[a], line);
    line += "}}";
    out.write(line);
  }
  out.write("\n],\"edges\":[\n");
  const EdgeGroups groups = edge_groups(graph);
  for (std::size_t e = 0; e < graph.edges(); ++e) {
    line.assign(e > 0 ? ",\n" : "");
    line.append(R"({"data":{"id":"e)").append(std::to_string(e + 1)).append(R"(","source":)");
    line.append(ids[static_cast<std::size_t>(graph.edge_ends[2 * e])]).append(",\"target\":");
    line.append(ids[static_cast<std::size_t>(graph.edge_ends[2 * e + 1])]).append(",\"groups\":");
    append_groups_array(groups.of(e), line);
    line += "}}";
    out.write(line);
  }
  out.write("\n]}}\n");
}

void write_edge_header(common::OutputFile& out) { out.write("group\tu\tv\n"); }

// The group number is written as given, without the 1 that append_groups_text adds, and names go
// out unescaped. scan and name_buffer are the caller's, so their storage serves one group after
// another. A group without inner edges writes nothing.
void write_group_edges(common::OutputFile& out, const graph::Graph& G, std::int64_t group,
                       std::span<const graph_enum_t> members, const NameWriter& names,
                       EdgeScan& scan, std::string& name_buffer) {
  inner_edges(G, members, scan);
  // pairs holds positions in members, two per edge, not vertex numbers: with members {5, 9, 2},
  // the pair 0, 2 is the edge between vertices 5 and 2.
  for (std::size_t p = 0; p < scan.pairs.size(); p += 2) {
    name_buffer.clear();
    name_buffer += std::to_string(group);
    name_buffer += '\t';
    names(members[static_cast<std::size_t>(scan.pairs[p])], name_buffer);
    name_buffer += '\t';
    names(members[static_cast<std::size_t>(scan.pairs[p + 1])], name_buffer);
    name_buffer += '\n';
    out.write(name_buffer);
  }
}

}  // namespace report
