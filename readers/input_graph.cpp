// Reading the graph inputs: format detection, the edge-list reader and its builder, the
// numbered graph file from a compressed file or standard input, and the queries by name.
#include "readers/input_graph.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "common/usable_cores.hpp"
#include "readers/chunked_edge_list.hpp"
#include "readers/edge_lines.hpp"
#include "readers/input_source.hpp"

namespace readers {

const char* format_name(InputFormat format) noexcept {
  switch (format) {
    case InputFormat::numbered:
      return "numbered graph file";
    case InputFormat::edge_list:
      return "edge list";
    case InputFormat::sif:
      return "SIF file";
    case InputFormat::automatic:
      // Never the format of what was read: the reader reports the format it detected.
      return "graph file of a format to be detected";
  }
  return "graph file";  // not an InputFormat
}

namespace {

// True when token is wholly a decimal integer (one optional sign, digits).
bool is_integer(std::string_view token, std::int64_t& value) {
  token = without_plus(token);
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  return error == std::errc{} && end == token.data() + token.size() && !token.empty();
}

}  // namespace

EdgeListBuilder::EdgeListBuilder(std::string source) : source_(std::move(source)) {
  report_.format = InputFormat::edge_list;
}

void EdgeListBuilder::add_edge(std::string_view u, std::string_view v) {
  const graph_enum_t a = names_.intern(u);
  const graph_enum_t b = names_.intern(v);
  add_interned(a, b);
}

void EdgeListBuilder::add_edges(std::span<const std::string_view> ends) {
  const std::size_t count = ends.size() / 2;
  if (non_loop_lines_ + static_cast<std::int64_t>(count) >=
      std::numeric_limits<graph_enum_t>::max()) {
    for (std::size_t i = 0; i < count; ++i) {
      add_edge(ends[2 * i], ends[2 * i + 1]);  // fails at the edge one too many, as add_edge does
    }
    return;
  }
  ids_.resize(2 * count);
  names_.intern_all(ends.first(2 * count), ids_);
  for (std::size_t i = 0; i < count; ++i) {
    add_interned(ids_[2 * i], ids_[2 * i + 1]);
  }
}

void EdgeListBuilder::reserve(std::size_t count) { edges_.reserve(2 * count); }

void EdgeListBuilder::add_interned(graph_enum_t a, graph_enum_t b) {
  for (const graph_enum_t end : {a, b}) {
    if (end < 2) {
      ++first_appearances_[end];
    }
  }
  if (a == b) {
    ++report_.self_loops;
    if (edges_.empty()) {
      header_candidate_.clear();  // a first line "x x" is read as a self-loop
    }
    return;
  }
  if (non_loop_lines_ >= std::numeric_limits<graph_enum_t>::max()) {
    refuse_too_many_edges(source_);
  }
  ++non_loop_lines_;
  edges_.push_back(a);
  edges_.push_back(b);
}

// The first edge joins vertices 0 and 1, which appear nowhere else: drop both and renumber the
// others down by two, keeping their order.
void EdgeListBuilder::drop_first_edge() {
  edges_.erase(edges_.begin(), edges_.begin() + 2);
  for (graph_enum_t& end : edges_) {
    end -= 2;
  }
  NameTable renumbered;
  for (graph_enum_t v = 2; v < names_.size(); ++v) {
    renumbered.intern(names_.name(v));
  }
  names_ = std::move(renumbered);
}

InputGraph EdgeListBuilder::finish(std::int64_t matrix_cutoff, std::int64_t hash_cutoff) {
  // The first edge is never a repeat, so the header is judged before the repeats are left out.
  const bool isolated = !header_candidate_.empty() && edges_.size() >= 2 && edges_[0] == 0 &&
                        edges_[1] == 1 && first_appearances_[0] == 1 && first_appearances_[1] == 1;
  if (isolated && candidate_titles_) {
    drop_first_edge();
    report_.header = std::move(header_candidate_);
    --report_.edge_lines;
  } else if (isolated) {
    report_.header_doubt = std::move(header_candidate_);
  }
  InputGraph input;
  // A repeat, in either orientation, of an earlier line's edge is counted and left out. The name
  // table's index, its largest part, is built again once the edges are released, so that the two
  // are never held together.
  names_.drop_index();
  graph::DistinctGraph graph =
      graph::build_distinct_graph(names_.size(), edges_, matrix_cutoff, hash_cutoff);
  report_.repeated_edges += graph.repeats;
  input.G = std::move(graph.G);
  names_.index_names(1);
  input.names = std::move(names_);
  input.named = true;
  input.source = source_;
  input.report = std::move(report_);
  return input;
}

InputFormat detect_format(std::string_view head, bool whole, std::string* disagreement) {
  if (!whole) {
    // Only whole lines are judged: the last one may be cut.
    const std::size_t last = head.rfind('\n');
    head = head.substr(0, last == std::string_view::npos ? 0 : last);
  }
  std::vector<std::string_view> tokens;
  std::int64_t n = -1;
  std::int64_t m = 0;
  std::string_view header;
  std::int64_t after_header = 0;  // numbers of the records read, each below n
  // The records are complete once 2 m numbers follow the header (2 m may be beyond 64 bits).
  const auto complete = [&] { return after_header % 2 == 0 && after_header / 2 == m; };
  bool more_records = false;  // another number follows the m-th record
  while (!head.empty() && !more_records) {
    const std::size_t end = head.find('\n');
    const std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    if (n >= 0 && complete()) {
      if (classify(line) == LineKind::comment) {
        break;  // text after the m-th record, which is not read
      }
    } else if (classify(line) == LineKind::comment) {
      return InputFormat::edge_list;
    }
    split_tokens(line, tokens);
    if (n < 0) {
      if (tokens.empty()) {
        continue;
      }
      if (tokens.size() != 2 || !is_integer(tokens[0], n) || n < 0 || !is_integer(tokens[1], m) ||
          m < 0) {
        return InputFormat::edge_list;
      }
      header = line;
      continue;
    }
    for (const std::string_view token : tokens) {
      std::int64_t value = 0;
      const bool vertex = is_integer(token, value) && value >= 0 && value < n;
      if (complete()) {
        // Another number: more records than the header says; anything else is text.
        more_records = is_integer(token, value) && value >= 0;
        head = {};
        break;
      }
      if (!vertex) {
        return InputFormat::edge_list;
      }
      ++after_header;
    }
  }
  if (n < 0) {
    return InputFormat::edge_list;
  }
  if (!more_records && (complete() || !whole)) {
    return InputFormat::numbered;
  }
  // The first line reads as the header of a numbered graph file, but its edge count is not the
  // number of records that follow it: the file is an edge list whose first edge is that line.
  if (disagreement != nullptr) {
    *disagreement = "read as an edge list: as a numbered graph file its header \"" +
                    escaped(header) + "\" would announce " + std::to_string(m) +
                    (m == 1 ? " record" : " records") + ", but " +
                    (more_records ? std::string("more numbers follow")
                                  : "only " + std::to_string(after_header / 2) +
                                        (after_header / 2 == 1 ? " follows" : " follow"));
  }
  return InputFormat::edge_list;
}

bool detect_sif(std::string_view head, bool whole) {
  if (!whole) {
    const std::size_t last = head.rfind('\n');
    head = head.substr(0, last == std::string_view::npos ? 0 : last);
  }
  constexpr std::size_t most_relations = 16;
  std::vector<std::string_view> relations;
  std::vector<std::string_view> nodes;  // first and third columns
  std::int64_t long_lines = 0;          // of three columns or more
  bool not_edges = false;
  bool wide = false;        // a line of four columns or more: several targets
  bool text_third = false;  // a third column that is no number: a name
  bool first = true;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    const std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    if (classify(line) != LineKind::data) {
      continue;
    }
    const EdgeLine edge(line);
    if (edge.columns == 2) {
      return false;
    }
    not_edges = not_edges || edge.columns != 3 || (!first && !edge.weight_ok);
    wide = wide || edge.columns > 3;
    text_third = text_third || (edge.columns >= 3 && !is_number(edge.tokens[2]));
    first = false;
    nodes.push_back(edge.tokens[0]);
    if (edge.columns == 1) {
      continue;
    }
    nodes.push_back(edge.tokens[2]);
    if (is_number(edge.tokens[1])) {
      return false;
    }
    ++long_lines;
    if (std::find(relations.begin(), relations.end(), edge.tokens[1]) == relations.end()) {
      if (relations.size() == most_relations) {
        return false;
      }
      relations.push_back(edge.tokens[1]);
    }
  }
  const auto words = static_cast<std::int64_t>(relations.size());
  const bool few = words > 0 && (words == 1 || words < long_lines || wide);
  // A relation is no node: a middle column whose words are also names is a table's.
  const bool apart = std::none_of(nodes.begin(), nodes.end(), [&](std::string_view node) {
    return std::find(relations.begin(), relations.end(), node) != relations.end();
  });
  return not_edges && text_third && few && apart;
}

