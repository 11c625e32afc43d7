// Writing the HTML report: the page skeleton, the run's data as JSON inside a non-executed
// <script> element, and the inlined drawing library and page code.
#include "report/html_report.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "report/exports.hpp"
#include "report/phases.hpp"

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

// The group edges of each member, as lists of the other ends: member a's are
// other[begin[a] .. begin[a + 1]).
struct JoinedLists {
  std::vector<std::size_t> begin;
  std::vector<std::int32_t> other;
};

JoinedLists joined_lists(const GroupGraph& groups) {
  const std::size_t members = groups.vertex.size();
  JoinedLists joined;
  joined.begin.assign(members + 1, 0);
  for (const std::int32_t a : groups.edge_ends) {
    ++joined.begin[static_cast<std::size_t>(a) + 1];
  }
  for (std::size_t a = 0; a < members; ++a) {
    joined.begin[a + 1] += joined.begin[a];
  }
  joined.other.resize(groups.edge_ends.size());
  std::vector<std::size_t> next(joined.begin.begin(), joined.begin.end() - 1);
  for (std::size_t e = 0; e < groups.edges(); ++e) {
    const std::int32_t a = groups.edge_ends[2 * e];
    const std::int32_t b = groups.edge_ends[2 * e + 1];
    joined.other[next[static_cast<std::size_t>(a)]++] = b;
    joined.other[next[static_cast<std::size_t>(b)]++] = a;
  }
  return joined;
}

// Member a's degree, and its ring as graph vertex numbers: its first ring_neighbours neighbours
// in G that no group edge joins to it. number[v] is v's local number for a member, else
// negative; joined_to is the caller's, one entry per member, and is left marked with a.
void choose_ring(const GroupGraph& groups, const JoinedLists& joined,
                 std::span<const std::int32_t> number, std::size_t a,
                 std::vector<std::int32_t>& joined_to, PageVertices& page) {
  for (std::size_t p = joined.begin[a]; p < joined.begin[a + 1]; ++p) {
    joined_to[static_cast<std::size_t>(joined.other[p])] = static_cast<std::int32_t>(a);
  }
  const std::span<const GroupGraph::Neighbour> neighbours = groups.neighbours_of(a);
  page.degree[a] = static_cast<std::int64_t>(neighbours.size());
  std::vector<std::int32_t>& ring = page.ring[a];
  for (const GroupGraph::Neighbour& neighbour : neighbours) {
    if (ring.size() == ring_neighbours) {
      break;
    }
    const std::int32_t w = number[static_cast<std::size_t>(neighbour.vertex)];
    if (w >= 0 && joined_to[static_cast<std::size_t>(w)] == static_cast<std::int32_t>(a)) {
      continue;
    }
    ring.push_back(neighbour.vertex);
  }
}

// Gives the rings' outside vertices their page numbers, in the order the members' rings meet
// them, and writes the rings in page numbers.
void number_rings(std::vector<std::int32_t>& number, PageVertices& page) {
  for (std::vector<std::int32_t>& ring : page.ring) {
    for (std::int32_t& v : ring) {
      std::int32_t& w = number[static_cast<std::size_t>(v)];
      if (w < 0) {
        w = static_cast<std::int32_t>(page.vertex.size());
        page.vertex.push_back(v);
      }
      v = w;
    }
  }
}

// Appends numbers in decimal, separated by commas (and one before the first when comma_first),
// into room made once for all of them: a digit costs a store, not a call.
template <class Number>
void append_numbers(std::span<const Number> numbers, bool comma_first, std::string& out) {
  constexpr std::size_t most = std::numeric_limits<Number>::digits10 + 3;  // sign, comma
  const std::size_t at = out.size();
  out.resize(at + numbers.size() * most + 1);
  char* next = out.data() + at;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0 || comma_first) {
      *next++ = ',';
    }
    next = std::to_chars(next, next + most, numbers[i]).ptr;
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

