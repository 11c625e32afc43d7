// libFuzzer target for the readers of users' graph files. The first byte of an input chooses how
// it is read (the format and header rules, plain or gzip data, by path or on standard input,
// with or without hash tables), the rest is the file. What read_input returns (the format, the
// names in order of first appearance, every list in order, the report's counts) must be what a
// plain reading of the same bytes by the documented rules gives, and it must refuse exactly the
// files that this reading refuses, naming the same line or record. A plain edge list read by its
// path is read again on a few threads in tiny chunks, which must give the same graph, or the
// same refusal to the byte. A mismatch aborts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "graph-store/graph.hpp"
#include "readers/edge_lines.hpp"
#include "readers/fuzz_input.hpp"
#include "readers/input_graph.hpp"

namespace {

using graph::graph_enum_t;
using readers::HeaderRule;
using readers::InputFormat;
using readers_fuzz::FuzzFile;
using readers_fuzz::gzip;
using readers_fuzz::lines_of;
using readers_fuzz::tokens_of;

// Headers asking for more vertices or edges than this are not read as numbered files, so that a
// run stays within the fuzzer's memory limit.
constexpr std::int64_t largest_fuzzed_count = 100000;

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "input_graph_fuzz: %s\n", what);
    std::abort();
  }
}

// How the first byte says the input is read: bits 0-1 the format (0 and 3 automatic), bits 2-3
// the header rule (0 and 3 automatic), bits 4-5 where it comes from (a path or standard input,
// plain or gzip data), bit 6 hash tables for every vertex of degree 10 or more, bit 7 the gzip
// data in two members.
struct Mode {
  readers::ReadOptions options;
  bool compressed = false;
  bool standard_input = false;
  bool two_members = false;

  explicit Mode(std::uint8_t byte) {
    constexpr InputFormat formats[] = {InputFormat::automatic, InputFormat::numbered,
                                       InputFormat::edge_list, InputFormat::automatic};
    constexpr HeaderRule rules[] = {HeaderRule::automatic, HeaderRule::present, HeaderRule::absent,
                                    HeaderRule::automatic};
    options.format = formats[byte & 3];
    options.header = rules[(byte >> 2) & 3];
    compressed = (byte & 0x10) != 0;
    standard_input = (byte & 0x20) != 0;
    if ((byte & 0x40) != 0) {
      options.matrix_cutoff = 0;
      options.hash_cutoff = std::numeric_limits<std::int64_t>::max();
    }
    two_members = (byte & 0x80) != 0;
  }
};

// ---- The plain reading, by the rules of input_graph.hpp, graph.hpp and the README ----

// A decimal integer as written: an optional sign, then at least one digit; its magnitude kept
// when it is at most 2^63 - 1.
struct Decimal {
  bool decimal = false;
  bool negative = false;
  bool fits = false;
  std::int64_t magnitude = 0;
};

Decimal decimal_of(std::string_view token) {
  Decimal d;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    d.negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) {
    return {};
  }
  d.fits = true;
  for (const char c : token) {
    if (c < '0' || c > '9') {
      return {};
    }
    const int digit = c - '0';
    if (d.fits && d.magnitude > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
      d.fits = false;
    }
    if (d.fits) {
      d.magnitude = d.magnitude * 10 + digit;
    }
  }
  d.decimal = true;
  return d;
}

// A weight: an optional sign, digits with an optional decimal point (at least one digit), an
// optional exponent; or infinity or NaN as C spells them.
bool is_weight(std::string_view token) {
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    token.remove_prefix(1);
  }
  std::string lower(token);
  for (char& c : lower) {
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (lower == "inf" || lower == "infinity" || lower == "nan") {
    return true;
  }
  std::size_t i = 0;
  std::size_t digits = 0;
  const auto skip_digits = [&] {
    std::size_t count = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
      ++count;
    }
    return count;
  };
  digits += skip_digits();
  if (i < token.size() && token[i] == '.') {
    ++i;
    digits += skip_digits();
  }
  if (digits == 0) {
    return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
      ++i;
    }
    if (skip_digits() == 0) {
      return false;
    }
  }
  return i == token.size();
}

