// Writing a quasi-clique in the named command line's formats.
#include "cli/formats.hpp"

#include <algorithm>
#include <cstdio>

#include "common/utf8.hpp"

namespace cli {

namespace {

// Names go out as they are, without escaping; write_json_array does its own quoting instead of
// calling this.
void write_name(const ResultWriter& writer, common::OutputFile& out, graph_enum_t v) {
  if (writer.names != nullptr) {
    out.write(writer.names->name(v));
  } else {
    out.write_number(v);
  }
}

// The numbers format prints vertex numbers even when a name table is present; the other formats go
// through write_name. A blank is put before each member but the first, so the list neither starts
// nor ends with one, which tarnic would refuse in a labels file.
void write_names(const ResultWriter& writer, common::OutputFile& out,
                 std::span<const graph_enum_t> members) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) {
      out.put(' ');
    }
    if (writer.format == OutputFormat::numbers) {
      out.write_number(members[i]);
    } else {
      write_name(writer, out, members[i]);
    }
  }
}

// A density lies between 0 and 1, so the text has six characters, such as 0.8333, and the length
// snprintf returns stays below the buffer size.
void write_density(common::OutputFile& out, double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.4f", value);
  out.write(std::string_view(text, static_cast<std::size_t>(length)));
}

// A vertex beyond the end of the flags counts as no query, so an empty is_query means that there
// are no queries.
bool is_query(const ResultWriter& writer, graph_enum_t v) {
  const auto i = static_cast<std::size_t>(v);
  return i < writer.is_query.size() && writer.is_query[i] != 0;
}

// The query members, in the group's order, separated by blanks.
void write_query_names(const ResultWriter& writer, common::OutputFile& out,
                       std::span<const graph_enum_t> members) {
  // A flag rather than an index test, because the first query may not be the first member: an
  // index test would then start the field with a blank.
  bool first = true;
  for (const graph_enum_t v : members) {
    if (is_query(writer, v)) {
      if (!first) {
        out.put(' ');
      }
      first = false;
      write_name(writer, out, v);
    }
  }
}

// With queries_only, members 4, 7, 9 of which 7 and 9 are queries give [7,9]; without any query
// the array is []. Numbers stand bare, names are quoted and escaped.
void write_json_array(const ResultWriter& writer, common::OutputFile& out,
                      std::span<const graph_enum_t> members, bool queries_only) {
  out.put('[');
  bool first = true;
  for (const graph_enum_t v : members) {
    if (queries_only && !is_query(writer, v)) {
      continue;
    }
    if (!first) {
      out.put(',');
    }
    first = false;
    if (writer.names == nullptr) {
      out.write_number(v);
      continue;
    }
    out.put('"');
    out.write(json_string_contents(writer.names->name(v)));
    out.put('"');
  }
  out.put(']');
}

void write_json(const ResultWriter& writer, common::OutputFile& out,
                std::span<const graph_enum_t> members) {
  out.write("{\"group\":");
  out.write_number(writer.written);
  out.write(",\"size\":");
  out.write_number(members.size());
  out.write(",\"density\":");
  write_density(out, density(*writer.G, members));
  out.write(",\"query\":");
  write_json_array(writer, out, members, true);
  out.write(",\"members\":");
  write_json_array(writer, out, members, false);
  out.write("}\n");
}

}  // namespace

// The share of member pairs joined by an edge, found by testing each pair once, so the cost grows
// with the square of the group size. Four members with 5 edges give 2 * 5 / (4 * 3) = 0.8333.
// Fewer than two members have no pairs and count as 1, which also avoids dividing by zero.
double density(const graph::Graph& G, std::span<const graph_enum_t> members) {
  if (members.size() < 2) {
    return 1;
  }
  std::int64_t edges = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      edges += graph::connected(G, members[i], members[j]);
    }
  }
  // 64 bits, since k * (k - 1) no longer fits 32 signed bits from 46342 members on.
  const auto k = static_cast<std::int64_t>(members.size());
  return 2.0 * static_cast<double>(edges) / static_cast<double>(k * (k - 1));
}

