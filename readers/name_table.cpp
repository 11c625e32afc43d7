// The name table and the search for the names nearest to a misspelt one.
#include "readers/name_table.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <limits>

#include "common/failure.hpp"
#include "common/mix_bits.hpp"
#include "common/run_threads.hpp"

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

void refuse_too_many_names() {
  common::fail(1, "Too many vertex names: a graph holds at most %d vertices\n",
               std::numeric_limits<graph_enum_t>::max());
}

NameTable::Key NameTable::key_of(std::string_view name) noexcept {
  constexpr std::size_t longest_integer = 19;  // below 10^19 < 2^64
  if (!name.empty() && name.size() <= longest_integer && (name[0] != '0' || name.size() == 1)) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < name.size(); ++i) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(name[i])) - '0';
      if (digit > 9) {
        break;
      }
      value = value * 10 + digit;
    }
    if (i == name.size()) {
      return {value, integer_tag};
    }
  }
  if (name.size() <= short_length) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, name.data(), name.size());
    // Hash bits, short_bit and the length (never 15, so never integer_tag).
    const std::uint64_t mixed = common::mix_bits(bytes ^ name.size());
    const std::uint32_t tag = (static_cast<std::uint32_t>(mixed >> 32) & ~short_length_mask) |
                              short_bit | static_cast<std::uint32_t>(name.size());
    return {bytes, tag};
  }
  const std::uint64_t hash = std::hash<std::string_view>{}(name);
  const auto tag = static_cast<std::uint32_t>(hash ^ (hash >> 32)) & ~short_bit;
  return {std::min<std::uint64_t>(name.size(), length_cap), tag};
}

// The first slot to probe: the bits of an integer's value or a short name's bytes, or of a long
// name's hash, mixed, so that integer ids with regular gaps spread over the table.
std::size_t NameTable::home_of(std::uint64_t key, std::uint32_t tag, std::size_t mask) noexcept {
  return static_cast<std::size_t>(common::mix_bits(key_is_name(tag) ? key : tag)) & mask;
}

std::size_t NameTable::slot_of(std::string_view name, const Key& key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home_of(key.key, key.tag, mask);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == 0) {
      return i;
    }
    if (slot.tag != key.tag) {
      continue;
    }
    if (key_is_name(key.tag)) {
      if (slot.key == key.key) {
        return i;
      }
      continue;
    }
    const std::uint64_t length = slot.key & length_cap;
    if (length == length_cap) {
      if (this->name(static_cast<graph_enum_t>(slot.entry - 1)) == name) {
        return i;
      }
    } else if (length == key.key &&
               std::string_view(arena_.data() + (slot.key >> length_bits), length) == name) {
      return i;
    }
  }
}

// Doubles the table (at least 1024 slots), keeping it at most half full; the new slots are
// fetched a few entries ahead.
void NameTable::grow() {
  const std::size_t size = std::max<std::size_t>(1024, 2 * slots_.size());
  std::vector<Slot, common::HugePageAllocator<Slot>> slots(size);
  const std::size_t mask = size - 1;
  for (std::size_t j = 0; j < slots_.size(); ++j) {
    if (j + fetch_distance < slots_.size() && slots_[j + fetch_distance].entry != 0) {
      const Slot& ahead = slots_[j + fetch_distance];
      __builtin_prefetch(&slots[home_of(ahead.key, ahead.tag, mask)]);
    }
    const Slot& slot = slots_[j];
    if (slot.entry == 0) {
      continue;
    }
    std::size_t i = home_of(slot.key, slot.tag, mask);
    while (slots[i].entry != 0) {
      i = (i + 1) & mask;
    }
    slots[i] = slot;
  }
  slots_ = std::move(slots);
}

void NameTable::reserve_for(std::size_t count) {
  while (2 * (ends_.size() + count) > slots_.size()) {
    grow();
  }
}

graph_enum_t NameTable::intern_keyed(std::string_view name, const Key& key) {
  const std::size_t slot = slot_of(name, key);
  if (slots_[slot].entry != 0) {
    return static_cast<graph_enum_t>(slots_[slot].entry - 1);
  }
  if (ends_.size() >= static_cast<std::size_t>(std::numeric_limits<graph_enum_t>::max())) {
    refuse_too_many_names();
  }
  const auto id = static_cast<graph_enum_t>(ends_.size());
  arena_.insert(arena_.end(), name.begin(), name.end());
  ends_.push_back(arena_.size());
  slots_[slot] = slot_for(id, key);
  return id;
}

NameTable::Slot NameTable::slot_for(graph_enum_t id, const Key& key) const noexcept {
  std::uint64_t stored = key.key;  // an integer's value, or a short name's bytes
  if (!key_is_name(key.tag)) {
    const auto i = static_cast<std::size_t>(id);
    const std::uint64_t begin = ends_[i] - key.key;
    const bool fits = key.key < length_cap && begin < (std::uint64_t{1} << (64 - length_bits));
    stored = fits ? begin << length_bits | key.key : length_cap;
  }
  return {stored, static_cast<std::uint32_t>(id) + 1, key.tag};
}

void NameTable::place_in_range(std::span<const Slot> placed, std::size_t last,
                               std::vector<Slot>& deferred) {
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : placed) {
    std::size_t i = home_of(slot.key, slot.tag, mask);
    while (i < last && slots_[i].entry != 0) {
      ++i;
    }
    if (i == last) {
      deferred.push_back(slot);
      continue;
    }
    slots_[i] = slot;
  }
}

NameTable NameTable::of_distinct(std::span<const std::string_view> names, int threads) {
  NameTable table = unindexed(names, threads);
  table.index_names(threads);
  return table;
}