// Numbered when the first line that holds any token holds two non-negative integers of 64 bits
// (n m) and the header agrees with what follows: 2 m tokens below n (none on a comment line),
// then the end of the text or a token that is no non-negative integer; of the first block of
// a longer input, only the lines that end in it are judged, and fewer than 2 m tokens there
// agree.
InputFormat detected_format(std::string_view text, bool whole) {
  if (!whole) {
    const std::size_t last = text.rfind('\n');
    text = text.substr(0, last == std::string_view::npos ? 0 : last);
  }
  // A non-negative integer of 64 bits ("-0" is the number 0).
  const auto non_negative = [](std::string_view token) {
    const Decimal d = decimal_of(token);
    return d.decimal && d.fits && (!d.negative || d.magnitude == 0);
  };
  std::int64_t n = -1;
  std::uint64_t wanted = 0;               // 2 m
  std::vector<std::string_view> records;  // the tokens after the header, up to 2 m + 1
  for (const std::string_view line : lines_of(text)) {
    const std::vector<std::string_view> tokens = tokens_of(line);
    if (n < 0) {
      if (tokens.empty()) {
        continue;
      }
      if (tokens.size() != 2 || !non_negative(tokens[0]) || !non_negative(tokens[1])) {
        return InputFormat::edge_list;
      }
      n = decimal_of(tokens[0]).magnitude;
      wanted = 2 * static_cast<std::uint64_t>(decimal_of(tokens[1]).magnitude);
      continue;
    }
    const bool comment = !tokens.empty() && (tokens[0][0] == '#' || tokens[0][0] == '%');
    for (const std::string_view token : tokens) {
      if (records.size() < wanted && comment) {
        return InputFormat::edge_list;
      }
      records.push_back(token);
      if (records.size() > wanted) {
        break;
      }
    }
    if (records.size() > wanted) {
      break;
    }
  }
  if (n < 0) {
    return InputFormat::edge_list;
  }
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(records.size(), wanted); ++i) {
    if (!non_negative(records[i]) || decimal_of(records[i]).magnitude >= n) {
      return InputFormat::edge_list;
    }
  }
  if (records.size() > wanted) {  // after the m-th record: another number, or text
    return non_negative(records[wanted]) ? InputFormat::edge_list : InputFormat::numbered;
  }
  return records.size() == wanted || !whole ? InputFormat::numbered : InputFormat::edge_list;
}

// What reading an input must give.
struct Expected {
  bool refused = false;
  std::int64_t failing_line = 0;    // edge lists: the line the refusal names
  std::int64_t failing_record = 0;  // numbered files: the record it names, 0 for the header
  std::vector<std::string> names;   // edge lists, by vertex number
  std::vector<std::vector<graph_enum_t>> lists;
  std::int64_t num_edges = 0;
  readers::InputReport report;
};

// A record end of a numbered file: a vertex number, or -1 for a number that is no vertex
// (negative, n or more, beyond 32 bits, or longer than the longest number token); false for a
// token that is no decimal integer.
bool record_end(std::string_view token, std::int64_t n, std::int64_t& vertex) {
  const Decimal d = decimal_of(token);
  if (!d.decimal) {
    return false;
  }
  const bool in_range = d.fits && token.size() <= common::longest_number_token;
  vertex = in_range && (!d.negative || d.magnitude == 0) && d.magnitude < n ? d.magnitude : -1;
  return true;
}

// A header value of a numbered file of at most largest: false when it is missing, no decimal
// integer, negative or out of range.
bool header_value(const std::vector<std::string_view>& tokens, std::size_t i, std::int64_t largest,
                  std::int64_t& value) {
  if (i >= tokens.size() || tokens[i].size() > common::longest_number_token) {
    return false;
  }
  const Decimal d = decimal_of(tokens[i]);
  value = d.magnitude;
  return d.decimal && d.fits && (!d.negative || d.magnitude == 0) && d.magnitude <= largest;
}