void check_columns(const std::vector<std::string>& columns) {
  std::string list;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    list.append(i == 0 ? "" : ",").append(columns[i]);
  }
  const auto refuse = [&](const char* why) {
    common::fail(1, "--columns must be %s, not \"%s\"\n", why, shown(list).c_str());
  };
  if (columns.size() < 2 || columns.size() > 3) {
    refuse("two or three columns, A,B or A,B,W (the names' and the weight's)");
  }
  constexpr std::int64_t most_columns = 1000000;
  for (const std::string& entry : columns) {
    std::int64_t number = 0;
    if (entry.empty() || (is_integer(entry, number) && (number < 1 || number > most_columns))) {
      refuse("column numbers from 1 to 1000000 or titles of the header line");
    }
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    for (std::size_t j = i + 1; j < columns.size(); ++j) {
      if (columns[i] == columns[j]) {
        refuse("two or three different columns");
      }
    }
  }
}

std::vector<std::string> parse_columns(std::string_view text) {
  std::vector<std::string> columns;
  for (;;) {
    const std::size_t comma = text.find(',');
    columns.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) {
      break;
    }
    text.remove_prefix(comma + 1);
  }
  check_columns(columns);
  return columns;
}

namespace {

// The edges of an edge list read but not yet given to the builder, their names viewing the
// input's buffer: they go to the builder in runs, so that the name table fetches ahead, and
// always before the input reads more and before any failure is raised, so that the builder
// sees every edge, and fails, exactly as it would edge by edge.
class PendingEdges {
 public:
  explicit PendingEdges(EdgeListBuilder& builder) : builder_(builder) {
    ends_.reserve(2 * run_length);
  }
  void add(std::string_view u, std::string_view v) {
    ends_.push_back(u);
    ends_.push_back(v);
    if (ends_.size() == 2 * run_length) {
      flush();
    }
  }
  void flush() {
    builder_.add_edges(ends_);
    ends_.clear();
  }
  // The next line of in (see InputSource::next_line), the pending edges given to the builder
  // first whenever the input reads more or fails.
  bool next_line(InputSource& in, std::string_view& line) {
    try {
      if (in.next_buffered_line(line)) {
        return true;
      }
      flush();
      return in.next_line(line);
    } catch (const common::Failure&) {
      flush();
      throw;
    }
  }

