// The ordered commit of the seeds' sets. Seeds are committed in seed order and a seed's sets
// largest first, so that every maximal set that can contain a set is written before it: a
// superset's first seed is never later, and within a seed it is larger.
#include <algorithm>
#include <bit>
#include <numeric>

#include "fast-search/fast_search.hpp"

namespace fast {
namespace {

// Where set i of sets begins in sets.members.
std::int64_t set_begin(const SeedSets& sets, std::size_t i) {
  return i == 0 ? 0 : sets.ends[i - 1];
}

std::span<const vertex_t> set_members(const SeedSets& sets, std::size_t i) {
  const std::int64_t begin = set_begin(sets, i);
  return {sets.members.data() + begin, static_cast<std::size_t>(sets.ends[i] - begin)};
}

// Whether a set of an earlier seed may hold set i (1 when sets does not say).
std::uint8_t earlier_of(const SeedSets& sets, std::size_t i) {
  return i < sets.earlier.size() ? sets.earlier[i] : 1;
}

// The sets of sets in commit order: by decreasing size, ties in the order found.
void commit_order(const SeedSets& sets, std::vector<std::int64_t>& order) {
  order.resize(sets.ends.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
    const auto ia = static_cast<std::size_t>(a);
    const auto ib = static_cast<std::size_t>(b);
    return sets.ends[ia] - set_begin(sets, ia) > sets.ends[ib] - set_begin(sets, ib);
  });
}

// How a seed's sets are tested: not at all (no written set holds the seed and the seed is
// settled), by the rows, or by the index.
enum class Tests { none, rows, index };

void forget_rows(Committer& committer) {
  for (const vertex_t u : committer.row_vertex) {
    committer.row_of[static_cast<std::size_t>(u)] = 0;
  }
  committer.row_vertex.clear();
}

// Calls common(j, bits) for every block j of seed that list also has a bit of (bits those bits
// of both), by a merge of the two lists that skips ahead on either.
template <class Common>
void for_each_common_block(std::span<const containment::Block> seed,
                           std::span<const containment::Block> list, Common&& common) {
  const containment::Block* j = seed.data();
  const containment::Block* const seed_end = j + seed.size();
  const containment::Block* i = list.data();
  const containment::Block* const list_end = i + list.size();
  while (j != seed_end && i != list_end) {
    if (i->block < j->block) {
      i = containment::seek_block(i, list_end, j->block);
    } else if (j->block < i->block) {
      j = containment::seek_block(j, seed_end, i->block);
    } else {
      if (const std::uint32_t bits = j->bits & i->bits; bits != 0) {
        common(static_cast<std::size_t>(j - seed.data()), bits);
      }
      ++i;
      ++j;
    }
  }
}

// Gives every vertex of the seed's sets a row, with room for the sets of the index that hold the
// seed and for more further sets, and records the former: block j of the seed's list takes bits
// 32 j .. 32 j + 31 of the rows, a set of the block the bit of its place in the block, so that
// the row of a vertex is its list ANDed with the seed's, block by block (the lists are read in
// order; the sets' members are not read at all).
Tests build_rows(Committer& committer, const SeedSets& sets, std::int64_t more,
                 bool rows_given = false) {
  const containment::List* const seed_list = containment::list_of(committer.index, sets.seed);
  const std::span<const containment::Block> seed_blocks =
      seed_list == nullptr ? std::span<const containment::Block>{} : seed_list->blocks;
  if (seed_blocks.empty() && more == 0) {
    return Tests::none;
  }
  if (committer.row_of.size() == 0) {
    return Tests::index;
  }
  for (const vertex_t u : rows_given ? std::span<const vertex_t>{} : sets.members) {
    std::uint32_t& row = committer.row_of[static_cast<std::size_t>(u)];
    if (row == 0) {
      committer.row_vertex.push_back(u);
      row = static_cast<std::uint32_t>(committer.row_vertex.size());
    }
  }
  ContainerRows& rows = committer.rows;
  const auto positions = static_cast<std::int64_t>(seed_blocks.size()) * containment::block_sets;
  if (!reset_rows(rows, committer.row_vertex.size(), positions + more, committer.row_bytes)) {
    forget_rows(committer);
    return Tests::index;
  }
  static_assert(word_bits % containment::block_sets == 0);
  constexpr std::size_t blocks_per_word = word_bits / containment::block_sets;
  std::uint64_t* const words = rows.words.data();
  const std::size_t row_words = rows.row_words;
  for (std::size_t r = 0; r < committer.row_vertex.size(); ++r) {
    const containment::List* const list =
        containment::list_of(committer.index, committer.row_vertex[r]);
    if (list == nullptr) {
      continue;
    }
    std::uint64_t* const row = words + r * row_words;
    for_each_common_block(seed_blocks, list->blocks, [&](std::size_t j, std::uint32_t bits) {
      row[j / blocks_per_word] |= std::uint64_t{bits}
                                  << (j % blocks_per_word * containment::block_sets);
    });
  }
  rows.bits = positions;
  summarise_rows(rows, committer.row_vertex.size());
  return Tests::rows;
}

// Whether a container of the rows holds members, whose first is the seed.
bool committed_rows_hold(Committer& committer, std::span<const vertex_t> members) {
  return rows_hold_seed_set(
      committer.rows, members,
      [&](vertex_t u) { return committer.row_of[static_cast<std::size_t>(u)] - 1; },
      committer.tested);
}

}  // namespace

