// libFuzzer target for the query readers: read_query_file and resolve_query. The first byte of an
// input chooses the graph (named or numbered) and how the query file is read (plain or gzip
// data, by path or on standard input); up to the first NUL byte the rest is the graph (named: its
// tokens paired into edges; numbered: as many vertices as it has bytes), after it the query file.
// The queries read, and the refusals with their whole message, must be what a plain reading of
// the same bytes by the documented rules gives; every line of the query file and every name of
// the graph is resolved as a --query too. A mismatch aborts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/failure.hpp"
#include "graph-store/graph.hpp"
#include "readers/fuzz_input.hpp"
#include "readers/input_graph.hpp"

namespace {

using graph::graph_enum_t;
using readers_fuzz::FuzzFile;
using readers_fuzz::gzip;
using readers_fuzz::lines_of;
using readers_fuzz::tokens_of;

// The graph's source as messages name it, with bytes that must not reach a terminal as they are.
constexpr std::string_view graph_source = "graph\x1b[2J\t.txt";

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "query_file_fuzz: %s\n", what);
    std::abort();
  }
}

// How the first byte says the input is read: bit 0 a named graph, bit 1 the query file as gzip
// data, bit 2 on standard input, bit 3 the gzip data in two members.
struct Mode {
  bool named = false;
  bool compressed = false;
  bool standard_input = false;
  bool two_members = false;

  explicit Mode(std::uint8_t byte)
      : named((byte & 1) != 0),
        compressed((byte & 2) != 0),
        standard_input((byte & 4) != 0),
        two_members((byte & 8) != 0) {}
};

// ---- The plain reading, by the rules of input_graph.hpp, input_source.hpp and the README ----

// A decimal integer as written: one optional sign, then at least one digit; the value when it
// fits in 64 bits.
std::optional<std::int64_t> integer_of(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  bool fits = true;
  for (const char c : token) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    fits = fits && magnitude <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10;
    magnitude = fits ? magnitude * 10 + digit : 0;
  }
  const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!fits || magnitude > largest + (negative ? 1 : 0)) {
    return std::nullopt;  // also a decimal, but no 64-bit value: never a vertex or a count
  }
  if (negative) {
    return magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
  }
  return static_cast<std::int64_t>(magnitude);
}

// The code point of the valid UTF-8 sequence of length bytes at the start of text (no overlong
// form, no surrogate, at most U+10FFFF), or -1.
std::int64_t code_point(std::string_view text, std::size_t length) {
  if (text.size() < length) {
    return -1;
  }
  const auto lead = static_cast<unsigned char>(text[0]);
  const unsigned lead_bits[] = {0, 0, 0x1f, 0x0f, 0x07};
  std::int64_t code = lead & lead_bits[length];
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80 || byte > 0xbf) {
      return -1;
    }
    code = code * 64 + (byte & 0x3f);
  }
  const std::int64_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
    return -1;
  }
  return code;
}

