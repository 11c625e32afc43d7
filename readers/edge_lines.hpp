// The rules of an edge list's lines, shared by the one-thread reader and the chunked one so that
// both take every line alike: what kind of line it is, its columns, the weight check, the first
// line that may be a header, and the refusals naming the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "input_graph.hpp"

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

// A data line taken apart: its column count, its first three columns and whether the third, if
// any, is a number.
struct EdgeLine {
  std::string_view tokens[3];  // first: split_columns fills it as columns is initialised
  std::size_t columns = 0;
  bool weight_ok = true;

  explicit EdgeLine(std::string_view line)
      : columns(split_columns(line, tokens)), weight_ok(columns != 3 || is_number(tokens[2])) {}
  // Two names and an optional weight.
  [[nodiscard]] bool shaped() const noexcept { return columns >= 2 && columns <= 3; }
};

// How the first data line of an edge list is taken under rule: skipped as the header (under
// HeaderRule::present whatever it holds, under the automatic rule when its third column is no
// number), read as an edge (a header candidate under the automatic rule, which the builder
// drops when neither of its names appears on any other line), or refused as any other line.
enum class FirstLineUse { header, edge, candidate, refused };
[[nodiscard]] FirstLineUse first_line_use(const EdgeLine& line, HeaderRule rule);

// The refusals of an edge list's line number line; name is the input as messages name it.
[[noreturn]] void refuse_columns(const std::string& name, std::int64_t line, std::size_t columns);
[[noreturn]] void refuse_weight(const std::string& name, std::int64_t line,
                                std::string_view weight);
// The refusal of a malformed data line: wrong columns, or a weight that is no number.
[[noreturn]] void refuse_edge_line(const std::string& name, std::int64_t line,
                                   const EdgeLine& edge);

// The refusal of an edge list that holds more edges (lines that are no self-loop, repeats
// included) than a graph can have: more than max_edge_lines.
constexpr std::int64_t max_edge_lines = std::numeric_limits<graph_enum_t>::max();
[[noreturn]] void refuse_too_many_edges(const std::string& name);

}  // namespace readers
