// Writing the HTML report: the page skeleton, the run's data as JSON inside a non-executed
// <script> element, and the inlined drawing library and page code.
#include "report/html_report.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/run_threads.hpp"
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
  text += "\"title\":\"";
  append_json_string(input.title, text);
  text += "\",\"facts\":[";
  for (std::size_t i = 0; i < input.facts.size(); ++i) {
    text += i > 0 ? ",[\"" : "[\"";
    append_json_string(input.facts[i].first, text);
    text += "\",\"";
    append_json_string(input.facts[i].second, text);
    text += "\"]";
  }
  text += "],\"total\":" + std::to_string(input.groups->total);
  text += ",\"shown\":" + std::to_string(input.groups->size());
  text += ",\"limit\":" + std::to_string(input.groups->limit);
  if (input.size_cap_mu) {
    char mu[32];
    std::snprintf(mu, sizeof mu, "%g", *input.size_cap_mu);
    text += ",\"cap\":{\"mu\":\"" + std::string(mu) + "\",\"count\":" +
            std::to_string(groups_at_size_cap(*input.groups, input.is_query, *input.size_cap_mu)) +
            "}";
  }
}

// Calls work(part) for part = 0 .. parts - 1 on up to `threads` threads, each taking the next
// part left.
template <class Work>
void for_parts(int threads, std::size_t parts, const Work& work) {
  std::atomic<std::size_t> next{0};
  const int workers = static_cast<int>(
      std::clamp<std::size_t>(parts, 1, static_cast<std::size_t>(std::max(threads, 1))));
  common::run_threads(workers, [&](int) {
    for (std::size_t part = next.fetch_add(1, std::memory_order_relaxed); part < parts;
         part = next.fetch_add(1, std::memory_order_relaxed)) {
      work(part);
    }
  });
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
  const PageVertices page = page_vertices(*input.G, groups);
  // Each part formats entries [begin, end) of one array, with the text that opens the array
  // before its first entry (and after the last entry of the array before).
  struct Part {
    int array;
    std::size_t begin;
    std::size_t end;
  };
  enum : int { names, degree, ring, members, gedges, gleast, edges };
  const std::size_t sizes[] = {page.vertex.size(),   page.degree.size(),
                               page.ring.size(),     input.groups->size(),
                               groups.group_edges.size(), groups.group_least_degree.size(),
                               groups.edge_ends.size()};
  // Entries per part: about 64 KiB of text each; the names in one part (NameWriter may not be
  // called side by side).
  const std::size_t per_part[] = {sizes[names] + 1, 1 << 14, 1 << 10, 1 << 10,
                                  1 << 14,          1 << 14, 1 << 14};
  std::vector<Part> parts;
  for (int array = names; array <= edges; ++array) {
    const auto a = static_cast<std::size_t>(array);
    for (std::size_t begin = 0; begin == 0 || begin < sizes[a]; begin += per_part[a]) {
      parts.push_back({array, begin, std::min(sizes[a], begin + per_part[a])});
    }
  }
  std::vector<std::string> texts(parts.size() + 1);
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
  const auto format = [&](std::size_t p) {
    const Part& part = parts[p];
    std::string& text = texts[p];
    text.reserve(std::size_t{1} << 16);
    if (part.array == names) {
      format_names(text);
      return;
    }
    constexpr std::string_view opening[] = {"", ",\"degree\":[", "],\"ring\":[",
                                            "],\"groups\":[", "],\"gedges\":[",
                                            "],\"gleast\":[", "],\"edges\":["};
    if (part.begin == 0) {
      text += opening[part.array];
    }
    const bool comma_first = part.begin > 0;
    const std::size_t count = part.end - part.begin;
    switch (part.array) {
      case degree:
        append_numbers(std::span(page.degree).subspan(part.begin, count), comma_first, text);
        return;
      case gedges:
        append_numbers(std::span(groups.group_edges).subspan(part.begin, count), comma_first,
                       text);
        return;
      case gleast:
        append_numbers(std::span(groups.group_least_degree).subspan(part.begin, count),
                       comma_first, text);
        return;
      case edges:
        append_numbers(std::span(groups.edge_ends).subspan(part.begin, count), comma_first, text);
        return;
      default:
        break;
    }
    for (std::size_t i = part.begin; i < part.end; ++i) {
      if (i > 0) {
        text += ',';
      }
      if (part.array == ring) {
        append_array(std::span<const std::int32_t>(page.ring[i]), text);
      } else {
        const std::size_t begin = i == 0 ? 0 : input.groups->ends[i - 1];
        append_array(std::span<const std::int32_t>(groups.group_members.data() + begin,
                                                   input.groups->ends[i] - begin),
                     text);
      }
    }
  };
  for_parts(input.threads, parts.size(), format);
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
  out.write("<script id=\"korvex-data\" type=\"application/json\">");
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