// A name as a message shows it whole: bytes below 0x20 and 0x7f, the C1 controls (both bytes)
// and every byte that is no part of valid UTF-8 as \xNN.
std::string escaped_slowly(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  const auto escape = [&](unsigned char byte) {
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 15];
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : 2;
    // Bytes 0x80 to 0xc1 and 0xf5 to 0xff start no sequence.
    const bool lead = byte < 0x80 || (byte >= 0xc2 && byte <= 0xf4);
    const std::int64_t code = length == 1 ? byte : lead ? code_point(text.substr(i), length) : -1;
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) {
      for (std::size_t k = 0; k < (code < 0 ? 1 : length); ++k) {
        escape(static_cast<unsigned char>(text[i + k]));
      }
      i += code < 0 ? 1 : length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

// A token as a message shows it: its first 40 bytes escaped, "..." when it is longer.
std::string shown_slowly(std::string_view token) {
  return escaped_slowly(token.substr(0, 40)) + (token.size() > 40 ? "..." : "");
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edit distance in tenths over the whole table: an insertion, deletion or change costs 10, a
// change of letter case only 1.
int distance_slowly(std::string_view a, std::string_view b) {
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) {
    for (std::size_t j = 0; j <= b.size(); ++j) {
      if (i == 0 || j == 0) {
        d[i][j] = 10 * static_cast<int>(i + j);
        continue;
      }
      int change = 10;
      if (a[i - 1] == b[j - 1]) {
        change = 0;
      } else if (lower(a[i - 1]) == lower(b[j - 1])) {
        change = 1;
      }
      d[i][j] = std::min({d[i - 1][j] + 10, d[i][j - 1] + 10, d[i - 1][j - 1] + change});
    }
  }
  return d[a.size()][b.size()];
}

// The graph the fuzzer builds, as the plain reading knows it.
struct PlainGraph {
  bool named = false;
  std::vector<std::string_view> names;  // named: by vertex number
  std::map<std::string_view, graph_enum_t> number;
  graph_enum_t vertices = 0;
};

// Up to five names within a third of the query's bytes (at least one byte) of it, nearest
// first, ties in number order.
std::vector<std::string_view> closest_slowly(const PlainGraph& g, std::string_view query) {
  const int limit = std::max(10, static_cast<int>(query.size()) * 10 / 3);
  std::vector<std::pair<int, std::size_t>> near;
  for (std::size_t v = 0; v < g.names.size(); ++v) {
    const int distance = distance_slowly(query, g.names[v]);
    if (distance <= limit) {
      near.emplace_back(distance, v);
    }
  }
  std::sort(near.begin(), near.end());
  std::vector<std::string_view> result;
  for (std::size_t i = 0; i < near.size() && i < 5; ++i) {
    result.push_back(g.names[near[i].second]);
  }
  return result;
}

// What resolving one query must give: its vertex, or the whole refusal.
struct Resolved {
  std::optional<graph_enum_t> vertex;
  std::string refusal;
};

Resolved resolve_slowly(const PlainGraph& g, std::string_view query, const std::string& where) {
  const std::string start = "Query \"" + shown_slowly(query) + "\" (" + where + ") is not a vertex";
  const std::string source = escaped_slowly(graph_source);
  if (g.named) {
    if (const auto at = g.number.find(query); at != g.number.end()) {
      return {at->second, {}};
    }
    std::string refusal = start + " name of graph \"" + source + "\"";
    const std::vector<std::string_view> near = closest_slowly(g, query);
    for (std::size_t i = 0; i < near.size(); ++i) {
      refusal += i == 0 ? "; the closest names are \"" : ", \"";
      refusal += shown_slowly(near[i]) + "\"";
    }
    return {std::nullopt, refusal + "\n"};
  }
  const std::optional<std::int64_t> v = integer_of(query);
  if (v && *v >= 0 && *v < g.vertices) {
    return {static_cast<graph_enum_t>(*v), {}};
  }
  return {std::nullopt, start + " of graph \"" + source + "\": it has " +
                            std::to_string(g.vertices) + " vertices, numbered from 0\n"};
}

// What reading the query file must give: the queries, or the refusal of the first entry that
// names no vertex.
struct ExpectedQueries {
  std::vector<graph_enum_t> queries;
  std::string refusal;
};

// One query per line, '#' to the end of the line a comment, blank lines skipped; or, when the
// first entry is a number equal to the count of the entries after it, that count and then the
// queries, any number to a line. The first line of the one-a-line form that holds more than one
// entry, or the first entry that names no vertex, is refused.
ExpectedQueries read_queries_slowly(const PlainGraph& g, std::string_view text,
                                    const std::string& name) {
  struct Entry {
    std::string_view text;
    std::int64_t line;
    std::size_t on_line;
  };
  std::vector<Entry> entries;
  std::int64_t number = 0;
  for (std::string_view line : lines_of(text)) {
    ++number;
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> tokens = tokens_of(line);
    for (const std::string_view token : tokens) {
      entries.push_back({token, number, tokens.size()});
    }
  }
  bool count_first = false;
  if (!entries.empty()) {
    const std::optional<std::int64_t> count = integer_of(entries[0].text);
    count_first = count && *count == static_cast<std::int64_t>(entries.size()) - 1;
  }
  ExpectedQueries e;
  for (std::size_t i = count_first ? 1 : 0; i < entries.size(); ++i) {
    if (!count_first && entries[i].on_line > 1) {
      e.refusal = "Line " + std::to_string(entries[i].line) + " of query file \"" +
                  escaped_slowly(name) + "\" holds " + std::to_string(entries[i].on_line) +
                  " entries: a query file lists one query vertex a line, or first the count of "
                  "the entries after it\n";
      return e;
    }
    const std::string where =
        "line " + std::to_string(entries[i].line) + " of \"" + escaped_slowly(name) + "\"";
    Resolved r = resolve_slowly(g, entries[i].text, where);
    if (!r.vertex) {
      e.refusal = std::move(r.refusal);
      return e;
    }
    e.queries.push_back(*r.vertex);
  }
  return e;
}

// ---- The graph and the query file as the readers see them ----

// The graph of the graph part, and the same graph as the plain reading knows it.
readers::InputGraph build(const Mode& mode, std::string_view part, PlainGraph& g) {
  g.named = mode.named;
  if (!mode.named) {
    g.vertices = static_cast<graph_enum_t>(part.size());
    readers::InputGraph input;
    input.G = graph::build_graph(g.vertices, {}, 10000000, 10000000);
    input.source = graph_source;
    return input;
  }
  readers::EdgeListBuilder builder{std::string(graph_source)};
  const std::vector<std::string_view> tokens = tokens_of(part);
  for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
    builder.add_edge(tokens[i], tokens[i + 1]);
    for (const std::string_view name : {tokens[i], tokens[i + 1]}) {
      if (g.number.emplace(name, static_cast<graph_enum_t>(g.names.size())).second) {
        g.names.push_back(name);
      }
    }
  }
  g.vertices = static_cast<graph_enum_t>(g.names.size());
  return builder.finish(10000000, 10000000);
}

