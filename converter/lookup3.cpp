// The lookup3 mixing and final steps and the five hash functions over them. The key is
// consumed twelve bytes (three words) at a time through mix(); the last one to twelve bytes go
// through final_mix(); an empty remainder skips final_mix() altogether. Words are composed byte
// by byte from the key, so the result does not depend on the key's alignment, and the last
// block is copied into a zero-padded buffer, so no byte past the key's end is ever read (a
// missing byte adds zero, exactly as the published tail cases leave it out).
#include "converter/lookup3.hpp"

#include <bit>
#include <cstring>

namespace lookup3 {
namespace {

// The three words of the hash state.
struct State {
  std::uint32_t a;
  std::uint32_t b;
  std::uint32_t c;
};

// Reversibly mixes three words, so that every input bit affects every output bit.
constexpr void mix(State& s) noexcept {
  s.a -= s.c;
  s.a ^= std::rotl(s.c, 4);
  s.c += s.b;
  s.b -= s.a;
  s.b ^= std::rotl(s.a, 6);
  s.a += s.c;
  s.c -= s.b;
  s.c ^= std::rotl(s.b, 8);
  s.b += s.a;
  s.a -= s.c;
  s.a ^= std::rotl(s.c, 16);
  s.c += s.b;
  s.b -= s.a;
  s.b ^= std::rotl(s.a, 19);
  s.a += s.c;
  s.c -= s.b;
  s.c ^= std::rotl(s.b, 4);
  s.b += s.a;
}

// The final avalanche of the three words into c (and b for the two-result functions).
constexpr void final_mix(State& s) noexcept {
  s.c ^= s.b;
  s.c -= std::rotl(s.b, 14);
  s.a ^= s.c;
  s.a -= std::rotl(s.c, 11);
  s.b ^= s.a;
  s.b -= std::rotl(s.a, 25);
  s.c ^= s.b;
  s.c -= std::rotl(s.b, 16);
  s.a ^= s.c;
  s.a -= std::rotl(s.c, 4);
  s.b ^= s.a;
  s.b -= std::rotl(s.a, 14);
  s.c ^= s.b;
  s.c -= std::rotl(s.b, 24);
}

constexpr std::uint32_t start_value = 0xdeadbeef;

enum class Order { little, big };

// The word made of the four bytes at p in the given byte order.
template <Order order>
std::uint32_t load(const unsigned char* p) noexcept {
  if constexpr (order == Order::little) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
  } else {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
  }
}

// Adds the twelve bytes at k to the three words of the state.
template <Order order>
void add_block(State& s, const unsigned char* k) noexcept {
  s.a += load<order>(k);
  s.b += load<order>(k + 4);
  s.c += load<order>(k + 8);
}

// Runs the byte-string hash over length bytes at key from the state s, whose words already
// hold the start value.
template <Order order>
void hash_bytes(State& s, const void* key, std::size_t length) noexcept {
  const auto* k = static_cast<const unsigned char*>(key);
  while (length > 12) {
    add_block<order>(s, k);
    mix(s);
    length -= 12;
    k += 12;
  }
  if (length == 0) {
    return;
  }
  unsigned char last[12] = {};
  std::memcpy(last, k, length);
  add_block<order>(s, last);
  final_mix(s);
}

// Runs the word-array hash over length words at k from the state s.
void hash_words(State& s, const std::uint32_t* k, std::size_t length) noexcept {
  while (length > 3) {
    s.a += k[0];
    s.b += k[1];
    s.c += k[2];
    mix(s);
    length -= 3;
    k += 3;
  }
  if (length == 0) {
    return;
  }
  std::uint32_t last[3] = {};
  std::memcpy(last, k, length * sizeof(std::uint32_t));
  s.a += last[0];
  s.b += last[1];
  s.c += last[2];
  final_mix(s);
}

constexpr State start(std::uint32_t value) noexcept { return {value, value, value}; }

}  // namespace

std::uint32_t hashword(const std::uint32_t* k, std::size_t length, std::uint32_t initval) noexcept {
  State s = start(start_value + (static_cast<std::uint32_t>(length) << 2) + initval);
  hash_words(s, k, length);
  return s.c;
}

void hashword2(const std::uint32_t* k, std::size_t length, std::uint32_t* pc,
               std::uint32_t* pb) noexcept {
  State s = start(start_value + static_cast<std::uint32_t>(length << 2) + *pc);
  s.c += *pb;
  hash_words(s, k, length);
  *pc = s.c;
  *pb = s.b;
}

std::uint32_t hashlittle(const void* key, std::size_t length, std::uint32_t initval) noexcept {
  State s = start(start_value + static_cast<std::uint32_t>(length) + initval);
  hash_bytes<Order::little>(s, key, length);
  return s.c;
}

void hashlittle2(const void* key, std::size_t length, std::uint32_t* pc,
                 std::uint32_t* pb) noexcept {
  State s = start(start_value + static_cast<std::uint32_t>(length) + *pc);
  s.c += *pb;
  hash_bytes<Order::little>(s, key, length);
  *pc = s.c;
  *pb = s.b;
}

std::uint32_t hashbig(const void* key, std::size_t length, std::uint32_t initval) noexcept {
  State s = start(start_value + static_cast<std::uint32_t>(length) + initval);
  hash_bytes<Order::big>(s, key, length);
  return s.c;
}

}  // namespace lookup3