// The numbered graph file: "n m", then m records "u v" of any white space; a record naming no
// vertex is skipped, every other enters each end into the other's list (a self-loop twice).
Expected read_numbered_slowly(std::string_view text) {
  Expected e;
  e.report.format = InputFormat::numbered;
  const std::vector<std::string_view> tokens = tokens_of(text);
  std::int64_t n = 0;
  std::int64_t m = 0;
  if (!header_value(tokens, 0, std::numeric_limits<graph_enum_t>::max(), n) ||
      !header_value(tokens, 1, std::numeric_limits<std::int64_t>::max(), m)) {
    e.refused = true;
    return e;
  }
  e.lists.resize(static_cast<std::size_t>(n));
  for (std::int64_t i = 1; i <= m; ++i) {
    const std::size_t at = static_cast<std::size_t>(2 * i);
    std::int64_t u = 0;
    std::int64_t v = 0;
    if (at + 1 >= tokens.size() || !record_end(tokens[at], n, u) ||
        !record_end(tokens[at + 1], n, v)) {
      e.refused = true;
      e.failing_record = i;
      return e;
    }
    if (u >= 0 && v >= 0) {
      e.lists[static_cast<std::size_t>(u)].push_back(static_cast<graph_enum_t>(v));
      e.lists[static_cast<std::size_t>(v)].push_back(static_cast<graph_enum_t>(u));
    }
  }
  e.num_edges = m;
  e.report.edge_lines = m;
  return e;
}

struct EdgeLine {
  std::string_view line;  // without its line feed and a carriage return before it
  std::string_view u;
  std::string_view v;
  bool weighted = false;
};

// The edge lines of an edge list under rule, the header and the comments into e's report;
// false, with e's failing line, for a line of the wrong shape. Under the automatic rule,
// candidate tells that the first edge line may still be a header.
bool edge_lines_of(std::string_view text, HeaderRule rule, Expected& e,
                   std::vector<EdgeLine>& edges, bool& candidate) {
  bool first = true;
  std::int64_t number = 0;
  for (std::string_view line : lines_of(text)) {
    ++number;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::vector<std::string_view> tokens = tokens_of(line);
    if (tokens.empty()) {
      continue;
    }
    if (tokens[0][0] == '#' || tokens[0][0] == '%') {
      ++e.report.comment_lines;
      continue;
    }
    if (first && rule == HeaderRule::present) {  // the first line is a header, whatever it holds
      first = false;
      e.report.header = std::string(line);
      continue;
    }
    if (tokens.size() < 2 || tokens.size() > 3) {
      e.failing_line = number;
      return false;
    }
    const bool weight_ok = tokens.size() == 2 || is_weight(tokens[2]);
    if (first) {
      first = false;
      if (rule == HeaderRule::automatic && !weight_ok) {
        e.report.header = std::string(line);
        continue;
      }
      // A number is never a column title: such a first line is no candidate.
      candidate = rule == HeaderRule::automatic && tokens[0] != tokens[1] &&
                  !is_weight(tokens[0]) && !is_weight(tokens[1]);
    }
    if (!weight_ok) {
      e.failing_line = number;
      return false;
    }
    edges.push_back({line, tokens[0], tokens[1], tokens.size() == 3});
  }
  return true;
}

// True when neither name of the first edge line appears on any other.
bool first_edge_is_isolated(const std::vector<EdgeLine>& edges) {
  for (std::size_t i = 1; i < edges.size(); ++i) {
    for (const std::string_view name : {edges[i].u, edges[i].v}) {
      if (name == edges[0].u || name == edges[0].v) {
        return false;
      }
    }
  }
  return true;
}

// The graph of the edge lines: names numbered in order of first appearance, each undirected
// edge kept at its first line, repeats in either orientation and self-loops counted and left
// out.
void build_slowly(const std::vector<EdgeLine>& edges, Expected& e) {
  std::map<std::string_view, graph_enum_t> number;
  std::set<std::pair<graph_enum_t, graph_enum_t>> seen;
  const auto vertex = [&](std::string_view name) {
    const auto [at, added] = number.emplace(name, static_cast<graph_enum_t>(e.names.size()));
    if (added) {
      e.names.emplace_back(name);
      e.lists.emplace_back();
    }
    return at->second;
  };
  for (const EdgeLine& edge : edges) {
    const graph_enum_t a = vertex(edge.u);
    const graph_enum_t b = vertex(edge.v);
    e.report.weights = e.report.weights || edge.weighted;
    if (a == b) {
      ++e.report.self_loops;
    } else if (!seen.insert({std::min(a, b), std::max(a, b)}).second) {
      ++e.report.repeated_edges;
    } else {
      e.lists[static_cast<std::size_t>(a)].push_back(b);
      e.lists[static_cast<std::size_t>(b)].push_back(a);
      ++e.num_edges;
    }
  }
  e.report.edge_lines = static_cast<std::int64_t>(edges.size());
}

