// The ordered commit of the seeds' sets. Seeds are committed in seed order and a seed's sets
// largest first, so that every maximal set that can contain a set is written before it: a
// superset's first seed is never later, and within a seed it is larger.
#include <algorithm>
#include <bit>
#include <new>
#include <numeric>

#include "fast_search.hpp"

namespace fast {
namespace {

using row_word_t = std::uint64_t;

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

// Sets bit of row (a row number from row_of, 1 + its position).
void set_row_bit(Committer& committer, std::uint32_t row, std::int64_t bit) {
  const std::size_t r = row - 1;
  const auto word = static_cast<std::size_t>(bit / 64);
  committer.rows[r * committer.row_words + word] |= row_word_t{1} << (bit % 64);
  committer.summaries[r * committer.summary_words + word / 64] |= row_word_t{1} << (word % 64);
}

// Gives every vertex of the seed's sets a row and the rows room for the sets of the index that
// hold the seed and for more further sets; fills in the former. Returns false, with no rows
// left, when the rows would pass committer.row_bytes or their memory cannot be had: the index
// then answers for this seed.
bool build_rows(Committer& committer, const SeedSets& sets, std::int64_t more) {
  if (committer.row_of.size() == 0 || committer.index.heads.size() == 0) {
    return false;
  }
  for (const vertex_t u : sets.members) {
    std::uint32_t& row = committer.row_of[static_cast<std::size_t>(u)];
    if (row == 0) {
      committer.row_vertex.push_back(u);
      row = static_cast<std::uint32_t>(committer.row_vertex.size());
    }
  }
  const std::int64_t bits = count_sets_holding(committer.index, sets.seed) + more;
  const auto words = static_cast<std::size_t>((bits + 63) / 64);
  const std::size_t summary_words = (words + 63) / 64;
  const std::size_t count = committer.row_vertex.size();
  const bool fits = words + summary_words <= committer.row_bytes / sizeof(row_word_t) / count;
  bool ready = false;
  if (fits) {
    try {
      if (committer.rows.size() < count * words) {
        committer.rows.resize(count * words);
      }
      if (committer.summaries.size() < count * summary_words) {
        committer.summaries.resize(count * summary_words);
      }
      ready = true;
    } catch (const std::bad_alloc&) {
      ready = false;
    }
  }
  if (!ready) {
    for (const vertex_t u : committer.row_vertex) {
      committer.row_of[static_cast<std::size_t>(u)] = 0;
    }
    committer.row_vertex.clear();
    return false;
  }
  committer.row_words = words;
  committer.summary_words = summary_words;
  committer.row_bits = 0;
  std::fill_n(committer.rows.begin(), count * words, row_word_t{0});
  std::fill_n(committer.summaries.begin(), count * summary_words, row_word_t{0});
  containment::for_each_set_holding(committer.index, sets.seed, [&](std::int64_t k) {
    const std::int64_t bit = committer.row_bits++;
    for (const vertex_t u : containment::members_of(committer.index, k)) {
      const std::uint32_t row = committer.row_of[static_cast<std::size_t>(u)];
      if (row != 0) {
        set_row_bit(committer, row, bit);
      }
    }
  });
  return true;
}

// Records the written set members as the next bit of its vertices' rows.
void add_row_bit(Committer& committer, std::span<const vertex_t> members) {
  const std::int64_t bit = committer.row_bits++;
  for (const vertex_t u : members) {
    set_row_bit(committer, committer.row_of[static_cast<std::size_t>(u)], bit);
  }
}

// Whether a set recorded in the rows holds every vertex of members, whose first is the seed
// (which every recorded set holds): the AND of the other vertices' rows over the words where
// the AND of their summaries has a bit.
bool rows_hold(Committer& committer, std::span<const vertex_t> members) {
  std::vector<std::uint32_t>& tested = committer.tested;
  tested.clear();
  for (const vertex_t u : members.subspan(1)) {
    tested.push_back(committer.row_of[static_cast<std::size_t>(u)] - 1);
  }
  if (tested.empty()) {
    return committer.row_bits > 0;
  }
  const row_word_t* const rows = committer.rows.data();
  const row_word_t* const summaries = committer.summaries.data();
  const std::size_t row_words = committer.row_words;
  const std::size_t summary_words = committer.summary_words;
  const auto used = static_cast<std::size_t>((committer.row_bits + 63) / 64);
  for (std::size_t s = 0; s * 64 < used; ++s) {
    row_word_t candidates = summaries[tested[0] * summary_words + s];
    for (std::size_t i = 1; i < tested.size() && candidates != 0; ++i) {
      candidates &= summaries[tested[i] * summary_words + s];
    }
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t w = s * 64 + static_cast<std::size_t>(std::countr_zero(candidates));
      row_word_t common = rows[tested[0] * row_words + w];
      for (std::size_t i = 1; i < tested.size() && common != 0; ++i) {
        common &= rows[tested[i] * row_words + w];
      }
      if (common != 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void init_committer(Committer& committer, vertex_t num_vertices, const Thresholds& thresholds) {
  containment::init_index(committer.index, num_vertices);
  committer.record = !thresholds.hereditary;
  committer.order.clear();
  committer.row_vertex.clear();
  committer.row_bits = 0;
  // Without the row numbers every open set asks the index, which answers the same.
  if (!committer.record || !committer.row_of.allocate(static_cast<std::size_t>(num_vertices))) {
    committer.row_of.release();
  }
}

std::int64_t commit_seed(Committer& committer, const SeedSets& sets, SetSink& sink) {
  const auto begin = [&sets](std::size_t i) { return i == 0 ? 0 : sets.ends[i - 1]; };
  std::vector<std::int64_t>& order = committer.order;
  order.resize(sets.ends.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
    const auto ia = static_cast<std::size_t>(a);
    const auto ib = static_cast<std::size_t>(b);
    return sets.ends[ia] - begin(ia) > sets.ends[ib] - begin(ib);
  });
  std::int64_t written = 0;
  bool asked = false;  // the rows were tried for this seed
  bool rows = false;   // the rows answer this seed's open sets
  for (std::size_t at = 0; at < order.size(); ++at) {
    const auto index = static_cast<std::size_t>(order[at]);
    const std::span<const vertex_t> members(
        sets.members.data() + begin(index),
        static_cast<std::size_t>(sets.ends[index] - begin(index)));
    if (committer.record) {
      if (!asked) {
        asked = true;
        rows = build_rows(committer, sets, static_cast<std::int64_t>(order.size() - at));
      }
      if (rows ? rows_hold(committer, members)
               : containment::has_container(committer.index, members)) {
        continue;
      }
    }
    if (committer.record) {
      containment::add_set(committer.index, members);
      if (rows) {
        add_row_bit(committer, members);
      }
    }
    sink.write_set(members);
    ++written;
  }
  for (const vertex_t u : committer.row_vertex) {
    committer.row_of[static_cast<std::size_t>(u)] = 0;
  }
  committer.row_vertex.clear();
  return written;
}

}  // namespace fast
