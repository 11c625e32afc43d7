// Tests of the shared failure type, block reader and checked output file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "block_reader.hpp"
#include "failure.hpp"
#include "output_file.hpp"
#include "test_support.hpp"
#include "zeroed_array.hpp"

namespace {

using test_support::temp_path;
using test_support::write_file;

TEST(Failure, FormsCarryExactTextAndStatus) {
  try {
    common::fail(1, "Edge %d has bad vertex %d\n", 3, -2);
    FAIL();
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "Edge 3 has bad vertex -2\n");
    EXPECT_EQ(f.status(), 1);
  }
  try {
    common::fail_system(255, "malloc", ENOMEM);
    FAIL();
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "malloc: Cannot allocate memory\n");
    EXPECT_EQ(f.status(), 255);
  }
}

TEST(ScanNumber, TokensAndStatuses) {
  struct Case {
    std::string text;
    common::ScanStatus status;
    int value;
  };
  const Case cases[] = {
      {"  42 ", common::ScanStatus::ok, 42},   {"\t\n-7\n", common::ScanStatus::ok, -7},
      {"+5", common::ScanStatus::ok, 5},       {"   \n", common::ScanStatus::end, 0},
      {"", common::ScanStatus::end, 0},        {"12x", common::ScanStatus::invalid, 0},
      {"x", common::ScanStatus::invalid, 0},   {"-", common::ScanStatus::invalid, 0},
      {"+-1", common::ScanStatus::invalid, 0}, {"2147483648", common::ScanStatus::out_of_range, 0},
  };
  for (const Case& c : cases) {
    common::BlockReader in;
    ASSERT_TRUE(in.open(write_file("scan", c.text)));
    int value = 0;
    EXPECT_EQ(common::scan_number(in, value), c.status) << "text: '" << c.text << "'";
    EXPECT_EQ(value, c.value) << "text: '" << c.text << "'";
  }
}

TEST(ScanNumber, UnsignedRefusesMinus) {
  common::BlockReader in;
  ASSERT_TRUE(in.open(write_file("unsigned", "-1 4294967295 4294967296")));
  unsigned value = 9;
  EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::invalid);
  in.consume(common::token_length(in));
  EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::ok);
  EXPECT_EQ(value, 4294967295U);
  EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::out_of_range);
}

TEST(ScanNumber, NumbersAcrossBlockBoundariesAndLongTokens) {
  // Numbers of varying width so that tokens straddle every block boundary, then one token
  // longer than a block.
  std::string text;
  long long sum = 0;
  int count = 0;
  for (int i = 0; text.size() < 3 * common::BlockReader::block_size; ++i) {
    text += std::to_string((i % 100003) * 7919 % 100003);
    text += (i % 3 == 0) ? "\n" : " ";
    sum += (i % 100003) * 7919 % 100003;
    ++count;
  }
  text += std::string(common::BlockReader::block_size + 10, '1');
  common::BlockReader in;
  ASSERT_TRUE(in.open(write_file("blocks", text)));
  long long got = 0;
  for (int i = 0; i < count; ++i) {
    int value = 0;
    ASSERT_EQ(common::scan_number(in, value), common::ScanStatus::ok) << "number " << i;
    got += value;
  }
  EXPECT_EQ(got, sum);
  ASSERT_TRUE(common::skip_space(in));
  EXPECT_EQ(common::token_length(in), common::BlockReader::block_size + 10);
  in.rewind();
  int first = -1;
  EXPECT_EQ(common::scan_number(in, first), common::ScanStatus::ok);
  EXPECT_EQ(first, 0);
}

TEST(OutputFile, WritesNumbersAndText) {
  const std::string path = temp_path("out");
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(path));
    out.write_number(-12);
    out.put(' ');
    out.write_number(std::int64_t{1} << 40);
    out.write("\n");
    out.write(std::string(common::OutputFile::buffer_size * 2, 'a'));
    out.close();
  }
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "-12 1099511627776");
  std::getline(in, line);
  EXPECT_EQ(line.size(), common::OutputFile::buffer_size * 2);
}

TEST(OutputFile, FailedWriteIsAFailure) {
  common::OutputFile out;
  ASSERT_TRUE(out.open("/dev/full"));
  out.write("lost\n");
  try {
    out.close();
    FAIL() << "a write to a full device must fail";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "Error writing \"/dev/full\": No space left on device\n");
    EXPECT_EQ(f.status(), 1);
  }
}

TEST(OutputFile, UnopenablePathReportsErrno) {
  common::OutputFile out;
  EXPECT_FALSE(out.open("/nonexistent-dir/x"));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace

namespace {

TEST(ZeroedArray, ZeroFilledMovableAndEmptyAllowed) {
  common::ZeroedArray<std::uint64_t> words;
  ASSERT_TRUE(words.allocate(1 << 20));
  for (std::size_t i = 0; i < words.size(); i += 4096) {
    ASSERT_EQ(words[i], 0U) << "word " << i;
  }
  words[5] = 7;
  common::ZeroedArray<std::uint64_t> moved = std::move(words);
  EXPECT_EQ(moved[5], 7U);
  EXPECT_EQ(words.size(), 0U);  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  ASSERT_TRUE(moved.allocate(0));
  EXPECT_EQ(moved.size(), 0U);
}

TEST(ZeroedArray, ImpossibleSizeFailsWithEnomem) {
  common::ZeroedArray<std::uint64_t> words;
  EXPECT_FALSE(words.allocate(static_cast<std::size_t>(-1) / 4));
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_FALSE(words.allocate(std::size_t{1} << 60));
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_GT(common::physical_memory_bytes(), 0U);
}

}  // namespace