 private:
  static constexpr std::size_t run_length = 256;
  EdgeListBuilder& builder_;
  std::vector<std::string_view> ends_;
};

// Makes room in builder for the edges of a plain file, guessed from the lines of its first
// block: one edge a line, and a little more, so that the edge store is not copied as it grows.
void reserve_edges(InputSource& in, EdgeListBuilder& builder) {
  if (!in.kind().regular_file || in.kind().compressed || in.kind().size == 0) {
    return;
  }
  const std::string_view head = in.peek();
  const auto lines = static_cast<double>(std::count(head.begin(), head.end(), '\n'));
  if (head.empty() || lines == 0) {
    return;
  }
  const double guess =
      static_cast<double>(in.kind().size) * lines / static_cast<double>(head.size());
  builder.reserve(static_cast<std::size_t>(
      std::min(guess * 1.02 + 1024.0, static_cast<double>(max_edge_lines))));
}

// Reads the lines of an edge list (or SIF file, by format) into the builder. Under
// HeaderRule::present the first line that is no comment is the header whatever it holds; under
// the automatic rule see first_line_use and EdgeListBuilder::detect_header.
InputGraph read_edge_list(InputSource& in, const ReadOptions& options, InputFormat format) {
  EdgeListBuilder builder(in.name());
  InputReport& report = builder.report();
  report.compressed = in.kind().compressed;
  report.format = format;
  reserve_edges(in, builder);
  PendingEdges pending(builder);
  LineRules rules = line_rules(options, format);
  std::string_view line;
  bool first = true;
  bool first_weighted = false;  // the first edge line, which finish() may still take for a header
  std::int64_t lone = 0;        // lone SIF nodes, given to the builder as self-loops
  while (pending.next_line(in, line)) {
    const LineKind kind = classify(line);
    report.comment_lines += kind == LineKind::comment ? 1 : 0;
    if (kind != LineKind::data) {
      continue;
    }
    const EdgeLine edge(line, rules);
    const bool first_line = std::exchange(first, false);
    const FirstLineUse use = first_line ? first_line_use(edge, options.header) : FirstLineUse::edge;
    if (use == FirstLineUse::header) {
      report.header = std::string(line);
      rules = with_header_columns(options, rules, line, in.name());
      continue;
    }
    if (use == FirstLineUse::refused || !edge.shaped() || !edge.weight_ok) {
      pending.flush();
      refuse_edge_line(in.name(), in.line_number(), edge);
    }
    if (use == FirstLineUse::candidate) {
      builder.detect_header(std::string(line), looks_like_titles(edge.tokens[0], edge.tokens[1]));
    }
    if (edge.weighted) {
      (first_line ? first_weighted : report.weights) = true;
    }
    lone += edge.lone() ? 1 : 0;
    edge.for_each_edge([&](std::string_view u, std::string_view v) {
      ++report.edge_lines;
      pending.add(u, v);
    });
  }
  pending.flush();
  InputGraph input = builder.finish(options.matrix_cutoff, options.hash_cutoff);
  input.report.weights = input.report.weights || (first_weighted && input.report.header.empty());
  input.report.self_loops -= lone;
  input.report.edge_lines -= lone;
  return input;
}

// Reads the tokens of a numbered graph file from a source that the graph store cannot open
// by its path (compressed data, standard input).
class NumberedTokens {
 public:
  explicit NumberedTokens(InputSource& in) : in_(in) {}
  // The next token, false at the end of the input.
  bool next(std::string_view& token) {
    while (next_ == tokens_.size()) {
      std::string_view line;
      if (!in_.next_line(line)) {
        return false;
      }
      split_tokens(line, tokens_);
      next_ = 0;
    }
    token = tokens_[next_++];
    return true;
  }

