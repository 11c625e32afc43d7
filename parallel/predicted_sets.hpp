// The sets a classic run will write, found beforehand by the fast search (an exact search of
// the same problem), with the first query vertex of each in query file order: the seed whose
// search writes it. Seed i's search prunes with the sets of earlier seeds that hold its query
// vertex, so with this family every seed can be searched at once, each with the sets it would
// meet in the sequential run. Read-only once built; any thread may read it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "parallel/ordered_run.hpp"

namespace parallel {

// Compares families of sets, each set taken without its order and the sets without theirs. It
// keeps its buffers from one comparison to the next, so that a thread comparing a family per
// seed allocates only while its largest family grows.
class FamilyComparison {
 public:
  [[nodiscard]] bool same(const ItemResult& a, const ItemResult& b);
  // The same for the family of b's sets numbered in picked, when b's sets have their members
  // sorted and hashes[k] is the canonical_hash of b's set k: b's sets are then put in canonical
  // order by their numbers, without a copy.
  [[nodiscard]] bool same_as_canonical(const ItemResult& a, const ItemResult& b,
                                       std::span<const std::uint32_t> picked,
                                       std::span<const std::uint64_t> hashes);

  // The hash of a set of sorted members that the canonical order sorts by first.
  [[nodiscard]] static std::uint64_t canonical_hash(std::span<const graph_enum_t> sorted);

 private:
  // A family with each set's members sorted, and its sets in one order that depends on the
  // family only (by a hash of their members, then by the members), in two flat arrays.
  struct Canonical {
    struct Set {
      std::uint64_t hash;   // of the sorted members
      std::uint64_t begin;  // [begin, end) in members
      std::uint64_t end;
    };
    std::vector<graph_enum_t> members;
    std::vector<Set> sets;

    // From the sets of family.
    void fill(const ItemResult& family);
    [[nodiscard]] std::span<const graph_enum_t> of(std::size_t k) const {
      return {members.data() + sets[k].begin, sets[k].end - sets[k].begin};
    }
  };
  [[nodiscard]] static bool equal(const Canonical& a, const Canonical& b);

  Canonical a_;
  Canonical b_;
  std::vector<std::uint32_t> picked_;  // same_as_canonical's set numbers in canonical order
};

class PredictedSets {
 public:
  // No prediction (the fast search could not run): every seed's prediction is that no earlier
  // set holds its query vertex, and valid() is false.
  PredictedSets() = default;

  // Takes the sets (any member order; they are kept with their members sorted) of a run whose
  // query vertices are query, in file order; builds its tables on threads threads. A family of
  // more sets than a set number can count (2^32 - 1), or whose tables do not fit in memory,
  // gives no prediction.
  PredictedSets(ItemResult sets, std::span<const graph_enum_t> query, graph_enum_t num_vertices,
                int threads = 1);

  // Appends to out every set that holds query[item] and whose first query vertex comes before
  // item in the query file: the sets the sequential run has written when it seeds item and
  // that the seed's search can meet.
  void copy_earlier_sets(std::span<const graph_enum_t> query, std::size_t item,
                         ItemResult& out) const;
  // The same sets as numbers of sets(), into out (none without a prediction).
  void earlier_sets(std::span<const graph_enum_t> query, std::size_t item,
                    std::vector<std::uint64_t>& out) const;
  [[nodiscard]] const ItemResult& sets() const noexcept { return sets_; }

  // Appends to out the sets whose first query vertex is at file position item: the sets the
  // sequential run writes from that seed (as sets; not in its order).
  void copy_own_sets(std::size_t item, ItemResult& out) const;

  // Whether found holds exactly the sets whose first query vertex is at file position item.
  [[nodiscard]] bool own_sets_are(std::size_t item, const ItemResult& found,
                                  FamilyComparison& comparison) const;

  // Whether the family came from a complete search.
  [[nodiscard]] bool valid() const noexcept { return valid_; }

 private:
  // Calls visit(k) for the number k of every set copy_earlier_sets copies, in order.
  template <class Visit>
  void for_each_earlier_set(std::span<const graph_enum_t> query, std::size_t item,
                            Visit visit) const;

  // Set numbers are 32 bits wide: the lists of the sets that hold each vertex take half the
  // memory, which the tables of a large family are mostly made of.
  using SetNumber = std::uint32_t;

  // Fills first_, hash_, order_ and holding_ from sets_ (which has fewer sets than a set number
  // can count), sorting each set's members.
  void build_tables(std::span<const graph_enum_t> query, graph_enum_t num_vertices, int threads);

  // The numbers of item's own sets, increasing.
  [[nodiscard]] std::span<const SetNumber> own_sets(std::size_t item) const;

  ItemResult sets_;                   // as given, with each set's members sorted
  std::vector<std::uint64_t> first_;  // per set: the file position of its first query vertex
  std::vector<std::uint64_t> hash_;   // per set: FamilyComparison::canonical_hash
  // The set numbers by first_ (stable): item's own sets are order_[own_begin_[item] ..
  // own_begin_[item + 1]).
  std::unique_ptr<SetNumber[]> order_;
  std::vector<std::uint64_t> own_begin_;
  // The sets that hold vertex v, increasing: holding_[holding_begin_[v] .. holding_begin_[v + 1]).
  std::vector<std::uint64_t> holding_begin_;
  std::unique_ptr<SetNumber[]> holding_;
  bool valid_ = false;
};

// Whether a and b hold the same sets, each set taken without its order and the sets without
// theirs (FamilyComparison::same with buffers of its own).
[[nodiscard]] bool same_family(const ItemResult& a, const ItemResult& b);

}  // namespace parallel
