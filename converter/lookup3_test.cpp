// Tests of the lookup3 hash functions: published values, the relations between the five
// functions, and keys at every alignment that end exactly where their allocation ends.
#include "converter/lookup3.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string four_score = "Four score and seven years ago";  // 30 bytes: 2 blocks + 6

struct Pair {
  std::uint32_t c;
  std::uint32_t b;
};

Pair little2(const void* key, std::size_t length, std::uint32_t c, std::uint32_t b) {
  lookup3::hashlittle2(key, length, &c, &b);
  return {c, b};
}

Pair word2(const std::uint32_t* k, std::size_t length, std::uint32_t c, std::uint32_t b) {
  lookup3::hashword2(k, length, &c, &b);
  return {c, b};
}

// Bytes that differ from position to position and from the seeds' patterns.
std::vector<unsigned char> sample_bytes(std::size_t length) {
  std::vector<unsigned char> bytes(length);
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<unsigned char>(i * 37 + 11);
  }
  return bytes;
}

TEST(Lookup3, PublishedValues) {
  EXPECT_EQ(lookup3::hashlittle(four_score.data(), 30, 0), 0x17770551U);
  EXPECT_EQ(lookup3::hashlittle(four_score.data(), 30, 1), 0xcd628161U);
  struct Case {
    std::uint32_t pc;
    std::uint32_t pb;
    Pair expected;
  };
  const Case cases[] = {
      {0, 0, {0x17770551, 0xce7226e6}},
      {1, 0, {0xcd628161, 0x6cbea4b3}},
      {0, 1, {0xe3607cae, 0xbd371de4}},
  };
  for (const Case& c : cases) {
    const Pair got = little2(four_score.data(), 30, c.pc, c.pb);
    EXPECT_EQ(got.c, c.expected.c) << "seeds " << c.pc << ", " << c.pb;
    EXPECT_EQ(got.b, c.expected.b) << "seeds " << c.pc << ", " << c.pb;
  }
}

TEST(Lookup3, EmptyKeySkipsMixing) {
  for (const std::uint32_t seed : {0U, 1U, 0xdeadbeefU, 0xffffffffU}) {
    const std::uint32_t start = 0xdeadbeef + seed;
    EXPECT_EQ(lookup3::hashword(nullptr, 0, seed), start) << "seed " << seed;
    EXPECT_EQ(lookup3::hashlittle("", 0, seed), start) << "seed " << seed;
    EXPECT_EQ(lookup3::hashbig("", 0, seed), start) << "seed " << seed;
  }
  const Pair zero_deadbeef = little2("", 0, 0, 0xdeadbeef);
  EXPECT_EQ(zero_deadbeef.c, 0xbd5b7ddeU);
  EXPECT_EQ(zero_deadbeef.b, 0xdeadbeefU);
  const Pair both = little2("", 0, 0xdeadbeef, 0xdeadbeef);
  EXPECT_EQ(both.c, 0x9c093ccdU);
  EXPECT_EQ(both.b, 0xbd5b7ddeU);
  const Pair words = word2(nullptr, 0, 0xdeadbeef, 0xdeadbeef);
  EXPECT_EQ(words.c, 0x9c093ccdU);
  EXPECT_EQ(words.b, 0xbd5b7ddeU);
}

// The word functions have their own loop and tail; on this little-endian target they must
// agree with the byte functions on the same bytes, for tails of one, two and three words.
TEST(Lookup3, WordsAgreeWithLittleEndianBytes) {
  for (std::size_t words = 0; words <= 10; ++words) {
    const std::vector<unsigned char> bytes = sample_bytes(4 * words);
    std::vector<std::uint32_t> k(words);
    if (words > 0) {
      std::memcpy(k.data(), bytes.data(), bytes.size());
    }
    for (const std::uint32_t seed : {0U, 0x9e3779b9U}) {
      EXPECT_EQ(lookup3::hashword(k.data(), words, seed),
                lookup3::hashlittle(bytes.data(), bytes.size(), seed))
          << words << " words, seed " << seed;
      const Pair w = word2(k.data(), words, seed, seed ^ 0x5bd1e995U);
      const Pair l = little2(bytes.data(), bytes.size(), seed, seed ^ 0x5bd1e995U);
      EXPECT_EQ(w.c, l.c) << words << " words, seed " << seed;
      EXPECT_EQ(w.b, l.b) << words << " words, seed " << seed;
    }
  }
}

