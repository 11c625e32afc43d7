// The line rules of edge lists and their refusals.
#include "readers/edge_lines.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "readers/input_source.hpp"

namespace readers {

// Takes off one leading plus, which std::from_chars does not accept: "+5" becomes "5". A lone "+"
// and a "+-5" stay whole, so that is_number still turns them down.
std::string_view without_plus(std::string_view token) {
  if (token.size() > 1 && token.front() == '+' && token[1] != '-') {
    token.remove_prefix(1);
  }
  return token;
}

// The whole token has to be used up by the conversion, so "12x" is no number. A value out of the
// range of double, such as "1e999", still counts, since only the form matters here and the value
// is dropped.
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
  return (error == std::errc{} || error == std::errc::result_out_of_range) &&
         end == token.data() + token.size() && !token.empty();
}

// The first character that is no space decides: "  # c" is a comment, while "a #b" is data,
// because a mark further along belongs to a name.
LineKind classify(std::string_view line) {
  for (const char c : line) {
    if (!common::is_space(c)) {
      return c == '#' || c == '%' ? LineKind::comment : LineKind::data;
    }
  }
  return LineKind::blank;
}

// Stores views of the first three columns but counts them all, so " a b 1 2" gives 4 and a refusal
// can name the true width. Entries past the count are left as they were, and the views are valid
// only as long as the text of line.
std::size_t split_columns(std::string_view line, std::string_view (&columns)[3]) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && common::is_space(line[i])) {
      ++i;
    }
    // Tested after the blanks are skipped, so blanks at the line's end add no empty column.
    if (i == line.size()) {
      return count;
    }
    const std::size_t start = i;
    while (i < line.size() && !common::is_space(line[i])) {
      ++i;
    }
    if (count < 3) {
      columns[count] = line.substr(start, i - start);
    }
    ++count;
  }
}

// The least number of columns a line must have for the chosen ones to exist, or 0 when none are
// chosen, which refuse_edge_line relies on. Columns 3,1,4 are held as 2, 0 and 3 and need 4.
// Source and target enter unchecked, so titles must be resolved by with_header_columns first.
std::size_t LineRules::needed() const noexcept {
  if (!chosen) {
    return 0;
  }
  const std::size_t last = std::max(source, target);
  return (weight == no_column ? last : std::max(last, weight)) + 1;
}

// Splits the line and judges its weight in one go. The tokens are views into text, which must
// outlive this object.
EdgeLine::EdgeLine(std::string_view text, const LineRules& rules) : line(text) {
  if (!rules.chosen) {
    columns = split_columns(text, tokens);
    sif = rules.sif;
    // The third column of a SIF line is a node, so it is not tested as a number. With four columns
    // there is no weight either: weight_ok stays true and the line is faulted for its width alone.
    weighted = !sif && columns == 3;
    weight_ok = !weighted || is_number(tokens[2]);
    return;
  }
  needed = rules.needed();
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && common::is_space(text[i])) {
      ++i;
    }
    if (i == text.size()) {
      break;
    }
    const std::size_t start = i;
    while (i < text.size() && !common::is_space(text[i])) {
      ++i;
    }
    const std::string_view column = text.substr(start, i - start);
    // Here columns is still the position, from 0, of the column just cut. Each slot is tested by
    // itself, so the chosen order is free: 3,1,4 on "a b c 5" gives the tokens c, a and 5.
    tokens[0] = columns == rules.source ? column : tokens[0];
    tokens[1] = columns == rules.target ? column : tokens[1];
    tokens[2] = columns == rules.weight ? column : tokens[2];
    ++columns;
  }
  // A line too short for the chosen columns has no weight to judge, so its refusal is about the
  // missing column.
  weighted = rules.weight != LineRules::no_column && columns >= needed;
  weight_ok = !weighted || is_number(tokens[2]);
}

namespace {

// A column of --columns: its number from 1, or 0 when it is no number (a title).
std::size_t column_number(const std::string& entry) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
  // "0", "3a" and a number too large for std::size_t all give 0 and are then looked up as titles.
  return error == std::errc{} && end == entry.data() + entry.size() ? value : 0;
}

}  // namespace