 private:
  InputSource& in_;
  std::vector<std::string_view> tokens_;
  std::size_t next_ = 0;
};

// A number of a numbered graph file read as graph::read_graph reads it (common::scan_number):
// one optional sign and digits, the whole token; a decimal too large for T, or longer than
// common::longest_number_token, is out of range, anything else invalid.
template <class T>
common::ScanStatus scan_token(std::string_view token, T& value) {
  if (token.size() > common::longest_number_token) {
    return common::is_decimal(token) ? common::ScanStatus::out_of_range
                                     : common::ScanStatus::invalid;
  }
  const std::string_view digits = without_plus(token);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    return common::is_decimal(token) ? common::ScanStatus::out_of_range
                                     : common::ScanStatus::invalid;
  }
  if (error != std::errc{} || end != digits.data() + digits.size()) {
    return common::ScanStatus::invalid;
  }
  return common::ScanStatus::ok;
}

// A header value, refused with graph::read_graph's messages.
template <class T>
T read_numbered_header_value(NumberedTokens& tokens, const InputSource& in, const char* what) {
  const std::string name = escaped(in.name());
  std::string_view token;
  T value = 0;
  if (!tokens.next(token)) {
    common::fail(1, "Graph file \"%s\" ends before the %s of its header\n", name.c_str(), what);
  }
  switch (scan_token(token, value)) {
    case common::ScanStatus::ok:
      break;
    case common::ScanStatus::invalid:
    case common::ScanStatus::end:
      common::fail(1, "Graph file \"%s\" has a header %s that is not a number: \"%s\"\n",
                   name.c_str(), what, shown(token).c_str());
    case common::ScanStatus::out_of_range:
      common::fail(1, "Graph file \"%s\" has a header %s out of range: %s\n", name.c_str(), what,
                   shown(token).c_str());
  }
  if (value < 0) {
    common::fail(1, "Graph file \"%s\" has a negative header %s: %lld\n", name.c_str(), what,
                 static_cast<long long>(value));
  }
  return value;
}