// An edge list under rule: two names and an optional weight a line, '#' and '%' comment lines,
// an optional header line.
Expected read_edge_list_slowly(std::string_view text, HeaderRule rule) {
  Expected e;
  e.report.format = InputFormat::edge_list;
  std::vector<EdgeLine> edges;
  bool candidate = false;
  if (!edge_lines_of(text, rule, e, edges, candidate)) {
    e.refused = true;
    return e;
  }
  // An isolated first line is the header when its names look like column titles, else an edge
  // reported as a doubt.
  if (candidate && first_edge_is_isolated(edges)) {
    if (readers::looks_like_titles(edges.front().u, edges.front().v)) {
      e.report.header = std::string(edges.front().line);
      edges.erase(edges.begin());
    } else {
      e.report.header_doubt = std::string(edges.front().line);
    }
  }
  build_slowly(edges, e);
  return e;
}

// True when text, read as a numbered file, starts with a header naming more vertices or edges
// than are fuzzed.
bool header_too_large(std::string_view text) {
  const std::vector<std::string_view> tokens = tokens_of(text);
  for (std::size_t i = 0; i < 2 && i < tokens.size(); ++i) {
    const Decimal d = decimal_of(tokens[i]);
    if (d.decimal && d.fits && !d.negative && d.magnitude > largest_fuzzed_count) {
      return true;
    }
  }
  return false;
}

// ---- The input as the reader sees it ----

// read_input on the file, by its path or as standard input.
readers::InputGraph read(const FuzzFile& file, const Mode& mode) {
  return file.read_as(mode.standard_input, [&](const std::string& path) {
    return readers::read_input(path, mode.options);
  });
}

// ---- The comparison ----

void check_graph(const readers::InputGraph& input, const Expected& e) {
  const graph::Graph& G = *input.G;
  check(G.num_vertices == static_cast<graph_enum_t>(e.lists.size()), "the vertex count");
  check(G.num_edges == e.num_edges, "the edge count");
  graph::graph_size_t max_degree = 0;
  const graph::Edge* next_list = G.edge_array;
  for (graph_enum_t u = 0; u < G.num_vertices; ++u) {
    const graph::Vertex& vertex = G.vertex[u];
    const std::vector<graph_enum_t>& list = e.lists[static_cast<std::size_t>(u)];
    check(G.active[u] == 1, "every vertex is present");
    check(vertex.degree == static_cast<graph::graph_size_t>(list.size()), "a degree");
    check(vertex.degree == 0 || vertex.edge_list == next_list, "lists are consecutive slices");
    next_list += vertex.degree;
    max_degree = std::max(max_degree, vertex.degree);
    for (std::size_t i = 0; i < list.size(); ++i) {
      check(vertex.edge_list[i].vertex == list[i], "a list, in order");
      check(graph::connected(G, u, list[i]) == 1, "neighbours are connected");
    }
  }
  check(G.max_degree == max_degree, "max_degree");
}

void check_report(const readers::InputReport& got, const readers::InputReport& expected) {
  check(got.format == expected.format, "the format read");
  check(got.compressed == expected.compressed, "compressed");
  check(got.edge_lines == expected.edge_lines, "edge_lines");
  check(got.comment_lines == expected.comment_lines, "comment_lines");
  check(got.header == expected.header, "the header line");
  check(got.header_doubt == expected.header_doubt, "the first line in doubt");
  check(got.weights == expected.weights, "weights");
  check(got.self_loops == expected.self_loops, "self_loops");
  check(got.repeated_edges == expected.repeated_edges, "repeated_edges");
}

void check_input(const readers::InputGraph& input, const Expected& e, const std::string& source) {
  check(input.source == source, "the source");
  check_report(input.report, e.report);
  check(input.named == (e.report.format == InputFormat::edge_list), "named");
  check(input.names.size() == static_cast<graph_enum_t>(e.names.size()), "the name count");
  for (graph_enum_t v = 0; v < input.names.size(); ++v) {
    check(input.names.name(v) == e.names[static_cast<std::size_t>(v)], "names in order");
    check(input.names.find(e.names[static_cast<std::size_t>(v)]) == v, "find of a name");
  }
  check_graph(input, e);
}