TEST(Lookup3, ZeroSecondarySeedGivesTheSingleHash) {
  for (std::size_t length = 0; length <= 30; ++length) {
    const std::vector<unsigned char> bytes = sample_bytes(length);
    EXPECT_EQ(little2(bytes.data(), length, 7, 0).c, lookup3::hashlittle(bytes.data(), length, 7))
        << "length " << length;
  }
  const std::uint32_t k[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(word2(k, 5, 7, 0).c, lookup3::hashword(k, 5, 7));
}

// hashbig composes each group of four bytes with the first byte most significant: it is
// hashlittle of the key with every group reversed, the last group zero-padded to four bytes,
// and the seed lowered by the padding (the start value counts the key's length).
TEST(Lookup3, BigEndianIsLittleEndianOfReversedGroups) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::vector<unsigned char> bytes = sample_bytes(length);
    const std::size_t padded = (length + 3) / 4 * 4;
    std::vector<unsigned char> reversed(padded, 0);
    std::copy(bytes.begin(), bytes.end(), reversed.begin());
    for (std::size_t group = 0; group < padded; group += 4) {
      std::reverse(reversed.begin() + static_cast<std::ptrdiff_t>(group),
                   reversed.begin() + static_cast<std::ptrdiff_t>(group + 4));
    }
    const auto padding = static_cast<std::uint32_t>(padded - length);
    EXPECT_EQ(lookup3::hashbig(bytes.data(), length, 5),
              lookup3::hashlittle(reversed.data(), padded, 5 - padding))
        << "length " << length;
    if (length > 0) {
      EXPECT_NE(lookup3::hashbig(bytes.data(), length, 5),
                lookup3::hashlittle(bytes.data(), length, 5))
          << "length " << length;
    }
  }
}

// Every byte of the key reaches the result, at every position of the last block.
TEST(Lookup3, EveryByteCounts) {
  for (std::size_t length = 1; length <= 25; ++length) {
    std::vector<unsigned char> bytes = sample_bytes(length);
    const std::uint32_t little = lookup3::hashlittle(bytes.data(), length, 0);
    const std::uint32_t big = lookup3::hashbig(bytes.data(), length, 0);
    for (std::size_t i = 0; i < length; ++i) {
      bytes[i] ^= 0x80;
      EXPECT_NE(lookup3::hashlittle(bytes.data(), length, 0), little)
          << "length " << length << ", byte " << i;
      EXPECT_NE(lookup3::hashbig(bytes.data(), length, 0), big)
          << "length " << length << ", byte " << i;
      bytes[i] ^= 0x80;
    }
  }
}

// The same key at offsets 0 to 3 from an aligned address gives the same values, whatever
// follows it. The key ends where its allocation ends, so that the sanitizer build catches any
// read past it; a second copy is followed by bytes of its own.
TEST(Lookup3, AnyAlignmentSameValueNoReadPastEnd) {
  for (std::size_t length = 0; length <= 25; ++length) {
    const std::vector<unsigned char> key = sample_bytes(length);
    const std::uint32_t little = lookup3::hashlittle(key.data(), length, 3);
    const Pair pair = little2(key.data(), length, 3, 4);
    const std::uint32_t big = lookup3::hashbig(key.data(), length, 3);
    for (std::size_t offset = 0; offset < 4; ++offset) {
      const auto exact = std::make_unique<unsigned char[]>(offset + length);
      std::copy(key.begin(), key.end(), exact.get() + offset);
      std::vector<unsigned char> trailed(offset + length + 16, 0xa5);
      std::copy(key.begin(), key.end(), trailed.begin() + static_cast<std::ptrdiff_t>(offset));
      for (const unsigned char* at : {exact.get() + offset, trailed.data() + offset}) {
        EXPECT_EQ(lookup3::hashlittle(at, length, 3), little)
            << "length " << length << ", offset " << offset;
        const Pair got = little2(at, length, 3, 4);
        EXPECT_EQ(got.c, pair.c) << "length " << length << ", offset " << offset;
        EXPECT_EQ(got.b, pair.b) << "length " << length << ", offset " << offset;
        EXPECT_EQ(lookup3::hashbig(at, length, 3), big)
            << "length " << length << ", offset " << offset;
      }
    }
  }
}

}  // namespace