// One end of record i of m: true with its vertex number, false (reported) for a number that is
// no vertex, also one beyond 32 bits; a record that ends early or holds no number is refused.
bool read_numbered_end(NumberedTokens& tokens, const InputSource& in, std::int64_t i,
                       std::int64_t m, graph_enum_t& end, std::string& bad) {
  std::string_view token;
  if (!tokens.next(token)) {
    common::fail(1, "Graph file \"%s\" ends in edge %lld of %lld\n", escaped(in.name()).c_str(),
                 static_cast<long long>(i), static_cast<long long>(m));
  }
  switch (scan_token(token, end)) {
    case common::ScanStatus::ok:
      return true;
    case common::ScanStatus::out_of_range:
      bad = shown(token);
      return false;
    case common::ScanStatus::invalid:
    case common::ScanStatus::end:
      break;
  }
  common::fail(1, "Graph file \"%s\" has edge %lld holding \"%s\", which is not a number\n",
               escaped(in.name()).c_str(), static_cast<long long>(i), shown(token).c_str());
}

// The records of a numbered file, as graph::read_graph reads them: a record naming a number that
// is no vertex is reported to warnings (the first such number, u before v) and skipped.
std::vector<graph_enum_t> read_numbered_records(NumberedTokens& tokens, const InputSource& in,
                                                graph_enum_t n, std::int64_t m,
                                                const common::WarningSink& warnings) {
  std::vector<graph_enum_t> edges;
  for (std::int64_t i = 1; i <= m; ++i) {
    graph_enum_t ends[2] = {0, 0};
    std::string bad[2];
    const bool fit[2] = {read_numbered_end(tokens, in, i, m, ends[0], bad[0]),
                         read_numbered_end(tokens, in, i, m, ends[1], bad[1])};
    const int first_bad = !fit[0] || ends[0] < 0 || ends[0] >= n ? 0 : 1;
    if (!fit[first_bad] || ends[first_bad] < 0 || ends[first_bad] >= n) {
      if (warnings) {
        warnings("Edge " + std::to_string(i) + " has bad vertex " +
                 (fit[first_bad] ? std::to_string(ends[first_bad]) : bad[first_bad]) + "\n");
      }
      continue;
    }
    edges.push_back(ends[0]);
    edges.push_back(ends[1]);
  }
  return edges;
}

// A numbered file from a source that the graph store cannot open by its path: the graph that
// graph::read_graph reads from the same bytes, num_edges the header's count.
InputGraph read_numbered_stream(InputSource& in, const ReadOptions& options) {
  NumberedTokens tokens(in);
  const auto n = read_numbered_header_value<graph_enum_t>(tokens, in, "vertex count");
  const auto m = read_numbered_header_value<graph::graph_size_t>(tokens, in, "edge count");
  graph::check_reading_memory(escaped(in.name()), n, m);
  const std::vector<graph_enum_t> edges = read_numbered_records(tokens, in, n, m, options.warnings);
  InputGraph input;
  input.G = graph::build_graph(n, edges, options.matrix_cutoff, -1);
  input.G->num_edges = m;
  if (std::int64_t{n} > options.matrix_cutoff && m <= options.hash_cutoff) {
    // Decided on the header's count, as read_graph does.
    graph::hash_table_init(*input.G);
  }
  input.source = in.name();
  input.report.format = InputFormat::numbered;
  input.report.compressed = in.kind().compressed;
  input.report.edge_lines = m;
  return input;
}

}  // namespace

InputGraph read_input(const std::string& path, const ReadOptions& options) {
  InputSource in;
  in.open(path);
  InputFormat format = options.format;
  if (!options.columns.empty()) {
    check_columns(options.columns);
    if (format == InputFormat::numbered || format == InputFormat::sif) {
      common::fail(1, "--columns chooses the columns of an edge list, not of a %s\n",
                   format == InputFormat::sif ? "SIF file" : "numbered graph file");
    }
  }
  ReadOptions resolved = options;
  if (columns_by_name(options)) {
    if (options.header == HeaderRule::absent) {
      common::fail(1,
                   "--columns names a column by its title, so the first line is a header: "
                   "it cannot be given with --header no\n");
    }
    resolved.header = HeaderRule::present;  // the titles are those of the first line
  }
  if (!options.columns.empty() && format == InputFormat::automatic) {
    format = InputFormat::edge_list;  // chosen columns are those of an edge list
  }
  std::string disagreement;
  if (format == InputFormat::automatic) {
    const std::string_view head = in.peek();
    const bool whole = head.size() < InputSource::block_size;
    format = detect_format(head, whole, &disagreement);
    if (format == InputFormat::edge_list && options.columns.empty() && detect_sif(head, whole)) {
      format = InputFormat::sif;
    }
  }
  const bool plain_file = in.kind().regular_file && !in.kind().compressed;
  if (format == InputFormat::edge_list || format == InputFormat::sif) {
    resolved.format = format;
    const int threads = options.threads > 0 ? options.threads : common::usable_cores();
    InputGraph input = plain_file && in.kind().size >= options.parallel_bytes && threads > 1
                           ? read_edge_list_chunked(path, resolved, threads)
                           : read_edge_list(in, resolved, format);
    input.report.detection = std::move(disagreement);
    return input;
  }
  if (!plain_file) {
    return read_numbered_stream(in, options);
  }
  const graph::ReadOptions reading{.threads = options.threads,
                                   .parallel_bytes = options.parallel_bytes,
                                   .warnings = options.warnings};
  InputGraph input;
  input.G = graph::read_graph(path, reading, options.matrix_cutoff, options.hash_cutoff);
  input.source = path;
  input.report.format = InputFormat::numbered;
  input.report.edge_lines = input.G->num_edges;
  return input;
}

