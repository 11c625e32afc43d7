// The ordered commit of the seeds' sets. Seeds are committed in seed order and a seed's sets
// largest first, so that every maximal set that can contain a set is written before it: a
// superset's first seed is never later, and within a seed it is larger.
#include <algorithm>
#include <bit>
#include <numeric>

#include "fast_search.hpp"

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

// The sets of the index that hold vertex.
std::int64_t count_sets_holding(const containment::Index& index, vertex_t vertex) {
  std::int64_t count = 0;
  if (const containment::List* list = containment::list_of(index, vertex); list != nullptr) {
    for (const containment::Block& entry : list->blocks) {
      count += std::popcount(entry.bits);
    }
  }
  return count;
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

// Gives every vertex of the seed's sets a row, with room for the sets of the index that hold the
// seed and for more further sets, and records the former.
Tests build_rows(Committer& committer, const SeedSets& sets, std::int64_t more) {
  const std::int64_t holding = count_sets_holding(committer.index, sets.seed);
  if (holding == 0 && more == 0) {
    return Tests::none;
  }
  if (committer.row_of.size() == 0 || committer.index.heads.size() == 0) {
    return Tests::index;
  }
  for (const vertex_t u : sets.members) {
    std::uint32_t& row = committer.row_of[static_cast<std::size_t>(u)];
    if (row == 0) {
      committer.row_vertex.push_back(u);
      row = static_cast<std::uint32_t>(committer.row_vertex.size());
    }
  }
  ContainerRows& rows = committer.rows;
  if (!reset_rows(rows, committer.row_vertex.size(), holding + more, committer.row_bytes)) {
    forget_rows(committer);
    return Tests::index;
  }
  // The rows' words first, then their summaries from the words, so that a member costs one
  // store.
  std::uint64_t* const words = rows.words.data();
  const std::uint32_t* const row_of = committer.row_of.data();
  const std::size_t row_words = rows.row_words;
  std::int64_t bit = 0;
  containment::for_each_set_holding(committer.index, sets.seed, [&](std::int64_t k) {
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    const auto word = static_cast<std::size_t>(bit / 64);
    for (const vertex_t u : containment::members_of(committer.index, k)) {
      const std::uint32_t row = row_of[static_cast<std::size_t>(u)];
      if (row != 0) {
        words[(row - 1) * row_words + word] |= mask;
      }
    }
    ++bit;
  });
  rows.bits = bit;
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
                      std::size_t max_bytes, SettleScratch& scratch) {
  if (sets.settled) {
    return;
  }
  std::vector<std::int64_t>& order = scratch.order;
  commit_order(sets, order);
  // A row for each vertex of the sets, numbered as they come.
  std::vector<std::int32_t>& compact = scratch.compact;
  compact.assign(row_count, -1);
  std::size_t count = 0;
  for (const vertex_t u : sets.members) {
    std::int32_t& row = compact[static_cast<std::size_t>(row_of[static_cast<std::size_t>(u)])];
    if (row < 0) {
      row = static_cast<std::int32_t>(count++);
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
    const std::span<const vertex_t> members = set_members(sets, static_cast<std::size_t>(i));
    if (rows_hold_seed_set(rows, members, row, scratch.tested)) {
      continue;
    }
    const std::int64_t bit = rows.bits++;
    for (const vertex_t u : members) {
      set_row_bit(rows, row(u), bit);
    }
    scratch.members.insert(scratch.members.end(), members.begin(), members.end());
    scratch.ends.push_back(static_cast<std::int64_t>(scratch.members.size()));
    scratch.earlier.push_back(earlier_of(sets, static_cast<std::size_t>(i)));
  }
  sets.members.swap(scratch.members);
  sets.ends.swap(scratch.ends);
  sets.earlier.swap(scratch.earlier);
  sets.settled = true;
}

void init_committer(Committer& committer, vertex_t num_vertices, const Thresholds& thresholds) {
  containment::init_index(committer.index, num_vertices);
  committer.record = !thresholds.hereditary;
  committer.order.clear();
  committer.row_vertex.clear();
  // Without the row numbers every set asks the index, which answers the same.
  if (!committer.record || !committer.row_of.allocate(static_cast<std::size_t>(num_vertices))) {
    committer.row_of.release();
  }
}

std::int64_t commit_seed(Committer& committer, const SeedSets& sets, SetSink& sink) {
  if (sets.found_order) {
    // Every set of the seed that holds a set came before it, so the index answers for both the
    // earlier seeds' sets and this seed's. At gamma 1 every set is maximal.
    std::int64_t written = 0;
    for (std::size_t i = 0; i < sets.ends.size(); ++i) {
      const std::span<const vertex_t> members = set_members(sets, i);
      if (committer.record) {
        if (containment::has_container(committer.index, members)) {
          continue;
        }
        containment::add_set(committer.index, members);
      }
      sink.write_set(members);
      ++written;
    }
    return written;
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
  for (std::size_t at = 0; at < order.size(); ++at) {
    const auto i = static_cast<std::size_t>(order[at]);
    const std::span<const vertex_t> members = set_members(sets, i);
    // A settled seed's set that no earlier seed's set can hold needs no test.
    if (committer.record && sets.settled && earlier_of(sets, i) == 0) {
      containment::add_set(committer.index, members);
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
      containment::add_set(committer.index, members);
      if (tests == Tests::rows && !sets.settled) {
        const std::int64_t bit = committer.rows.bits++;
        for (const vertex_t u : members) {
          set_row_bit(committer.rows, committer.row_of[static_cast<std::size_t>(u)] - 1, bit);
        }
      }
    }
    sink.write_set(members);
    ++written;
  }
  forget_rows(committer);
  return written;
}

}  // namespace fast