bool columns_by_name(const ReadOptions& options) {
  return std::any_of(options.columns.begin(), options.columns.end(),
                     [](const std::string& entry) { return column_number(entry) == 0; });
}

// Turns numbers from 1 into positions from 0. A title gets no_column until with_header_columns
// finds its place in the header line.
LineRules line_rules(const ReadOptions& options, InputFormat format) {
  LineRules rules;
  rules.sif = format == InputFormat::sif;
  if (options.columns.empty()) {
    return rules;
  }
  rules.chosen = true;
  std::size_t* const slots[3] = {&rules.source, &rules.target, &rules.weight};
  for (std::size_t i = 0; i < options.columns.size() && i < 3; ++i) {
    const std::size_t number = column_number(options.columns[i]);
    *slots[i] = number > 0 ? number - 1 : LineRules::no_column;
  }
  return rules;
}

// Fills in the slots chosen by title and keeps those chosen by number. With the header "src kind
// dst w", the columns src,dst,w become 0, 2 and 3. Titles must match exactly, case included.
LineRules with_header_columns(const ReadOptions& options, LineRules rules, std::string_view header,
                              const std::string& name) {
  std::vector<std::string_view> titles;
  split_tokens(header, titles);
  std::size_t* const slots[3] = {&rules.source, &rules.target, &rules.weight};
  for (std::size_t i = 0; i < options.columns.size() && i < 3; ++i) {
    const std::string& entry = options.columns[i];
    if (column_number(entry) > 0) {
      continue;
    }
    // Counting first refuses a title that occurs twice, instead of quietly taking its first place,
    // and ensures that the search below finds one.
    const auto count = std::count(titles.begin(), titles.end(), std::string_view(entry));
    if (count != 1) {
      common::fail(1, "Column \"%s\" of --columns is %s the header line of edge list \"%s\": %s\n",
                   shown(entry).c_str(), count == 0 ? "not a column of" : "more than one column of",
                   escaped(name).c_str(), escaped_keeping_tabs(header).c_str());
    }
    *slots[i] =
        static_cast<std::size_t>(std::find(titles.begin(), titles.end(), entry) - titles.begin());
  }
  return rules;
}