// A refusal: one complete message of status 1 that names the source and the line or record
// the plain reading refuses.
void check_refusal(const common::Failure& failure, const Expected& e, const std::string& source) {
  const std::string& message = failure.message();
  check(failure.status() == 1, "a refused file ends with status 1");
  check(!message.empty() && message.back() == '\n', "a refusal is one complete message");
  if (e.report.format == InputFormat::edge_list) {
    const std::string start =
        "Line " + std::to_string(e.failing_line) + " of edge list \"" + source + "\"";
    check(message.starts_with(start), "the refusal names the line");
    return;
  }
  check(message.starts_with("Graph file \"" + source + "\""), "the refusal names the file");
  const std::string record = " edge " + std::to_string(e.failing_record) + " ";
  check(e.failing_record == 0 || message.find(record) != std::string::npos,
        "the refusal names the record");
}

// Reads the file as mode says and checks what comes out against e; when the bytes are not read
// as text (plain bytes that look like gzip data), only that a refusal is a proper one. Returns
// the refusal's message, "" when the file was read.
std::string check_reading(const FuzzFile& file, const Mode& mode, const Expected& e, bool as_text) {
  const std::string source = mode.standard_input ? "standard input" : file.path;
  try {
    const readers::InputGraph input = read(file, mode);
    check(!as_text || !e.refused, "a file the plain reading refuses is read");
    if (as_text) {
      check_input(input, e, source);
    }
    return "";
  } catch (const common::Failure& failure) {
    check(!as_text || e.refused, "a file the plain reading accepts is refused");
    if (as_text) {
      check_refusal(failure, e, source);
    } else {
      check(failure.status() == 1, "a refused file ends with status 1");
    }
    return failure.message();
  }
}

// An edge list read by its path on a few threads in chunks of a few bytes (both taken from the
// input's length): the same graph and report as the one-thread reading, or the same refusal to
// the byte.
void check_chunked(const FuzzFile& file, const Mode& mode, const Expected& e, std::size_t length,
                   const std::string& one_thread_refusal) {
  readers::ReadOptions options = mode.options;
  options.format = InputFormat::edge_list;
  options.threads = 2 + static_cast<int>(length % 3);
  options.chunk_bytes = 1 + length % 11;
  options.parallel_bytes = 0;
  try {
    const readers::InputGraph input = readers::read_input(file.path, options);
    check(one_thread_refusal.empty(), "the chunked reader reads a file the one-thread one refuses");
    check_input(input, e, file.path);
  } catch (const common::Failure& failure) {
    check(failure.message() == one_thread_refusal, "the chunked reader refuses otherwise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  static const FuzzFile file("input_graph_fuzz.");
  const Mode mode(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  InputFormat format = mode.options.format;
  if (format == InputFormat::automatic) {
    format = detected_format(text, true);
    if (format == InputFormat::edge_list && readers::detect_sif(text, true)) {
      return 0;  // read as SIF, which the chunked reader's tests compare
    }
  }
  for (const bool whole : {true, false}) {
    check(readers::detect_format(text, whole) == detected_format(text, whole), "detect_format");
  }
  if (format == InputFormat::numbered && header_too_large(text)) {
    return 0;
  }
  // Plain bytes that start as gzip data are read as gzip data: only the failure is checked.
  const bool as_text = mode.compressed || !text.starts_with("\x1f\x8b");
  Expected e = format == InputFormat::numbered ? read_numbered_slowly(text)
                                               : read_edge_list_slowly(text, mode.options.header);
  e.report.compressed = mode.compressed;
  std::ofstream(file.path, std::ios::binary | std::ios::trunc)
      << (mode.compressed ? gzip(text, mode.two_members) : std::string(text));
  const std::string refusal = check_reading(file, mode, e, as_text);
  if (format == InputFormat::edge_list && as_text && !mode.compressed && !mode.standard_input) {
    check_chunked(file, mode, e, text.size(), refusal);
  }
  return 0;
}