// Appends numbers as a JSON array.
template <class Number>
void append_array(std::span<const Number> numbers, std::string& out) {
  out += '[';
  append_numbers(numbers, false, out);
  out += ']';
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

// Formats entries [begin, end) of one of the page's arrays (degree 1, ring 2, groups 3, gedges 4,
// gleast 5, edges 6), after the text that opens it when begin is 0.
void format_part(const PageVertices& page, const GroupGraph& groups, const GroupStore& store,
                 int array, std::size_t begin, std::size_t end, std::string& text) {
  constexpr std::string_view opening[] = {"",
                                          ",\"degree\":[",
                                          "],\"ring\":[",
                                          "],\"groups\":[",
                                          "],\"gedges\":[",
                                          "],\"gleast\":[",
                                          "],\"edges\":["};
  if (begin == 0) {
    text += opening[array];
  }
  const bool comma_first = begin > 0;
  const std::size_t count = end - begin;
  switch (array) {
    case 1:
      append_numbers(std::span(page.degree).subspan(begin, count), comma_first, text);
      return;
    case 4:
      append_numbers(std::span(groups.group_edges).subspan(begin, count), comma_first, text);
      return;
    case 5:
      append_numbers(std::span(groups.group_least_degree).subspan(begin, count), comma_first, text);
      return;
    case 6:
      append_numbers(std::span(groups.edge_ends).subspan(begin, count), comma_first, text);
      return;
    default:
      break;
  }
  for (std::size_t i = begin; i < end; ++i) {
    if (i > 0) {
      text += ',';
    }
    if (array == 2) {
      append_array(std::span<const std::int32_t>(page.ring[i]), text);
    } else {
      const std::size_t first = i == 0 ? 0 : store.ends[i - 1];
      append_array(
          std::span<const std::int32_t>(groups.group_members.data() + first, store.ends[i] - first),
          text);
    }
  }
}

// The data of the page: {"title", "facts", "total", "shown", "limit", "cap", "names", "query"
// (page numbers of the query vertices), "degree", "ring", "groups" (members' page numbers),
// "gedges", "gleast", "edges" (page numbers, two per edge)}, as texts to be written in order:
// the names (with the facts before them) in one, the arrays in runs of their entries, formatted
// side by side on input.threads threads.
std::vector<std::string> format_data(const ReportInput& input) {
  GroupGraph built;
  if (input.graph == nullptr) {
    built = build_group_graph(*input.G, *input.groups);
  }
  const GroupGraph& groups = input.graph != nullptr ? *input.graph : built;
  const std::size_t members = groups.vertex.size();
  PageVertices page;
  page.vertex = groups.vertex;
  page.ring.resize(members);
  page.degree.resize(members);
  // Graph vertex -> page number, -1 for none yet; the members' are their local numbers.
  std::vector<std::int32_t> number(static_cast<std::size_t>(input.G->num_vertices), -1);
  for (std::size_t a = 0; a < members; ++a) {
    number[static_cast<std::size_t>(page.vertex[a])] = static_cast<std::int32_t>(a);
  }
  const JoinedLists joined = joined_lists(groups);
  // Each part formats entries [begin, end) of one array, with the text that opens the array
  // before its first entry (and closes the array before); a part of array rings chooses the
  // rings of members [begin, end) instead.
  struct Part {
    int array;
    std::size_t begin;
    std::size_t end;
  };
  enum : int { names, degree, ring, members_of, gedges, gleast, edges, rings };
  const std::size_t sizes[] = {0,
                               members,
                               members,
                               input.groups->size(),
                               groups.group_edges.size(),
                               groups.group_least_degree.size(),
                               groups.edge_ends.size(),
                               members};
  // Entries per part: some 64 KiB of text each; the names in one part (NameWriter may not be
  // called side by side).
  const std::size_t per_part[] = {1, 1 << 14, 1 << 10, 1 << 10, 1 << 14, 1 << 14, 1 << 14, 256};
  // Phase 0: the rings chosen and the arrays that need no page numbers but the members' formatted;
  // between the phases the rings' vertices numbered; phase 1: the names and the other arrays.
  std::vector<Part> parts[2];
  for (int array = names; array <= rings; ++array) {
    const auto a = static_cast<std::size_t>(array);
    const bool first_phase = array == rings || (array >= members_of && array <= edges);
    for (std::size_t begin = 0; begin == 0 || begin < sizes[a]; begin += per_part[a]) {
      parts[first_phase ? 0 : 1].push_back({array, begin, std::min(sizes[a], begin + per_part[a])});
    }
  }
  // The texts in the page's order: phase 1's parts, then phase 0's (rings give none), and the end.
  std::vector<std::string> texts(parts[1].size() + parts[0].size() + 1);
  const auto text_of = [&](int phase, std::size_t p) -> std::string& {
    return texts[phase == 1 ? p : parts[1].size() + p];
  };
  const auto format_names = [&](std::string& text) {
    text += '{';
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
    }
    text += "],\"query\":";
    append_array(std::span<const std::int32_t>(queries), text);
  };
  std::atomic<std::size_t> next[2] = {0, 0};
  const auto phase = [&](int p) {
    std::vector<std::int32_t> joined_to;
    for (std::size_t i = next[p].fetch_add(1, std::memory_order_relaxed); i < parts[p].size();
         i = next[p].fetch_add(1, std::memory_order_relaxed)) {
      const Part& part = parts[p][i];
      if (part.array == rings) {
        joined_to.resize(members, -1);
        for (std::size_t a = part.begin; a < part.end; ++a) {
          choose_ring(groups, joined, number, a, joined_to, page);
        }
        continue;
      }
      std::string& text = text_of(p, i);
      if (part.array == names) {
        format_names(text);
        continue;
      }
      text.reserve(std::size_t{1} << 16);
      format_part(page, groups, *input.groups, part.array, part.begin, part.end, text);
    }
  };
  const int workers = static_cast<int>(std::clamp<std::size_t>(
      parts[0].size() + parts[1].size(), 1, static_cast<std::size_t>(std::max(input.threads, 1))));
  run_phases(workers, 2, phase, [&](int) { number_rings(number, page); });
  texts.back() = "]}";
  return texts;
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
  // Every text of the page is made before the first is written.
  const std::vector<std::string> data = format_data(input);
  std::string license(cytoscape_license());
  // The licence text sits in an HTML comment: nothing in it may close the comment.
  for (std::size_t at = license.find("--"); at != std::string::npos; at = license.find("--", at)) {
    license.replace(at, 2, "- -");
  }
  out.write(page_head);
  out.write(title);
  out.write("</title>\n<style>\n");
  out.write(page_css());
  out.write("</style>\n</head>\n<body>\n");
  out.write(page_body);
  out.write(R"(<script id="korvex-data" type="application/json">)");
  for (const std::string& text : data) {
    out.write(text);
  }
  out.write("</script>\n<!-- cytoscape.js, MIT licence:\n");
  out.write(license);
  out.write("-->\n<script>\n");
  out.write(cytoscape_js());
  out.write("\n</script>\n<script>\n");
  out.write(page_js());
  out.write("\n</script>\n</body>\n</html>\n");
}

}  // namespace report