namespace {

// text in lower case (ASCII letters only).
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes outside A to Z, those of UTF-8 letters included, pass through unchanged whatever the
    // locale.
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// Words that name a column of vertex names when a suffix 1, 2, a or b follows them.
bool is_title_word(std::string_view word) {
  static constexpr std::string_view words[] = {
      "node",   "vertex",  "gene",   "protein", "prot",   "interactor", "id",        "name",
      "symbol", "source",  "target", "partner", "member", "item",       "entity",    "actor",
      "label",  "uniprot", "entrez", "ensembl", "orf",    "locus",      "accession", "identifier"};
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// The title word of a column title such as "gene_a", "Protein1" or "node-2": the text before
// its suffix and separator, in lower case, and the suffix; false when it has no such shape.
bool split_title(std::string_view title, std::string& stem, char& suffix) {
  // A title needs at least one character before its suffix.
  if (title.size() < 2) {
    return false;
  }
  const std::string text = lower(title);
  suffix = text.back();
  std::string_view rest = std::string_view(text).substr(0, text.size() - 1);
  while (!rest.empty() && (rest.back() == '_' || rest.back() == '-' || rest.back() == '.')) {
    rest.remove_suffix(1);
  }
  // Only the last word counts: "official_symbol_a" loses its suffix and separator, and "symbol"
  // remains. The suffix itself is judged by looks_like_titles.
  const std::size_t word = rest.find_last_of("_-.");
  stem = std::string(word == std::string_view::npos ? rest : rest.substr(word + 1));
  return is_title_word(stem);
}

}  // namespace

// Tells whether two names read as a pair of column titles, in that order: "Source Target" does,
// "target source" does not.
bool looks_like_titles(std::string_view u, std::string_view v) {
  static constexpr std::pair<std::string_view, std::string_view> pairs[] = {
      {"source", "target"}, {"from", "to"},   {"src", "dst"},        {"src", "tgt"},
      {"head", "tail"},     {"start", "end"}, {"sender", "receiver"}};
  const std::string a = lower(u);
  const std::string b = lower(v);
  for (const auto& [first, second] : pairs) {
    if (a == first && b == second) {
      return true;
    }
  }
  std::string stem_a;
  std::string stem_b;
  char suffix_a = 0;
  char suffix_b = 0;
  // Both titles must share one stem, and their suffixes must be 1 and 2 or a and b: "gene_a
  // gene_b" passes, while "gene_a protein_b" and "gene1 geneb" fail.
  if (!split_title(u, stem_a, suffix_a) || !split_title(v, stem_b, suffix_b) || stem_a != stem_b) {
    return false;
  }
  return (suffix_a == '1' && suffix_b == '2') || (suffix_a == 'a' && suffix_b == 'b');
}

FirstLineUse first_line_use(const EdgeLine& line, HeaderRule rule) {
  // Comes before the shape test, so a declared header may have any number of columns.
  if (rule == HeaderRule::present) {
    return FirstLineUse::header;
  }
  if (!line.shaped()) {
    return FirstLineUse::refused;
  }
  if (rule == HeaderRule::automatic && !line.sif) {
    // Under the automatic rule a third column that is no number, as in "from to weight", marks a
    // header; under the absent rule the same line is refused.
    if (!line.weight_ok) {
      return FirstLineUse::header;
    }
    // A number is no column title: such a line is an edge beyond doubt.
    const bool numbers = is_number(line.tokens[0]) || is_number(line.tokens[1]);
    // Two names that are no numbers could be titles or vertices, so the line is left as a
    // candidate, to be settled elsewhere.
    return numbers ? FirstLineUse::edge : FirstLineUse::candidate;
  }
  return line.weight_ok ? FirstLineUse::edge : FirstLineUse::refused;
}

void refuse_columns(const std::string& name, std::int64_t line, std::size_t columns) {
  common::fail(1,
               "Line %lld of edge list \"%s\" holds %zu columns: an edge is two vertex names and "
               "an optional weight (--columns A,B or A,B,W chooses the columns of a wider table)\n",
               static_cast<long long>(line), escaped(name).c_str(), columns);
}

void refuse_weight(const std::string& name, std::int64_t line, std::string_view weight) {
  common::fail(1,
               "Line %lld of edge list \"%s\" has the weight \"%s\", which is not a number "
               "(--columns 1,2 reads the first two columns alone; --input-format sif reads SIF)\n",
               static_cast<long long>(line), escaped(name).c_str(), shown(weight).c_str());
}

// Picks the message for a line already found bad. The shape is tested before the weight, and each
// step counts on the refusal above it not returning.
void refuse_edge_line(const std::string& name, std::int64_t line, const EdgeLine& edge) {
  if (edge.sif && !edge.shaped()) {
    common::fail(1,
                 "Line %lld of SIF file \"%s\" holds 2 columns: a SIF line is a node, or a node, "
                 "a relation and one or more nodes\n",
                 static_cast<long long>(line), escaped(name).c_str());
  }
  // A needed above 0 means that columns were chosen, so the message names the furthest one read.
  if (edge.needed > 0 && !edge.shaped()) {
    common::fail(1, "Line %lld of edge list \"%s\" holds %zu columns: --columns reads column %zu\n",
                 static_cast<long long>(line), escaped(name).c_str(), edge.columns, edge.needed);
  }
  if (!edge.shaped()) {
    refuse_columns(name, line, edge.columns);
  }
  // Only the weight is left to blame here; a sound line passed in would be refused too.
  refuse_weight(name, line, edge.tokens[2]);
}

void refuse_too_many_edges(const std::string& name) {
  common::fail(1, "Edge list \"%s\" has more than %d edges\n", escaped(name).c_str(),
               std::numeric_limits<graph_enum_t>::max());
}

}  // namespace readers