// read_query_file on the file, by its path or as standard input.
std::vector<graph_enum_t> read(const FuzzFile& file, const Mode& mode,
                               const readers::InputGraph& input) {
  return file.read_as(mode.standard_input, [&](const std::string& path) {
    return readers::read_query_file(input, path);
  });
}

// ---- The comparison ----

// A refusal: status 1, one line, and no byte that a terminal would take for a control.
void check_proper(const common::Failure& failure) {
  const std::string& message = failure.message();
  check(failure.status() == 1, "a refusal ends with status 1");
  check(!message.empty() && message.back() == '\n', "a refusal is one complete message");
  for (std::size_t i = 0; i + 1 < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    check(byte >= 0x20 && byte != 0x7f, "a refusal holds a control byte");
  }
}

void check_resolve(const readers::InputGraph& input, const PlainGraph& g, std::string_view query) {
  const Resolved r = resolve_slowly(g, query, "--query");
  try {
    const graph_enum_t v = readers::resolve_query(input, query, "--query");
    check(r.vertex.has_value(), "resolve_query accepts a query that names no vertex");
    check(v == *r.vertex, "resolve_query gives the wrong vertex");
  } catch (const common::Failure& failure) {
    check(!r.vertex.has_value(), "resolve_query refuses a vertex");
    check_proper(failure);
    check(failure.message() == r.refusal, "resolve_query's refusal");
  }
}

// Reads the query file as mode says and checks what comes out against e; when the bytes are
// not read as text (plain bytes that look like gzip data), only that a refusal is a proper one.
void check_reading(const FuzzFile& file, const Mode& mode, const readers::InputGraph& input,
                   const ExpectedQueries& e, bool as_text) {
  try {
    const std::vector<graph_enum_t> queries = read(file, mode, input);
    check(!as_text || e.refusal.empty(), "a query file the plain reading refuses is read");
    check(!as_text || queries == e.queries, "the queries read");
    for (const graph_enum_t v : queries) {
      check(v >= 0 && v < input.G->num_vertices, "a query is a vertex");
    }
  } catch (const common::Failure& failure) {
    check_proper(failure);
    check(!as_text || !e.refusal.empty(), "a query file the plain reading accepts is refused");
    check(!as_text || failure.message() == e.refusal, "the refusal of a query file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  // Its name holds a control byte, which messages must show escaped.
  static const FuzzFile file("query_file_fuzz.\x07.");
  const Mode mode(data[0]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view part = rest.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

  PlainGraph g;
  const readers::InputGraph input = build(mode, part, g);
  for (const std::string_view name : g.names) {
    check_resolve(input, g, name);
  }
  for (const std::string_view line : lines_of(text)) {
    check_resolve(input, g, line);
  }

  // Plain bytes that start as gzip data are read as gzip data: only the failure is checked.
  const bool as_text = mode.compressed || !text.starts_with("\x1f\x8b");
  const ExpectedQueries e =
      read_queries_slowly(g, text, mode.standard_input ? "standard input" : file.path);
  std::ofstream(file.path, std::ios::binary | std::ios::trunc)
      << (mode.compressed ? gzip(text, mode.two_members) : std::string(text));
  check_reading(file, mode, input, e, as_text);
  return 0;
}