void settle_seed_sets(SeedSets& sets, std::span<const std::int32_t> row_of, std::size_t row_count,
                      std::size_t max_bytes, SettleScratch& scratch,
                      std::span<const std::uint8_t> held) {
  if (sets.settled) {
    return;
  }
  std::vector<std::int64_t>& order = scratch.order;
  commit_order(sets, order);
  // A row for each vertex of the sets, numbered as they come.
  std::vector<std::int32_t>& compact = scratch.compact;
  compact.assign(row_count, -1);
  std::size_t count = 0;
  scratch.row_vertices.clear();
  for (const vertex_t u : sets.members) {
    std::int32_t& row = compact[static_cast<std::size_t>(row_of[static_cast<std::size_t>(u)])];
    if (row < 0) {
      row = static_cast<std::int32_t>(count++);
      scratch.row_vertices.push_back(u);
    }
  }
  const auto row = [&](vertex_t u) {
    return static_cast<std::uint32_t>(
        compact[static_cast<std::size_t>(row_of[static_cast<std::size_t>(u)])]);
  };
  ContainerRows& rows = scratch.rows;
  if (!reset_rows(rows, count, static_cast<std::int64_t>(order.size()), max_bytes)) {
    return;
  }
  scratch.members.clear();
  scratch.ends.clear();
  scratch.earlier.clear();
  for (const std::int64_t i : order) {
    const auto at = static_cast<std::size_t>(i);
    const std::span<const vertex_t> members = set_members(sets, at);
    // A set that no quasi-clique can hold needs no test, by this seed's sets or earlier ones.
    const bool may_be_held = held.empty() || held[at] != 0;
    if (may_be_held && rows_hold_seed_set(rows, members, row, scratch.tested)) {
      continue;
    }
    const std::int64_t bit = rows.bits++;
    for (const vertex_t u : members) {
      set_row_bit(rows, row(u), bit);
    }
    scratch.members.insert(scratch.members.end(), members.begin(), members.end());
    scratch.ends.push_back(static_cast<std::int64_t>(scratch.members.size()));
    scratch.earlier.push_back(may_be_held ? earlier_of(sets, at) : 0);
  }
  sets.members.swap(scratch.members);
  sets.ends.swap(scratch.ends);
  sets.earlier.swap(scratch.earlier);
  sets.settled = true;
  // The rows over the sets kept, for the commit's index.
  const auto row_words = static_cast<std::size_t>(words_for(rows.bits));
  sets.row_vertices.assign(scratch.row_vertices.begin(), scratch.row_vertices.end());
  sets.rows.resize(count * row_words);
  for (std::size_t r = 0; r < count; ++r) {
    std::copy_n(rows.words.begin() + static_cast<std::ptrdiff_t>(r * rows.row_words), row_words,
                sets.rows.begin() + static_cast<std::ptrdiff_t>(r * row_words));
  }
}

void init_committer(Committer& committer, vertex_t num_vertices, const Thresholds& thresholds) {
  // The rows of the commit read the lists alone, never the members of a set.
  containment::init_index(committer.index, num_vertices, containment::Members::dropped);
  committer.record = !thresholds.hereditary;
  committer.order.clear();
  committer.row_vertex.clear();
  committer.rows_seed = -1;
  // Without the row numbers every set asks the index, which answers the same.
  if (!committer.record || !committer.row_of.allocate(static_cast<std::size_t>(num_vertices))) {
    committer.row_of.release();
  }
}

