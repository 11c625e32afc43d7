// Tests of the clique file reader: the lines it returns, line ends of both kinds, lines split
// across reading blocks, and the message for each kind of line that is not in the format.
#include "checker/clique_file.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/failure.hpp"
#include "testing/test_support.hpp"

namespace tarnic {
namespace {

using Lines = std::vector<std::vector<std::int32_t>>;

// All lines of the file at path, read with read_clique_line.
Lines read_all(const std::string& path) {
  CliqueFile file;
  open_clique_file(file, path);
  Lines lines;
  std::vector<std::int32_t> line;
  while (read_clique_line(file, [&line](std::int32_t vertex) { line.push_back(vertex); })) {
    lines.push_back(line);
    line.clear();
  }
  EXPECT_EQ(file.line, static_cast<std::int64_t>(lines.size()));
  return lines;
}

// The failure message for the file with the given content, or "" when it reads without one.
std::string failure_of(const std::string& content) {
  const std::string path = test_support::write_file("clique", content);
  try {
    read_all(path);
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.status(), 1);
    std::string message = f.message();
    // Show the messages without the file name, which differs from test to test.
    const std::string quoted = "\"" + path + "\"";
    message.replace(message.find(quoted), quoted.size(), "F");
    return message;
  }
  return "";
}

TEST(CliqueFile, ReadsTheLinesInOrder) {
  struct Case {
    const char* name;
    std::string content;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"one number", "0\n", {{0}}},
      {"lines of several numbers", "3 1 4\n1 5\n9\n", {{3, 1, 4}, {1, 5}, {9}}},
      {"carriage returns before the line feeds", "1 2\r\n3\r\n", {{1, 2}, {3}}},
      {"last line without a line feed", "1 2\n3 4", {{1, 2}, {3, 4}}},
      {"last line of one number without a line feed", "7", {{7}}},
      {"carriage return line end, last line without one", "1\r\n2", {{1}, {2}}},
      {"leading zeros", "007 0 10\n", {{7, 0, 10}}},
      {"largest vertex number", "2147483647 0\n", {{2147483647, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_all(test_support::write_file("clique", c.content)), c.lines) << c.name;
  }
}

TEST(CliqueFile, RefusesLinesNotInTheFormat) {
  struct Case {
    std::string content;
    std::string message;
  };
  const std::string neither = ", which is neither a digit, a blank nor a line end\n";
  const std::vector<Case> cases = {
      {"\n", "Line 1 of clique file F is empty\n"},
      {"1 2\n\n3\n", "Line 2 of clique file F is empty\n"},
      {"1\n\r\n", "Line 2 of clique file F is empty\n"},
      {" 1\n", "Line 1 of clique file F starts with a blank\n"},
      {"1  2\n", "Line 1 of clique file F has two blanks in a row\n"},
      {"1\n2 \n", "Line 2 of clique file F ends with a blank\n"},
      {"1 2 ", "Line 1 of clique file F ends with a blank\n"},
      {"1 -2\n", "Line 1 of clique file F holds '-'" + neither},
      {"1 2x\n", "Line 1 of clique file F holds 'x'" + neither},
      {"1\t2\n", "Line 1 of clique file F holds the byte 0x09" + neither},
      {"1\n2\xff\n", "Line 2 of clique file F holds the byte 0xff" + neither},
      {std::string("1\0002\n", 4), "Line 1 of clique file F holds the byte 0x00" + neither},
      {"1\r2\n",
       "Line 1 of clique file F holds a carriage return that is not followed by a line feed\n"},
      {"1\r\r\n",
       "Line 1 of clique file F holds a carriage return that is not followed by a line feed\n"},
      {"1\n2\r",
       "Line 2 of clique file F holds a carriage return that is not followed by a line feed\n"},
      {"2147483648\n", "Line 1 of clique file F holds a vertex number larger than 2147483647\n"},
      {"1\n2 99999999999999999999999\n",
       "Line 2 of clique file F holds a vertex number larger than 2147483647\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_of(c.content), c.message) << "content: \"" << c.content << "\"";
  }
}

// Lines around the end of the first reading block: a number and a carriage return line end
// split by the block boundary are read as if they were not.
TEST(CliqueFile, LinesAcrossTheBlockBoundary) {
  const std::size_t block = common::BlockReader::block_size;
  // Lines of "1\n" filling length bytes, so that what follows starts at that offset.
  const auto ones = [](std::size_t length) {
    std::string text;
    while (text.size() < length) {
      text += "1\n";
    }
    return text;
  };
  // The carriage return is the block's last byte, its line feed the next block's first.
  std::string split_return = ones(block - 4);
  ASSERT_EQ(split_return.size(), block - 4);
  split_return += "2 3\r\n45\n";
  Lines lines = read_all(test_support::write_file("return", split_return));
  ASSERT_EQ(lines.size(), (block - 4) / 2 + 2);
  EXPECT_EQ(lines[lines.size() - 2], (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(lines.back(), std::vector<std::int32_t>{45});

  // A number whose digits lie on both sides of the boundary.
  std::string split_number = ones(block - 2);
  split_number += "123456\n";
  lines = read_all(test_support::write_file("number", split_number));
  EXPECT_EQ(lines.back(), std::vector<std::int32_t>{123456});

  // A carriage return at the end of a block that is followed by something else.
  std::string lone = ones(block - 2);
  lone += "5\r6\n";
  EXPECT_EQ(failure_of(lone), "Line " + std::to_string((block - 2) / 2 + 1) +
                                  " of clique file F holds a carriage return that is not "
                                  "followed by a line feed\n");
}

TEST(CliqueFile, RewindStartsAgainAtTheFirstLine) {
  CliqueFile file;
  open_clique_file(file, test_support::write_file("clique", "1 2\n3\n"));
  std::vector<std::int32_t> seen;
  const auto add = [&seen](std::int32_t vertex) { seen.push_back(vertex); };
  ASSERT_TRUE(read_clique_line(file, add));
  ASSERT_TRUE(read_clique_line(file, add));
  ASSERT_FALSE(read_clique_line(file, add));
  rewind_clique_file(file);
  EXPECT_EQ(file.line, 0);
  ASSERT_TRUE(read_clique_line(file, add));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3, 1, 2}));
  EXPECT_EQ(file.line, 1);
}

TEST(CliqueFile, AFileThatCannotBeOpenedIsNamed) {
  const std::string path = test_support::temp_path("missing");
  CliqueFile file;
  try {
    open_clique_file(file, path);
    FAIL() << "no failure";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.status(), 1);
    EXPECT_EQ(f.message(),
              "Unable to open clique file \"" + path + "\": No such file or directory\n");
  }
}

}  // namespace
}  // namespace tarnic
