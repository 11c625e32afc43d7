// The name table and the search for the names nearest to a misspelt one.
#include "name_table.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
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

std::size_t NameTable::slot_of(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto low = static_cast<std::uint32_t>(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t entry = slots_[i];
    if (entry == 0 ||
        (slot_hashes_[i] == low && this->name(static_cast<graph_enum_t>(entry - 1)) == name)) {
      return i;
    }
  }
}

// Doubles the table (at least 1024 slots), keeping it at most half full.
void NameTable::grow() {
  const std::size_t size = std::max<std::size_t>(1024, 2 * slots_.size());
  std::vector<std::uint32_t> slots(size, 0);
  std::vector<std::uint32_t> hashes(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t v = 0; v < ends_.size(); ++v) {
    const std::uint64_t hash = std::hash<std::string_view>{}(name(static_cast<graph_enum_t>(v)));
    std::size_t i = hash & mask;
    while (slots[i] != 0) {
      i = (i + 1) & mask;
    }
    slots[i] = static_cast<std::uint32_t>(v + 1);
    hashes[i] = static_cast<std::uint32_t>(hash);
  }
  slots_ = std::move(slots);
  slot_hashes_ = std::move(hashes);
}

graph_enum_t NameTable::intern(std::string_view name) {
  if (2 * (ends_.size() + 1) > slots_.size()) {
    grow();
  }
  const std::uint64_t hash = std::hash<std::string_view>{}(name);
  const std::size_t slot = slot_of(name, hash);
  if (slots_[slot] != 0) {
    return static_cast<graph_enum_t>(slots_[slot] - 1);
  }
  if (ends_.size() >= static_cast<std::size_t>(std::numeric_limits<graph_enum_t>::max())) {
    common::fail(1, "Too many vertex names: a graph holds at most %d vertices\n",
                 std::numeric_limits<graph_enum_t>::max());
  }
  const auto id = static_cast<graph_enum_t>(ends_.size());
  arena_.append(name);
  ends_.push_back(arena_.size());
  slots_[slot] = static_cast<std::uint32_t>(id) + 1;
  slot_hashes_[slot] = static_cast<std::uint32_t>(hash);
  return id;
}

std::optional<graph_enum_t> NameTable::find(std::string_view name) const {
  if (slots_.empty()) {
    return std::nullopt;
  }
  const std::size_t slot = slot_of(name, std::hash<std::string_view>{}(name));
  if (slots_[slot] == 0) {
    return std::nullopt;
  }
  return static_cast<graph_enum_t>(slots_[slot] - 1);
}

std::vector<std::string> NameTable::closest(std::string_view name, std::size_t count) const {
  // A plausible misspelling: at most a third of the name's bytes changed, and at least one.
  const int limit = std::max<int>(10, static_cast<int>(name.size()) * 10 / 3);
  std::vector<std::pair<int, graph_enum_t>> near;
  std::vector<int> row;
  for (graph_enum_t v = 0; v < size(); ++v) {
    const std::string_view candidate = this->name(v);
    const auto gap = static_cast<int>(candidate.size()) - static_cast<int>(name.size());
    if (std::abs(gap) * 10 > limit) {
      continue;
    }
    const int distance = edit_distance(name, candidate, row);
    if (distance <= limit) {
      near.emplace_back(distance, v);
    }
  }
  std::sort(near.begin(), near.end());
  std::vector<std::string> result;
  for (std::size_t i = 0; i < near.size() && i < count; ++i) {
    result.emplace_back(this->name(near[i].second));
  }
  return result;
}

}  // namespace readers