graph_enum_t resolve_query(const InputGraph& input, std::string_view query,
                           const std::string& where) {
  if (input.named) {
    if (const std::optional<graph_enum_t> v = input.names.find(query)) {
      return *v;
    }
    std::string message = "Query \"";
    message.append(shown(query)).append("\" (").append(where);
    message.append(") is not a vertex name of graph \"").append(escaped(input.source)).append("\"");
    const std::vector<std::string> near = input.names.closest(query, 5);
    for (std::size_t i = 0; i < near.size(); ++i) {
      message += i == 0 ? "; the closest names are " : ", ";
      message.append("\"").append(shown(near[i])).append("\"");
    }
    common::fail(1, "%s\n", message.c_str());
  }
  std::int64_t v = 0;
  const graph_enum_t n = input.G->num_vertices;
  if (!is_integer(query, v) || v < 0 || v >= n) {
    common::fail(1,
                 "Query \"%s\" (%s) is not a vertex of graph \"%s\": it has %d vertices, "
                 "numbered from 0\n",
                 shown(query).c_str(), where.c_str(), escaped(input.source).c_str(), n);
  }
  return static_cast<graph_enum_t>(v);
}

namespace {

// An entry of a query file: its text, its line and how many entries that line holds.
struct QueryEntry {
  std::string text;
  std::int64_t line = 0;
  std::size_t on_line = 0;
};

[[noreturn]] void refuse_query_line(const InputSource& in, const QueryEntry& entry) {
  common::fail(1,
               "Line %lld of query file \"%s\" holds %zu entries: a query file lists one query "
               "vertex a line, or first the count of the entries after it\n",
               static_cast<long long>(entry.line), escaped(in.name()).c_str(), entry.on_line);
}

}  // namespace

std::vector<graph_enum_t> read_query_file(const InputGraph& input, const std::string& path,
                                          QueryFileReport* report) {
  InputSource in;
  in.open(path);
  std::vector<QueryEntry> entries;
  std::string_view line;
  std::vector<std::string_view> tokens;
  while (in.next_line(line)) {
    line = line.substr(0, line.find('#'));
    split_tokens(line, tokens);
    for (const std::string_view token : tokens) {
      entries.push_back({std::string(token), in.line_number(), tokens.size()});
    }
  }
  std::size_t first = 0;
  std::int64_t count = 0;
  if (!entries.empty() && is_integer(entries[0].text, count) &&
      count == static_cast<std::int64_t>(entries.size()) - 1) {
    first = 1;  // the count-first form, whose entries may share lines
  }
  if (report != nullptr) {
    *report = QueryFileReport{.source = in.name(), .count = first == 1 ? count : -1};
  }
  std::vector<graph_enum_t> queries;
  queries.reserve(entries.size() - first);
  for (std::size_t i = first; i < entries.size(); ++i) {
    if (first == 0 && entries[i].on_line > 1) {
      refuse_query_line(in, entries[i]);  // a second name on a line is no query of its own
    }
    std::string where = "line ";
    where.append(std::to_string(entries[i].line)).append(" of \"").append(escaped(in.name()));
    where.append("\"");
    queries.push_back(resolve_query(input, entries[i].text, where));
  }
  return queries;
}

}  // namespace readers
