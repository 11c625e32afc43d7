// Tests of the output formats: every format holds the same sets as the vertex numbers, with the
// numbers, names, sizes, densities and query members of those sets, and JSON strings stay valid
// for any name.
#include "cli/formats.hpp"

#include <gtest/gtest.h>

#include "readers/input_graph.hpp"
#include "testing/test_support.hpp"

namespace {

// a --- b --- c
//  \   /
//    d        (a b d is a triangle; c hangs at b; a and c are query vertices)
const char* const edges = "a b\nb c\nb d\nd a\n";
const std::vector<std::uint8_t> queries = {1, 0, 1, 0};

std::string written(cli::OutputFormat format, const readers::InputGraph& input,
                    const std::vector<std::vector<graph::graph_enum_t>>& sets) {
  const std::string path = test_support::temp_path("out");
  {
    common::OutputFile out;
    EXPECT_TRUE(out.open(path));
    cli::ResultWriter writer;
    writer.format = format;
    writer.G = input.G.get();
    writer.names = input.named ? &input.names : nullptr;
    writer.out = &out;
    writer.is_query = queries;
    cli::write_preamble(writer);
    for (const auto& set : sets) {
      cli::write_result(&writer, set);
    }
    out.close();
    EXPECT_EQ(writer.written, static_cast<std::int64_t>(sets.size()));
  }
  return test_support::read_file(path);
}

TEST(Formats, EveryFormatWritesTheSameSets) {
  const readers::InputGraph input = readers::read_input(test_support::write_file("g", edges), {});
  // Vertices in order of first appearance: a 0, b 1, c 2, d 3.
  const std::vector<std::vector<graph::graph_enum_t>> sets = {{0, 1, 3}, {2, 1}, {3}};
  EXPECT_EQ(written(cli::OutputFormat::numbers, input, sets), "0 1 3\n2 1\n3\n");
  EXPECT_EQ(written(cli::OutputFormat::labels, input, sets), "a b d\nc b\nd\n");
  EXPECT_EQ(written(cli::OutputFormat::tsv, input, sets),
            "group\tsize\tdensity\tquery\tmembers\n1\t3\t1.0000\ta\ta b d\n"
            "2\t2\t1.0000\tc\tc b\n3\t1\t1.0000\t\td\n");
  EXPECT_EQ(written(cli::OutputFormat::jsonl, input, sets),
            "{\"group\":1,\"size\":3,\"density\":1.0000,\"query\":[\"a\"],"
            "\"members\":[\"a\",\"b\",\"d\"]}\n"
            "{\"group\":2,\"size\":2,\"density\":1.0000,\"query\":[\"c\"],"
            "\"members\":[\"c\",\"b\"]}\n"
            "{\"group\":3,\"size\":1,\"density\":1.0000,\"query\":[],"
            "\"members\":[\"d\"]}\n");
  EXPECT_EQ(written(cli::OutputFormat::tsv, input, {{0, 1, 2, 3}}),
            "group\tsize\tdensity\tquery\tmembers\n1\t4\t0.6667\ta c\ta b c d\n");

  const readers::InputGraph numbered =
      readers::read_input(test_support::write_file("n", "3 2\n0 1\n1 2\n"), {});
  EXPECT_EQ(written(cli::OutputFormat::labels, numbered, {{1, 0, 2}}), "1 0 2\n");
  EXPECT_EQ(written(cli::OutputFormat::jsonl, numbered, {{1, 0, 2}}),
            "{\"group\":1,\"size\":3,\"density\":0.6667,\"query\":[0,2],"
            "\"members\":[1,0,2]}\n");
}

TEST(Formats, JsonStringsEscapeWhatJsonCannotHold) {
  EXPECT_EQ(cli::json_string_contents("plain"), "plain");
  EXPECT_EQ(cli::json_string_contents("a\"b\\c"), "a\\\"b\\\\c");
  EXPECT_EQ(cli::json_string_contents("\x1b[2J"), "\\u001b[2J");
  EXPECT_EQ(cli::json_string_contents("\xc3\xa9t\xc3\xa9 \xe5\x86\xac"),
            "\xc3\xa9t\xc3\xa9 \xe5\x86\xac");
  // A byte that is no part of valid UTF-8 is a lone surrogate, which no valid UTF-8 gives: the
  // Latin-1 "caf\xe9" and the UTF-8 "caf\xc3\xa9" print apart.
  EXPECT_EQ(cli::json_string_contents("caf\xe9"), "caf\\udce9") << "a Latin-1 byte";
  EXPECT_EQ(cli::json_string_contents("caf\xc3\xa9"), "caf\xc3\xa9");
  EXPECT_EQ(cli::json_string_contents("\xc0\xaf"), "\\udcc0\\udcaf") << "an overlong form";
  EXPECT_EQ(cli::json_string_contents("\xed\xa0\x80"), "\\udced\\udca0\\udc80") << "a surrogate";
  EXPECT_EQ(cli::json_string_contents("\x9b\xc2\x9b\x31m"), "\\udc9b\\u009b1m") << "C1 controls";
}

}  // namespace
