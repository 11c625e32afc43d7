// The names of the vertices of a graph read from an edge list: the user's own labels (any bytes
// but white space), numbered from 0 in order of first appearance, looked up both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // The name of vertex number v (0 <= v < size()).
  [[nodiscard]] const std::string& name(graph_enum_t v) const {
    return *names_[static_cast<std::size_t>(v)];
  }
  [[nodiscard]] graph_enum_t size() const noexcept {
    return static_cast<graph_enum_t>(names_.size());
  }

  // Up to count names of the table nearest to name by edit distance (case differences cost
  // less than other changes), nearest first, ties in number order; only names close enough to
  // be a plausible misspelling are given, so the list may be empty.
  [[nodiscard]] std::vector<std::string> closest(std::string_view name, std::size_t count) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  // The map owns the names; names_ points at its keys, whose addresses never change.
  std::unordered_map<std::string, graph_enum_t, Hash, std::equal_to<>> ids_;
  std::vector<const std::string*> names_;
};

}  // namespace readers
