// The rules of an edge list's lines, shared by the one-thread reader and the chunked one so that
// both take every line alike: what kind of line it is, its columns, the weight check, the first
// line that may be a header, and the refusals naming the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/block_reader.hpp"
#include "readers/input_graph.hpp"

namespace readers {

// token without a leading '+' that a digit or a point follows, for from_chars, which takes a '-'
// only: one optional sign, never two.
[[nodiscard]] std::string_view without_plus(std::string_view token);

// True when token is wholly a number (a weight): integer, decimal or exponent form, one optional
// sign. A value beyond the range of a double (a p-value of 1e-400) is a number all the same.
[[nodiscard]] bool is_number(std::string_view token);

// Empty or white space only, a '#' or '%' comment, or a line that holds an edge.
enum class LineKind { blank, comment, data };
[[nodiscard]] LineKind classify(std::string_view line);

// The white-space separated columns of a line: the first three into columns, the number of all
// of them returned.
[[nodiscard]] std::size_t split_columns(std::string_view line, std::string_view (&columns)[3]);

// How the data lines of an edge list are taken apart: by default the first two columns are the
// names and a third, if any, a weight; --columns chooses the name and weight columns (the others
// are ignored); a SIF line is "source relation target [target ...]" or a lone "node".
struct LineRules {
  static constexpr std::size_t no_column = static_cast<std::size_t>(-1);
  bool sif = false;
  bool chosen = false;     // the columns below were chosen; every other column is ignored
  std::size_t source = 0;  // from 0
  std::size_t target = 1;
  std::size_t weight = no_column;  // a chosen weight column, no_column for none
  // The most columns a line needs under chosen columns: one past the largest.
  [[nodiscard]] std::size_t needed() const noexcept;
};

// A data line taken apart under its rules: its column count, its two names (a SIF line's source
// and first target) and its weight column, if any, and whether that is a number.
struct EdgeLine {
  std::string_view tokens[3];  // source, target, weight (a SIF line: source, relation, target)
  std::size_t columns = 0;
  bool weight_ok = true;
  bool weighted = false;  // the line has a weight column
  bool sif = false;
  std::size_t needed = 0;  // the columns chosen columns need, 0 when none were chosen
  std::string_view line;

  // The default rules: two names and an optional weight.
  explicit EdgeLine(std::string_view text)
      : columns(split_columns(text, tokens)),
        weight_ok(columns != 3 || is_number(tokens[2])),
        weighted(columns == 3),
        line(text) {}
  EdgeLine(std::string_view text, const LineRules& rules);
  // Two names and an optional weight; the columns chosen; a SIF line of one or three and more.
  [[nodiscard]] bool shaped() const noexcept {
    if (sif) {
      return columns == 1 || columns >= 3;
    }
    return needed > 0 ? columns >= needed : columns >= 2 && columns <= 3;
  }
  // The names of the line's edges: calls edge(u, v) for each, in order; a lone SIF node gives
  // edge(u, u). Requires shaped().
  template <class Edge>
  void for_each_edge(const Edge& edge) const {
    if (!sif) {
      edge(tokens[0], tokens[1]);
      return;
    }
    if (columns == 1) {
      edge(tokens[0], tokens[0]);
      return;
    }
    edge(tokens[0], tokens[2]);
    for_each_more_target([&](std::string_view target) { edge(tokens[0], target); });
  }
  // A lone SIF node: a vertex without edges.
  [[nodiscard]] bool lone() const noexcept { return sif && columns == 1; }

 private:
  // Calls take(t) for every target of a SIF line after its first.
  template <class Take>
  void for_each_more_target(const Take& take) const {
    const auto after = static_cast<std::size_t>(tokens[2].data() - line.data()) + tokens[2].size();
    common::for_each_word(line.substr(after), take);
  }
};

// The rules of an input's lines from the options: SIF for InputFormat::sif, the columns chosen by
// number; columns chosen by name are resolved by with_header_columns once the header is read.
[[nodiscard]] LineRules line_rules(const ReadOptions& options, InputFormat format);
// rules with the column names of options.columns found in the header line header of the input
// name. Raises common::Failure(1) for a name the header does not hold exactly once.
[[nodiscard]] LineRules with_header_columns(const ReadOptions& options, LineRules rules,
                                            std::string_view header, const std::string& name);
// Whether options.columns names a column by its header title (any entry that is no number).
[[nodiscard]] bool columns_by_name(const ReadOptions& options);

// True when the two names of a first line look like column titles: "source target", "from to",
// or one title word with the suffixes 1 and 2 or a and b ("gene_a gene_b", "protein1 protein2",
// "node1 node2"), letters in any case.
[[nodiscard]] bool looks_like_titles(std::string_view u, std::string_view v);

// How the first data line of an edge list is taken under rule: skipped as the header (under
// HeaderRule::present whatever it holds; under the automatic rule when it cannot be an edge: its
// weight column holds no number), read as an edge, or refused as any other line. Under the
// automatic rule a line of two names that look like column titles is a header candidate, which
// the builder drops as the header when neither of its names appears on any other line; any
// other line whose names appear on no other line is kept as an edge and reported as a doubt
// (a line that holds a number among its names is an edge, no candidate).
// A SIF line is never taken for a header under the automatic rule.
enum class FirstLineUse { header, edge, candidate, refused };
[[nodiscard]] FirstLineUse first_line_use(const EdgeLine& line, HeaderRule rule);

// The refusals of an edge list's line number line; name is the input as messages name it.
[[noreturn]] void refuse_columns(const std::string& name, std::int64_t line, std::size_t columns);
[[noreturn]] void refuse_weight(const std::string& name, std::int64_t line,
                                std::string_view weight);
// The refusal of a malformed data line: wrong columns (for SIF: a relation without a target, for
// chosen columns: fewer than they need), or a weight that is no number. The messages say how
// --columns and --input-format sif read other tables.
[[noreturn]] void refuse_edge_line(const std::string& name, std::int64_t line,
                                   const EdgeLine& edge);

// The refusal of an edge list that holds more edges (lines that are no self-loop, repeats
// included) than a graph can have: more than max_edge_lines.
constexpr std::int64_t max_edge_lines = std::numeric_limits<graph_enum_t>::max();
[[noreturn]] void refuse_too_many_edges(const std::string& name);

}  // namespace readers