// The bytes are copied by ranges of names, one per thread.
NameTable NameTable::unindexed(std::span<const std::string_view> names, int threads) {
  NameTable table;
  const std::size_t count = names.size();
  const int parts = common::threads_for(count, threads);
  const auto part_count = static_cast<std::size_t>(parts);
  table.ends_.resize(count);
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    total += names[i].size();
    table.ends_[i] = total;
  }
  table.arena_.resize(total);
  common::run_threads(parts, [&](int t) {
    const auto p = static_cast<std::size_t>(t);
    for (std::size_t i = count * p / part_count; i < count * (p + 1) / part_count; ++i) {
      std::memcpy(table.arena_.data() + table.ends_[i] - names[i].size(), names[i].data(),
                  names[i].size());
    }
  });
  return table;
}

// Each thread takes a range of the names, in order, and sorts their slots by the range of the
// table their home lies in (ranges small enough to stay in the caches while they are filled);
// then each thread fills its share of the ranges, each range with its names in number order,
// probing within the range only. A name that runs past the end of its range is placed afterwards
// on the calling thread, probing the whole table, once every range is filled: as in any
// linear-probing table, no empty slot then lies between a name's home and its slot.
void NameTable::index_names(int threads) {
  const auto count = static_cast<std::size_t>(size());
  const int parts = common::threads_for(count, threads);
  const auto part_count = static_cast<std::size_t>(parts);
  std::size_t slot_count = 1024;
  while (2 * count > slot_count) {
    slot_count *= 2;
  }
  slots_.assign(slot_count, Slot{});
  const std::size_t mask = slot_count - 1;
  constexpr std::size_t range_slots = 4096;  // 64 KB of slots
  const std::size_t ranges = std::max(part_count, slot_count / range_slots);
  // by[t * ranges + r]: the slots of thread t's names whose home is in range r
  std::vector<std::vector<Slot>> by(part_count * ranges);
  common::run_threads(parts, [&](int t) {
    const auto p = static_cast<std::size_t>(t);
    for (std::size_t i = count * p / part_count; i < count * (p + 1) / part_count; ++i) {
      const Key key = key_of(name(static_cast<graph_enum_t>(i)));
      const std::size_t home = home_of(key.key, key.tag, mask);
      by[p * ranges + home * ranges / slot_count].push_back(
          slot_for(static_cast<graph_enum_t>(i), key));
    }
  });
  std::vector<std::vector<Slot>> deferred(part_count);
  common::run_threads(parts, [&](int t) {
    const auto p = static_cast<std::size_t>(t);
    for (std::size_t r = ranges * p / part_count; r < ranges * (p + 1) / part_count; ++r) {
      for (std::size_t from = 0; from < part_count; ++from) {
        place_in_range(by[from * ranges + r], slot_count * (r + 1) / ranges, deferred[p]);
        by[from * ranges + r] = std::vector<Slot>();
      }
    }
  });
  for (const std::vector<Slot>& left : deferred) {
    for (const Slot& slot : left) {
      std::size_t i = home_of(slot.key, slot.tag, mask);
      while (slots_[i].entry != 0) {
        i = (i + 1) & mask;
      }
      slots_[i] = slot;
    }
  }
}

graph_enum_t NameTable::intern(std::string_view name) {
  reserve_for(1);
  return intern_keyed(name, key_of(name));
}

// A software pipeline: the key of name i + fetch_distance is taken and its slot fetched while
// name i is interned, so that about fetch_distance table reads are under way at any time; for a
// name that is no integer, whose bytes are compared on a match, the bytes of the name its first
// slot holds are fetched half that distance ahead. The table does not grow inside a call, so a
// fetched slot stays where it was fetched; the fetches are hints only, the lookup is intern's.
void NameTable::intern_all(std::span<const std::string_view> names, std::span<graph_enum_t> ids) {
  reserve_for(names.size());
  const std::size_t mask = slots_.size() - 1;
  Key keys[fetch_distance];  // the key of name i at i % fetch_distance
  const auto fetch_slot = [&](std::size_t i) {
    keys[i % fetch_distance] = key_of(names[i]);
    const Key& key = keys[i % fetch_distance];
    __builtin_prefetch(&slots_[home_of(key.key, key.tag, mask)]);
  };
  const auto fetch_bytes = [&](std::size_t i) {
    const Key& key = keys[i % fetch_distance];
    if (key_is_name(key.tag)) {
      return;
    }
    const Slot& slot = slots_[home_of(key.key, key.tag, mask)];
    if (slot.entry != 0 && slot.tag == key.tag) {
      __builtin_prefetch(arena_.data() + (slot.key >> length_bits));
    }
  };
  const std::size_t count = names.size();
  constexpr std::size_t half = fetch_distance / 2;
  for (std::size_t i = 0; i < count + fetch_distance; ++i) {
    if (i >= fetch_distance) {  // before fetch_slot(i) takes the place of its key
      const std::size_t j = i - fetch_distance;
      ids[j] = intern_keyed(names[j], keys[j % fetch_distance]);
    }
    if (i < count) {
      fetch_slot(i);
    }
    if (i >= half && i - half < count) {
      fetch_bytes(i - half);
    }
  }
}

std::optional<graph_enum_t> NameTable::find(std::string_view name) const {
  if (slots_.empty()) {
    return std::nullopt;
  }
  const std::size_t slot = slot_of(name, key_of(name));
  if (slots_[slot].entry == 0) {
    return std::nullopt;
  }
  return static_cast<graph_enum_t>(slots_[slot].entry - 1);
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
