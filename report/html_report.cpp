// Writing the HTML report: the page skeleton, the run's data as JSON inside a non-executed
// <script> element, and the inlined drawing library and page code.
#include "report/html_report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "report/exports.hpp"

namespace report {

namespace {

// The tolerance of the search's query-count test, so that a group exactly at q / mu counts.
constexpr double size_tolerance = 1e-10;

// Vertices of the page: the groups' members (their local numbers in the group graph) first, then
// the neighbours outside the groups that the ring shows.
struct PageVertices {
  std::vector<graph_enum_t> vertex;             // page number -> graph vertex
  std::vector<std::vector<std::int32_t>> ring;  // per member: neighbours not joined by a group edge
  std::vector<std::int64_t> degree;             // per member: distinct neighbours in the graph
};

PageVertices page_vertices(const graph::Graph& G, const GroupGraph& groups) {
  PageVertices page;
  page.vertex = groups.vertex;
  // Graph vertex -> page number, -1 for none yet; the members' are their local numbers.
  std::vector<std::int32_t> number(static_cast<std::size_t>(G.num_vertices), -1);
  for (std::size_t a = 0; a < page.vertex.size(); ++a) {
    number[static_cast<std::size_t>(page.vertex[a])] = static_cast<std::int32_t>(a);
  }
  // The group edges of each member, as lists of the other ends.
  const std::size_t members = groups.vertex.size();
  std::vector<std::size_t> joined_begin(members + 1, 0);
  for (const std::int32_t a : groups.edge_ends) {
    ++joined_begin[static_cast<std::size_t>(a) + 1];
  }
  for (std::size_t a = 0; a < members; ++a) {
    joined_begin[a + 1] += joined_begin[a];
  }
  std::vector<std::int32_t> joined(groups.edge_ends.size());
  std::vector<std::size_t> next(joined_begin.begin(), joined_begin.end() - 1);
  for (std::size_t e = 0; e < groups.edges(); ++e) {
    const std::int32_t a = groups.edge_ends[2 * e];
    const std::int32_t b = groups.edge_ends[2 * e + 1];
    joined[next[static_cast<std::size_t>(a)]++] = b;
    joined[next[static_cast<std::size_t>(b)]++] = a;
  }
  // joined_to[b] == a while member a's ring is chosen and a - b is a group edge.
  std::vector<std::int32_t> joined_to(members, -1);
  page.ring.resize(members);
  page.degree.resize(members);
  for (std::size_t a = 0; a < members; ++a) {
    for (std::size_t p = joined_begin[a]; p < joined_begin[a + 1]; ++p) {
      joined_to[static_cast<std::size_t>(joined[p])] = static_cast<std::int32_t>(a);
    }
    const std::span<const GroupGraph::Neighbour> neighbours = groups.neighbours_of(a);
    page.degree[a] = static_cast<std::int64_t>(neighbours.size());
    for (const GroupGraph::Neighbour& neighbour : neighbours) {
      if (page.ring[a].size() == ring_neighbours) {
        break;
      }
      std::int32_t& w = number[static_cast<std::size_t>(neighbour.vertex)];
      if (w < 0) {
        w = static_cast<std::int32_t>(page.vertex.size());
        page.vertex.push_back(neighbour.vertex);
      } else if (static_cast<std::size_t>(w) < members &&
                 joined_to[static_cast<std::size_t>(w)] == static_cast<std::int32_t>(a)) {
        continue;
      }
      page.ring[a].push_back(w);
    }
  }
  return page;
}

// Appends numbers as a JSON array.
template <class Numbers>
void append_array(const Numbers& numbers, std::string& out) {
  out += '[';
  bool first = true;
  for (const auto value : numbers) {
    if (!first) {
      out += ',';
    }
    first = false;
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
  }
  out += ']';
}

// Writes what text holds once it is large, so that the page is written in pieces.
void spill(common::OutputFile& out, std::string& text) {
  if (text.size() >= (std::size_t{1} << 16)) {
    out.write(text);
    text.clear();
  }
}

// The number of shown groups that have the most members mu allows for their query members.
std::int64_t groups_at_size_cap(const GroupStore& store, std::span<const std::uint8_t> is_query,
                                double mu) {
  std::int64_t count = 0;
  for (std::size_t k = 0; k < store.size(); ++k) {
    const std::span<const graph_enum_t> members = store.group(k);
    const auto queries = std::count_if(members.begin(), members.end(), [&](graph_enum_t v) {
      return is_query[static_cast<std::size_t>(v)] != 0;
    });
    const double cap = std::floor(static_cast<double>(queries) / mu + size_tolerance);
    count += static_cast<double>(members.size()) >= cap ? 1 : 0;
  }
  return count;
}

void append_facts(const ReportInput& input, std::string& text) {
  text += R"("title":")";
  append_json_string(input.title, text);
  text += R"(","facts":[)";
  for (std::size_t i = 0; i < input.facts.size(); ++i) {
    text += i > 0 ? ",[\"" : "[\"";
    append_json_string(input.facts[i].first, text);
    text += R"(",")";
    append_json_string(input.facts[i].second, text);
    text += "\"]";
  }
  text += "],\"total\":" + std::to_string(input.groups->total);
  text += ",\"shown\":" + std::to_string(input.groups->size());
  text += ",\"limit\":" + std::to_string(input.groups->limit);
  if (input.size_cap_mu) {
    char mu[32];
    std::snprintf(mu, sizeof mu, "%g", *input.size_cap_mu);
    text += R"(,"cap":{"mu":")" + std::string(mu) + R"(","count":)" +
            std::to_string(groups_at_size_cap(*input.groups, input.is_query, *input.size_cap_mu)) +
            "}";
  }
}

// The data of the page: {"title", "facts", "total", "shown", "limit", "cap", "names", "query"
// (page numbers of the query vertices), "degree", "ring", "groups" (members' page numbers),
// "gedges", "gleast", "edges" (page numbers, two per edge)}.
void write_data(common::OutputFile& out, const ReportInput& input) {
  GroupGraph built;
  if (input.graph == nullptr) {
    built = build_group_graph(*input.G, *input.groups);
  }
  const GroupGraph& groups = input.graph != nullptr ? *input.graph : built;
  const PageVertices page = page_vertices(*input.G, groups);
  std::string text = "{";
  append_facts(input, text);
  text += ",\"names\":[";
  std::string name;
  std::vector<std::int32_t> queries;
  for (std::size_t a = 0; a < page.vertex.size(); ++a) {
    name.clear();
    input.names(page.vertex[a], name);
    text += a > 0 ? ",\"" : "\"";
    append_json_string(name, text);
    text += '"';
    if (input.is_query[static_cast<std::size_t>(page.vertex[a])] != 0) {
      queries.push_back(static_cast<std::int32_t>(a));
    }
    spill(out, text);
  }
  text += "],\"query\":";
  append_array(queries, text);
  text += ",\"degree\":";
  append_array(page.degree, text);
  text += ",\"ring\":[";
  for (std::size_t a = 0; a < page.ring.size(); ++a) {
    text += a > 0 ? "," : "";
    append_array(page.ring[a], text);
    spill(out, text);
  }
  text += "],\"groups\":[";
  for (std::size_t k = 0; k < input.groups->size(); ++k) {
    const std::size_t begin = k == 0 ? 0 : input.groups->ends[k - 1];
    const std::span<const std::int32_t> members(groups.group_members.data() + begin,
                                                input.groups->ends[k] - begin);
    text += k > 0 ? "," : "";
    append_array(members, text);
    spill(out, text);
  }
  text += "],\"gedges\":";
  append_array(groups.group_edges, text);
  text += ",\"gleast\":";
  append_array(groups.group_least_degree, text);
  text += ",\"edges\":[";
  for (std::size_t i = 0; i < groups.edge_ends.size(); ++i) {
    text += i > 0 ? "," : "";
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, groups.edge_ends[i]);
    text.append(digits, end);
    spill(out, text);
  }
  text += "]}";
  out.write(text);
}