// Gives the text between the quotes, which the caller adds. Each turn consumes one character, or
// one byte if it is not valid UTF-8.
std::string json_string_contents(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (byte == '"' || byte == '\\') {
      result += '\\';
      result += static_cast<char>(byte);
    } else if (byte >= 0x20 && byte < 0x7f) {
      result += static_cast<char>(byte);
    } else if (byte >= 0x80 && (length = common::utf8_length(text)) > 0) {
      if (common::is_c1_control(text, length)) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[1]));
        result += escaped;
      } else {
        result.append(text.substr(0, length));
      }
    } else {
      // A control byte is its character; a byte that is no part of valid UTF-8 is the lone
      // surrogate U+DC00 + byte, which no valid UTF-8 can give, so that no two names print
      // alike (and Python's "surrogateescape" turns it back into the byte).
      length = 1;
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte < 0x80 ? byte : 0xdc00U + byte);
      result += escaped;
    }
    text.remove_prefix(length);
  }
  return result;
}

// The returned function appends to text. It captures the table pointer, not the writer, so only
// the table must outlive it.
report::NameWriter name_writer(const ResultWriter& writer) {
  if (writer.names == nullptr) {
    return [](graph_enum_t v, std::string& text) { text += std::to_string(v); };
  }
  const readers::NameTable* names = writer.names;
  return [names](graph_enum_t v, std::string& text) { text += names->name(v); };
}

// Belongs before the first write_result, as the header must precede the rows. The edge header
// depends on writer.edges alone, whatever the format.
void write_preamble(const ResultWriter& writer) {
  if (writer.format == OutputFormat::tsv) {
    writer.out->write("group\tsize\tdensity\tquery\tmembers\n");
  }
  if (writer.edges != nullptr) {
    report::write_edge_header(*writer.edges);
  }
}

// Belongs after the last write_result: the graph formats are written whole from the gathered
// groups, while the others are already out.
void write_document(ResultWriter& writer) {
  if (writer.format != OutputFormat::graphml && writer.format != OutputFormat::cytoscape_json) {
    return;
  }
  // Without any group write_result never made the document, so an empty one is made here and the
  // output is still complete.
  if (!writer.document) {
    writer.document.emplace(*writer.G, -1);
  }
  const report::GroupGraph& graph = writer.document->graph();
  if (writer.format == OutputFormat::graphml) {
    report::write_graphml(*writer.out, graph, name_writer(writer), writer.is_query);
  } else {
    report::write_cytoscape_json(*writer.out, graph, name_writer(writer), writer.is_query);
  }
}

// A callback whose context must point to a ResultWriter.
void write_result(void* context, std::span<const graph_enum_t> members) {
  auto& writer = *static_cast<ResultWriter*>(context);
  common::OutputFile& out = *writer.out;
  const auto size = static_cast<std::int32_t>(members.size());
  // Counted before anything is written, because the count is also the group number in the rows and
  // edges: the first group is 1.
  ++writer.written;
  writer.smallest = std::min(writer.smallest, size);
  writer.largest = std::max(writer.largest, size);
  if (writer.mu > 0) {
    std::int32_t queries = 0;
    for (const graph_enum_t v : members) {
      // No bounds check here, unlike in is_query(): a positive mu requires a flag for every
      // member.
      queries += writer.is_query[static_cast<std::size_t>(v)] != 0 ? 1 : 0;
    }
    count_mu_cap(writer.mu_cap, writer.mu, size, queries);
  }
  if (writer.report_groups != nullptr) {
    writer.report_groups->add(members);
  }
  if (writer.edges != nullptr) {
    report::write_group_edges(*writer.edges, *writer.G, writer.written, members,
                              name_writer(writer), *writer.scan, writer.buffer);
  }
  switch (writer.format) {
    case OutputFormat::numbers:
    case OutputFormat::labels:
      write_names(writer, out, members);
      out.put('\n');
      return;
    case OutputFormat::tsv:
      out.write_number(writer.written);
      out.put('\t');
      out.write_number(size);
      out.put('\t');
      write_density(out, density(*writer.G, members));
      out.put('\t');
      write_query_names(writer, out, members);
      out.put('\t');
      write_names(writer, out, members);
      out.put('\n');
      return;
    case OutputFormat::jsonl:
      write_json(writer, out, members);
      return;
    case OutputFormat::graphml:
    case OutputFormat::cytoscape_json:
      // Nothing is written yet; the group is only added to the document, created at the first one.
      if (!writer.document) {
        writer.document.emplace(*writer.G, -1);
      }
      writer.document->add(members);
      return;
  }
}

}  // namespace cli