namespace {

// The rows over the seed's subproblem (sets.row_vertices) of the sets written before its first
// part that asks, kept for the seed's later parts: the seed's own sets need no rows, the
// searching thread tested its sets against them.
Tests found_order_rows(Committer& committer, const SeedSets& sets) {
  if (committer.rows_seed == sets.seed) {
    return static_cast<Tests>(committer.rows_tests);
  }
  forget_rows(committer);
  Tests tests = Tests::index;
  if (!sets.row_vertices.empty() && committer.row_of.size() != 0) {
    for (const vertex_t u : sets.row_vertices) {
      committer.row_vertex.push_back(u);
      committer.row_of[static_cast<std::size_t>(u)] =
          static_cast<std::uint32_t>(committer.row_vertex.size());
    }
    tests = build_rows(committer, sets, 0, true);
  }
  committer.rows_seed = sets.seed;
  committer.rows_tests = static_cast<int>(tests);
  return tests;
}

// Commits sets in the order found. Every set of the seed that holds a set came before it, and
// the searching thread dropped those that one of them holds: a set asks what its earlier entry
// names (the earlier seeds' sets by rows, or every set written before by the index). At gamma 1
// every set is maximal.
std::int64_t commit_found_order(Committer& committer, const SeedSets& sets, SetSink sink) {
  std::int64_t written = 0;
  for (std::size_t i = 0; i < sets.ends.size(); ++i) {
    const std::span<const vertex_t> members = set_members(sets, i);
    if (committer.record) {
      const std::uint8_t ask = i < sets.earlier.size() ? sets.earlier[i] : found_order_index;
      Tests tests = Tests::none;
      if (ask == found_order_earlier) {
        tests = found_order_rows(committer, sets);
      } else if (ask != found_order_none) {
        tests = Tests::index;
      }
      if ((tests == Tests::rows && committed_rows_hold(committer, members)) ||
          (tests == Tests::index && containment::has_container(committer.index, members))) {
        continue;
      }
      containment::add_set(committer.index, members);
    }
    sink(members);
    ++written;
  }
  return written;
}

}  // namespace

std::int64_t commit_seed(Committer& committer, const SeedSets& sets, SetSink sink) {
  if (sets.found_order) {
    return commit_found_order(committer, sets, sink);
  }
  if (committer.rows_seed >= 0) {
    forget_rows(committer);
    committer.rows_seed = -1;
  }
  std::vector<std::int64_t>& order = committer.order;
  if (sets.settled) {
    order.resize(sets.ends.size());
    std::iota(order.begin(), order.end(), 0);
  } else {
    commit_order(sets, order);
  }
  std::int64_t written = 0;
  bool asked = false;  // the tests of this seed were chosen
  Tests tests = Tests::none;
  // A settled seed's sets hold none of each other, so they may go into the index together at
  // the end, by their rows when it has them.
  const bool by_rows =
      committer.record && sets.settled && !sets.ends.empty() && !sets.row_vertices.empty();
  std::vector<std::uint64_t>& kept = committer.written;
  if (by_rows) {
    kept.assign(static_cast<std::size_t>(words_for(static_cast<std::int64_t>(sets.ends.size()))),
                0);
  }
  const auto record = [&](std::size_t i, std::span<const vertex_t> members) {
    if (by_rows) {
      kept[i >> word_shift] |= std::uint64_t{1} << (i & word_mask);
    } else {
      containment::add_set(committer.index, members);
    }
  };
  for (std::size_t at = 0; at < order.size(); ++at) {
    const auto i = static_cast<std::size_t>(order[at]);
    const std::span<const vertex_t> members = set_members(sets, i);
    // A settled seed's set that no earlier seed's set can hold needs no test.
    if (committer.record && sets.settled && earlier_of(sets, i) == 0) {
      record(i, members);
    } else if (committer.record) {
      if (!asked) {
        asked = true;
        // A settled seed's sets hold none of each other: only earlier seeds' sets are asked.
        tests = build_rows(committer, sets,
                           sets.settled ? 0 : static_cast<std::int64_t>(order.size() - at));
      }
      if ((tests == Tests::rows && committed_rows_hold(committer, members)) ||
          (tests == Tests::index && containment::has_container(committer.index, members))) {
        continue;
      }
      record(i, members);
      if (tests == Tests::rows && !sets.settled) {
        const std::int64_t bit = committer.rows.bits++;
        for (const vertex_t u : members) {
          set_row_bit(committer.rows, committer.row_of[static_cast<std::size_t>(u)] - 1, bit);
        }
      }
    }
    sink(members);
    ++written;
  }
  forget_rows(committer);
  if (by_rows) {
    containment::add_sets_by_rows(committer.index, sets.row_vertices, sets.rows, kept, sets.ends);
  }
  return written;
}

}  // namespace fast