constexpr std::string_view page_head =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";

constexpr std::string_view page_body =
    "<header><h1 id=\"title\"></h1><dl id=\"facts\"></dl><p id=\"notes\"></p></header>\n"
    "<main>\n"
    "<section id=\"list\"><div class=\"bar\"><input id=\"filter\" type=\"search\" "
    "placeholder=\"Filter by a member's name\" aria-label=\"Filter by a member's name\">"
    "<span id=\"count\"></span></div>\n"
    "<table id=\"groups\"><thead><tr>"
    "<th data-key=\"number\">#</th><th data-key=\"size\">size</th>"
    "<th data-key=\"density\">density</th><th data-key=\"gamma\">gamma</th>"
    "<th data-key=\"queries\">query members</th><th data-key=\"members\">members</th>"
    "</tr></thead><tbody></tbody></table>\n"
    "<div class=\"bar\" id=\"pager\"><button id=\"previous\">&larr;</button>"
    "<span id=\"page\"></span><button id=\"next\">&rarr;</button></div></section>\n"
    "<section id=\"drawing\"><div class=\"bar\"><strong id=\"selected\">No group selected</strong>"
    "<label><input type=\"checkbox\" id=\"missing\"> missing edges</label>"
    "<label><input type=\"checkbox\" id=\"ring\"> neighbours outside</label>"
    "<span id=\"hover\"></span></div><div id=\"group-graph\" class=\"canvas\"></div></section>\n"
    "<section id=\"overview\"><div class=\"bar\"><strong>Overlap of the groups listed on this "
    "page</strong> <span id=\"overview-note\"></span></div>"
    "<div id=\"overlap-graph\" class=\"canvas\"></div></section>\n"
    "</main>\n<pre id=\"korvex-check\" hidden></pre>\n";

}  // namespace

void write_report(common::OutputFile& out, const ReportInput& input) {
  std::string title;
  append_xml_text(input.title, title);
  out.write(page_head);
  out.write(title);
  out.write("</title>\n<style>\n");
  out.write(page_css());
  out.write("</style>\n</head>\n<body>\n");
  out.write(page_body);
  out.write(R"(<script id="korvex-data" type="application/json">)");
  write_data(out, input);
  out.write("</script>\n<!-- cytoscape.js, MIT licence:\n");
  std::string license(cytoscape_license());
  // The licence text sits in an HTML comment: nothing in it may close the comment.
  for (std::size_t at = license.find("--"); at != std::string::npos; at = license.find("--", at)) {
    license.replace(at, 2, "- -");
  }
  out.write(license);
  out.write("-->\n<script>\n");
  out.write(cytoscape_js());
  out.write("\n</script>\n<script>\n");
  out.write(page_js());
  out.write("\n</script>\n</body>\n</html>\n");
}

}  // namespace report
