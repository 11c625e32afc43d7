// The line rules of edge lists and their refusals.
#include "edge_lines.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "block_reader.hpp"
#include "failure.hpp"
#include "input_source.hpp"

namespace readers {

std::string_view without_plus(std::string_view token) {
  // "+5" becomes "5", while a lone "+" and "+-5" keep their sign, so that from_chars rejects them.
  // The size is tested first because token[1] is read.
  if (token.size() > 1 && token.front() == '+' && token[1] != '-') {
    token.remove_prefix(1);
  }
  return token;
}

bool is_number(std::string_view token) {
  token = without_plus(token);
  // Plain digits, the usual weight, are a number without a conversion; longer digit strings go
  // to from_chars.
  constexpr std::size_t short_number = 18;
  if (!token.empty() && token.size() <= short_number &&
      std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars stops at the first character it cannot use: "12x" gives 12 without an error, and
  // only the end test turns it down.
  return (error == std::errc{} || error == std::errc::result_out_of_range) &&
         end == token.data() + token.size() && !token.empty();
}

LineKind classify(std::string_view line) {
  for (const char c : line) {
    if (!common::is_space(c)) {
      // The first character that is no white space decides: "  # c" is a comment, "a #b" is data.
      return c == '#' || c == '%' ? LineKind::comment : LineKind::data;
    }
  }
  return LineKind::blank;
}

// The columns are views into line, valid only while its buffer is; entries past the returned count
// are left untouched.
std::size_t split_columns(std::string_view line, std::string_view (&columns)[3]) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && common::is_space(line[i])) {
      ++i;
    }
    if (i == line.size()) {
      return count;
    }
    const std::size_t start = i;
    while (i < line.size() && !common::is_space(line[i])) {
      ++i;
    }
    // Further columns are counted but not stored: "a b 1 2" returns 4, which shaped() rejects.
    if (count < 3) {
      columns[count] = line.substr(start, i - start);
    }
    ++count;
  }
}

FirstLineUse first_line_use(const EdgeLine& line, HeaderRule rule) {
  // Tested before the shape, so that even a one-column line passes as the header.
  if (rule == HeaderRule::present) {
    return FirstLineUse::header;
  }
  if (!line.shaped()) {
    return FirstLineUse::refused;
  }
  if (rule == HeaderRule::automatic) {
    // A line of two columns has weight_ok true, so "a b" is a candidate and "from to weight" a
    // header.
    return line.weight_ok ? FirstLineUse::candidate : FirstLineUse::header;
  }
  return line.weight_ok ? FirstLineUse::edge : FirstLineUse::refused;
}

void refuse_columns(const std::string& name, std::int64_t line, std::size_t columns) {
  common::fail(1,
               "Line %lld of edge list \"%s\" holds %zu columns: an edge is two vertex names and "
               "an optional weight\n",
               static_cast<long long>(line), escaped(name).c_str(), columns);
}

void refuse_weight(const std::string& name, std::int64_t line, std::string_view weight) {
  common::fail(1, "Line %lld of edge list \"%s\" has the weight \"%s\", which is not a number\n",
               static_cast<long long>(line), escaped(name).c_str(), shown(weight).c_str());
}

// Call it only for a line that failed shaped() or weight_ok. As refuse_columns does not return,
// the weight is named only when a third column exists.
void refuse_edge_line(const std::string& name, std::int64_t line, const EdgeLine& edge) {
  if (!edge.shaped()) {
    refuse_columns(name, line, edge.columns);
  }
  refuse_weight(name, line, edge.tokens[2]);
}

// Exactly the maximum is still accepted: EdgeListBuilder::add_interned calls this at the next line
// that is no self-loop.
void refuse_too_many_edges(const std::string& name) {
  common::fail(1, "Edge list \"%s\" has more than %d edges\n", escaped(name).c_str(),
               std::numeric_limits<graph_enum_t>::max());
}

}  // namespace readers
