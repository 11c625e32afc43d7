// The names of the vertices of a graph read from an edge list: the user's own labels (any bytes
// but white space), numbered from 0 in order of first appearance, looked up both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph.hpp"

namespace readers {

using graph::graph_enum_t;

class NameTable {
 public:
  NameTable() = default;
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;
  NameTable(NameTable&&) noexcept = default;
  NameTable& operator=(NameTable&&) noexcept = default;
  ~NameTable() = default;

  // The number of name, which becomes the next number when the name is new. Raises
  // common::Failure(1) when the table already holds as many names as a graph can have.
  graph_enum_t intern(std::string_view name);
  // The number of name, none when the table does not hold it.
  [[nodiscard]] std::optional<graph_enum_t> find(std::string_view name) const;
  // The name of vertex number v (0 <= v < size()); valid until the next intern.
  [[nodiscard]] std::string_view name(graph_enum_t v) const {
    const auto i = static_cast<std::size_t>(v);
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(arena_).substr(begin, ends_[i] - begin);
  }
  [[nodiscard]] graph_enum_t size() const noexcept {
    return static_cast<graph_enum_t>(ends_.size());
  }

  // Up to count names of the table nearest to name by edit distance (case differences cost
  // less than other changes), nearest first, ties in number order; only names close enough to
  // be a plausible misspelling are given, so the list may be empty.
  [[nodiscard]] std::vector<std::string> closest(std::string_view name, std::size_t count) const;

 private:
  // The slot of name: the slot holding its number + 1, or the empty slot where it would go.
  [[nodiscard]] std::size_t slot_of(std::string_view name, std::uint64_t hash) const;
  void grow();

  // The names back to back, vertex v's ending at ends_[v]; an open-addressing table of
  // number + 1 (0: empty) with the low bits of each name's hash beside it, so that a lookup
  // touches one flat array and compares bytes only on a hash match.
  std::string arena_;
  std::vector<std::size_t> ends_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> slot_hashes_;
};

}  // namespace readers
