// The names of the vertices of a graph read from an edge list: the user's own labels (any bytes
// but white space), numbered from 0 in order of first appearance, looked up both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/huge_pages.hpp"
#include "graph-store/graph.hpp"

namespace readers {

using graph::graph_enum_t;

// The refusal of a name beyond the most vertices a graph can have.
[[noreturn]] void refuse_too_many_names();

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
  // ids[i] = intern(names[i]) for i = 0, 1, ... in this order (the same numbers, and the same
  // failure at the same name), with the table slots of a run of names fetched ahead so that
  // their memory latencies overlap. Requires ids.size() == names.size().
  void intern_all(std::span<const std::string_view> names, std::span<graph_enum_t> ids);
  // The table of names, which must be distinct, numbered in their order: the numbers, find and
  // name that interning them one by one gives, built on threads threads. Requires at most as
  // many names as a graph can have vertices.
  [[nodiscard]] static NameTable of_distinct(std::span<const std::string_view> names, int threads);
  // of_distinct in two steps, so that the bytes can be taken from memory that is released before
  // the index is built: unindexed gives a table whose name and size are of_distinct's but that
  // cannot find or intern; index_names, on threads threads, then makes it of_distinct's table.
  [[nodiscard]] static NameTable unindexed(std::span<const std::string_view> names, int threads);
  void index_names(int threads);
  // Releases the index: name and size still work, find and intern only after index_names.
  void drop_index() { slots_ = decltype(slots_)(); }

  // The number of name, none when the table does not hold it.
  [[nodiscard]] std::optional<graph_enum_t> find(std::string_view name) const;
  // The name of vertex number v (0 <= v < size()); valid until the next intern.
  [[nodiscard]] std::string_view name(graph_enum_t v) const {
    const auto i = static_cast<std::size_t>(v);
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return {arena_.data() + begin, ends_[i] - begin};
  }
  [[nodiscard]] graph_enum_t size() const noexcept {
    return static_cast<graph_enum_t>(ends_.size());
  }

  // Up to count names of the table nearest to name by edit distance (case differences cost
  // less than other changes), nearest first, ties in number order; only names close enough to
  // be a plausible misspelling are given, so the list may be empty.
  [[nodiscard]] std::vector<std::string> closest(std::string_view name, std::size_t count) const;

 private:
  // What the table knows of a name besides its bytes. A name that is a decimal integer in its
  // shortest form (digits only, no leading zero, at most 19 digits) has its value as key and
  // the tag integer_tag. Any other name of at most short_length bytes has its bytes as key
  // (zero-padded) and a tag with short_bit set and its length in the low bits; a longer name
  // has its length (at most length_cap) as key and a tag without short_bit. Both tags hold bits
  // of a hash of the name's bytes, and neither is integer_tag. The shortest decimal form of a
  // value is unique, and a short name's tag gives its length, so equal tags and keys of integer
  // or short names mean equal names: only long names need their bytes compared.
  struct Key {
    std::uint64_t key = 0;
    std::uint32_t tag = 0;
  };
  // A slot of the table: number + 1 of its name (0: empty), the name's tag, and as key the
  // integer's value or the short name's bytes, or for a long name where its bytes begin in the
  // arena (the high 40 bits) and its length (the low 24), so that a comparison reads them without
  // a look at ends_. A long name whose length or place does not fit there has length_cap as
  // length and is compared through ends_.
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t entry = 0;
    std::uint32_t tag = 0;
  };
  static constexpr std::uint32_t integer_tag = 0xffffffffU;
  static constexpr std::uint32_t short_bit = 0x80000000U;
  static constexpr std::uint32_t short_length_mask = 0xfU;
  static constexpr std::size_t short_length = 8;
  // Whether a name's key holds all of it: an integer or a short name.
  [[nodiscard]] static bool key_is_name(std::uint32_t tag) noexcept {
    return (tag & short_bit) != 0;
  }
  static constexpr int length_bits = 24;
  static constexpr std::uint64_t length_cap = (std::uint64_t{1} << length_bits) - 1;
  // How many names ahead intern_all fetches their slots.
  static constexpr std::size_t fetch_distance = 16;

  [[nodiscard]] static Key key_of(std::string_view name) noexcept;
  [[nodiscard]] static std::size_t home_of(std::uint64_t key, std::uint32_t tag,
                                           std::size_t mask) noexcept;
  // The slot of name: the slot holding its number + 1, or the empty slot where it would go.
  [[nodiscard]] std::size_t slot_of(std::string_view name, const Key& key) const;
  // Grows the table until count more names keep it at most half full.
  void reserve_for(std::size_t count);
  void grow();
  graph_enum_t intern_keyed(std::string_view name, const Key& key);
  // The slot of the name numbered id, whose bytes are in the arena already.
  [[nodiscard]] Slot slot_for(graph_enum_t id, const Key& key) const noexcept;
  // Places the slots of placed, whose homes lie in a range of the table that ends before slot
  // last, in their order, probing within that range; appends to deferred those that find no
  // empty slot there.
  void place_in_range(std::span<const Slot> placed, std::size_t last, std::vector<Slot>& deferred);

  // The names back to back, vertex v's ending at ends_[v]; an open-addressing table of slots
  // that holds each name's key beside its number, so that a lookup touches one flat array
  // and compares bytes only on a key match of a name that is no integer.
  std::vector<char, common::HugePageAllocator<char>> arena_;
  std::vector<std::size_t, common::HugePageAllocator<std::size_t>> ends_;
  std::vector<Slot, common::HugePageAllocator<Slot>> slots_;
};

}  // namespace readers
