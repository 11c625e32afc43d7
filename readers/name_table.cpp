// The name table and the search for the names nearest to a misspelt one.
#include "name_table.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include "failure.hpp"

namespace readers {

namespace {

// Edit distance in tenths: an insertion, deletion or change costs 10, a change of letter case
// only 1, so that "rpb2" finds "RPB2" first.
int edit_distance(std::string_view a, std::string_view b, std::vector<int>& row) {
  row.resize(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = static_cast<int>(j) * 10;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i) * 10;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const auto x = static_cast<unsigned char>(a[i - 1]);
      const auto y = static_cast<unsigned char>(b[j - 1]);
      int change = 10;
      if (x == y) {
        change = 0;
      } else if (std::tolower(x) == std::tolower(y)) {
        change = 1;
      }
      const int best = std::min({row[j] + 10, row[j - 1] + 10, diagonal + change});
      diagonal = row[j];
      row[j] = best;
    }
  }
  return row[b.size()];
}

}  // namespace

graph_enum_t NameTable::intern(std::string_view name) {
  if (const auto found = ids_.find(name); found != ids_.end()) {
    return found->second;
  }
  if (names_.size() >= static_cast<std::size_t>(std::numeric_limits<graph_enum_t>::max())) {
    common::fail(1, "Too many vertex names: a graph holds at most %d vertices\n",
                 std::numeric_limits<graph_enum_t>::max());
  }
  const auto id = static_cast<graph_enum_t>(names_.size());
  const auto inserted = ids_.emplace(std::string(name), id).first;
  names_.push_back(&inserted->first);
  return id;
}

std::optional<graph_enum_t> NameTable::find(std::string_view name) const {
  if (const auto found = ids_.find(name); found != ids_.end()) {
    return found->second;
  }
  return std::nullopt;
}

std::vector<std::string> NameTable::closest(std::string_view name, std::size_t count) const {
  // A plausible misspelling: at most a third of the name's bytes changed, and at least one.
  const int limit = std::max<int>(10, static_cast<int>(name.size()) * 10 / 3);
  std::vector<std::pair<int, graph_enum_t>> near;
  std::vector<int> row;
  for (std::size_t v = 0; v < names_.size(); ++v) {
    const std::string& candidate = *names_[v];
    const auto gap = static_cast<int>(candidate.size()) - static_cast<int>(name.size());
    if (std::abs(gap) * 10 > limit) {
      continue;
    }
    const int distance = edit_distance(name, candidate, row);
    if (distance <= limit) {
      near.emplace_back(distance, static_cast<graph_enum_t>(v));
    }
  }
  std::sort(near.begin(), near.end());
  std::vector<std::string> result;
  for (std::size_t i = 0; i < near.size() && i < count; ++i) {
    result.push_back(*names_[static_cast<std::size_t>(near[i].second)]);
  }
  return result;
}

}  // namespace readers
