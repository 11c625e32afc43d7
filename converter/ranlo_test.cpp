// Tests of the label converter: the table sizing rule, the label table, whole conversions
// checked against their exact output files, the refused inputs and failures with their exact
// messages, and runs of the program itself for its exit status and standard streams.
#include "converter/ranlo.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include "common/failure.hpp"
#include "converter/lookup3.hpp"
#include "common/test_support.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

// Returns everything the stream holds, wherever its position stands: the rewind goes back to the
// first byte and also makes it legal to read a stream that has just been written. The stream stays
// open, so the caller still has to close it.
std::string read_stream(std::FILE* file) {
  std::rewind(file);
  std::string text;
  // The character is held in an int because fgetc reports the end as a value outside the byte
  // range; kept in a char, a byte 0xff could be mistaken for EOF and cut the text short.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    text += static_cast<char>(c);
  }
  return text;
}

// What one successful conversion leaves behind, as text: the two output files and the summary
// line. The contents are copied out, so a later conversion may overwrite the same temporary files
// without changing an earlier Outcome.
struct Outcome {
  std::string graph;
  std::string key;
  std::string summary;
};

// Converts input in process, with a key file.
Outcome convert(const std::string& input) {
  const std::string in = write_file("in", input);
  const std::string out = temp_path("out");
  const std::string key = temp_path("key");
  std::FILE* summary = std::tmpfile();
  const std::vector<std::string> args = {"ranlo", in, out, key};
  // EXPECT rather than ASSERT, since a googletest ASSERT can only stand in a function returning
  // void. After a wrong status the files are still read, and the caller's comparisons add their
  // own failures.
  EXPECT_EQ(ranlo::run(args, summary), 0);
  // The files can be read here because run closes them before it returns. The summary has to be
  // read before the fclose below, which deletes a tmpfile.
  Outcome outcome{read_file(out), read_file(key), read_stream(summary)};
  std::fclose(summary);
  return outcome;
}

// Runs the conversion that args asks for and returns the message of its failure.
std::string failure_of(const std::vector<std::string>& args) {
  std::FILE* summary = std::tmpfile();
  // Stands in for a message when run returns normally, so that a conversion that wrongly succeeds
  // shows up as a mismatch in the caller's comparison.
  std::string message = "(no failure)";
  try {
    static_cast<void>(ranlo::run(args, summary));
  } catch (const common::Failure& f) {
    // Every refusal passed through this helper must carry status 1. Failures of other types are
    // not caught and end the test by themselves.
    EXPECT_EQ(f.status(), 1) << f.message();
    message = f.message();
  }
  EXPECT_EQ(read_stream(summary), "") << "a failed run prints no summary";
  std::fclose(summary);
  return message;
}

// Checks table_bits at the edges where its result steps up, then checks the load it promises over
// the whole range of record counts.
TEST(TableBits, SizingRule) {
  struct Case {
    std::int32_t lines;
    int bits;
  };
  // Worked values: 47 shifts by 4 to 2, giving 4 + 2 + 1 = 7, while 48 shifts to 3 and gives 4 + 3
  // + 1 = 8. 1000 shifts by 8 to 3, giving 8 + 3 + 1 = 12. The largest count takes all four
  // shifts, 30 in sum, and leaves 1, giving 30 + 1 + 1 = 32. Zero records still give 1 bit, so
  // there is a chain to look in.
  const Case cases[] = {{0, 1},        {1, 2},        {2, 3},
                        {3, 4},        {7, 4},        {8, 5},
                        {11, 5},       {12, 6},       {31, 6},
                        {32, 7},       {47, 7},       {48, 8},
                        {127, 8},      {128, 9},      {191, 9},
                        {192, 10},     {511, 10},     {1000, 12},
                        {1000000, 22}, {1 << 29, 31}, {ranlo::max_records, 32}};
  for (const Case& c : cases) {
    EXPECT_EQ(ranlo::table_bits(c.lines), c.bits) << "lines " << c.lines;
  }
  // Two to about 5.3 chain heads per record, so that a chain holds on average at most one of
  // the (at most two per record) labels.
  for (std::int64_t lines = 1; lines <= ranlo::max_records; lines = lines * 3 / 2 + 1) {
    // The 1 is 64 bits wide because table_bits reaches 32, a shift that a 32-bit value cannot
    // take. The ratio peaks just where the remainder becomes 3, as for 48 records: 256 / 48 =
    // 5.33. It comes nearest to 2 at the largest count, 2^32 / (2^31 - 1).
    const double per_record = static_cast<double>(std::uint64_t{1} << ranlo::table_bits(
                                                      static_cast<std::int32_t>(lines))) /
                              static_cast<double>(lines);
    EXPECT_GE(per_record, 2.0) << "lines " << lines;
    EXPECT_LE(per_record, 5.34) << "lines " << lines;
  }
}

// A table of four chains for many labels: long chains, appended at their tails.
TEST(LabelTable, FirstAppearanceNumbersAndByteComparison) {
  // table_bits(1) is 2, hence four chains. The 209 labels entered below average about 52 to a
  // chain, so most lookups have to walk past other labels and follow the links between nodes.
  ranlo::LabelTable table = ranlo::make_table(1);
  ASSERT_EQ(table.ht.size(), 4U);
  // Labels that a careless comparison would merge: they differ in case, are prefixes of one
  // another, or differ only after a zero byte. The explicit length 3 keeps what follows the zero
  // byte, where a string built from the bare literal would end.
  std::vector<std::string> labels = {
      "Node", "node",    "no", "nod", std::string("a\0b", 3), std::string("a\0c", 3),
      "\xff", "\xff\xfe"};
  for (int i = 0; i < 200; ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "P%d", i * 7919);
    labels.emplace_back(label);
  }
  labels.emplace_back(ranlo::LabelStore::block_size, 'L');  // a block of its own
  // Each label must be reported absent before it is entered, since add_label relies on a slot from
  // a failed lookup and does not search again. The slot is used at once, because a label added to
  // the same chain in between would make its tail out of date.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const ranlo::LabelSlot slot = ranlo::find_label(table, labels[i]);
    ASSERT_EQ(slot.id, -1) << "label " << i;
    EXPECT_EQ(slot.chain, lookup3::hashlittle(labels[i].data(), labels[i].size(), 0) & 3U);
    EXPECT_EQ(ranlo::add_label(table, slot, labels[i]), static_cast<std::int32_t>(i));
  }
  EXPECT_EQ(table.maxid, static_cast<std::int32_t>(labels.size()));
  // A second round after all insertions, when the node array has grown and every chain has its
  // final length. It shows that later additions broke no earlier link, and that nodes[i] still
  // holds label i, including the long one kept in the LabelStore.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The label is looked up through a fresh copy, so a match has to come from the bytes and not
    // from a shared address.
    const ranlo::LabelSlot slot = ranlo::find_label(table, std::string(labels[i]));
    EXPECT_EQ(slot.id, static_cast<std::int32_t>(i)) << "label " << i;
    EXPECT_EQ(ranlo::label_of(table.nodes[i]), labels[i]) << "label " << i;
  }
  // Two near misses: one differs from stored labels in case alone, the other is the first two
  // bytes of "a\0b", so the length must count as well as the bytes.
  EXPECT_EQ(ranlo::find_label(table, "NODE").id, -1);
  EXPECT_EQ(ranlo::find_label(table, std::string("a\0", 2)).id, -1);
}

TEST(Convert, SmallInputs) {
  const std::string big_label(3 * (std::size_t{1} << 20), 'q');  // longer than a read block
  struct Case {
    const char* name;
    std::string input;
    std::string graph;
    std::string key;
  };
  // Each graph starts with the number of vertices and the number of records, so a self-loop gives
  // "1 1" and a repeated edge is counted twice. Weights are expected back character for character,
  // even "abc". The literals around 0xff are split because a hex escape would otherwise take in a
  // following b or a as another digit.
  const Case cases[] = {
      {"empty file", "", "0 0\n", ""},
      {"only white space", " \n\t\r\n\n", "0 0\n", ""},
      {"self-loop", "a a 7\n", "1 1\n0 0 7\n", "0 a\n"},
      {"repeated edge", "x y 1\nx y 1\n", "2 2\n0 1 1\n0 1 1\n", "0 x\n1 y\n"},
      {"path", "x y 1\ny z 2\n", "3 2\n0 1 1\n1 2 2\n", "0 x\n1 y\n2 z\n"},
      {"weights as text", "x y 1.5\ny x abc\n", "2 2\n0 1 1.5\n1 0 abc\n", "0 x\n1 y\n"},
      {"case differs", "Node node 1\n", "2 1\n0 1 1\n", "0 Node\n1 node\n"},
      {"no final newline", "x y 1\ny z 2", "3 2\n0 1 1\n1 2 2\n", "0 x\n1 y\n2 z\n"},
      {"carriage returns", "x y 1\r\ny z 2\r\n", "3 2\n0 1 1\n1 2 2\n", "0 x\n1 y\n2 z\n"},
      {"blank lines", "\n  \t\nx y 1\n\r\n\ny z 2\n\n", "3 2\n0 1 1\n1 2 2\n", "0 x\n1 y\n2 z\n"},
      {"other white space", "\tx \t y\v 1 \f\n", "2 1\n0 1 1\n", "0 x\n1 y\n"},
      {"two columns, weight 1", "a b\nb c 0.5\n\tc  a\n", "3 3\n0 1 1\n1 2 0.5\n2 0 1\n",
       "0 a\n1 b\n2 c\n"},
      {"byte 0xff",
       "a\xff"
       "b c 1\n\xff\xff a\xff"
       "b 2\n",
       "3 2\n0 1 1\n2 0 2\n",
       "0 a\xff"
       "b\n1 c\n2 \xff\xff\n"},
      {"zero byte", std::string("a\0b c 1\na c 2\n", 14), "3 2\n0 1 1\n2 1 2\n",
       std::string("0 a\0b\n1 c\n2 a\n", 14)},
      {"long tokens", "protein-0123456789-abcdefghij 9606.ENSP00000000233 0.12345678901234567890\n",
       "2 1\n0 1 0.12345678901234567890\n",
       "0 protein-0123456789-abcdefghij\n1 9606.ENSP00000000233\n"},
      {"label longer than a block", "a " + big_label + " 1\n" + big_label + " b 2\n",
       "3 2\n0 1 1\n1 2 2\n", "0 a\n1 " + big_label + "\n2 b\n"},
  };
  for (const Case& c : cases) {
    const Outcome got = convert(c.input);
    EXPECT_EQ(got.graph, c.graph) << c.name;
    EXPECT_EQ(got.key, c.key) << c.name;
    // The expected summary is derived from the first line of the expected graph: "3 2" is split at
    // its space and becomes "3 vertices, 2 edges". The table thus needs no fourth column, and the
    // two outputs are held to the same counts.
    const std::string header = c.graph.substr(0, c.graph.find('\n'));
    const std::string vertices = header.substr(0, header.find(' '));
    const std::string edges = header.substr(header.find(' ') + 1);
    std::string summary = vertices;
    summary.append(" vertices, ").append(edges).append(" edges\n");
    EXPECT_EQ(got.summary, summary) << c.name;
  }
}

// Random labels of any non-white-space bytes (0x00 and 0xff among them), random white space
// between the tokens, and enough records that lines cross the read blocks: the output must be
// the first-appearance numbering that a plain map gives.
TEST(Convert, MatchesAPlainMapOnRandomLabels) {
  // The fixed seed makes the same build draw the same input on each run, so a failure can be
  // repeated.
  std::mt19937 random(20240611);
  std::vector<std::string> pool;
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 1 to 40 bytes, on both sides of inline_label (20), so some labels sit in
    // their node and others go to the LabelStore. The spaces are placeholders that the loop below
    // overwrites.
    std::string label(1 + random() % 40, ' ');
    for (char& c : label) {
      // Draws again while the byte is white space, since such a byte would split the label into
      // two tokens. The pool may hold the same short label twice, which does no harm: the map and
      // the converter both number by content.
      do {
        c = static_cast<char>(random() % 256);
      } while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
    }
    pool.push_back(label);
  }
  const char* const gaps[] = {" ", "\t", "  ", " \t "};
  const char* const ends[] = {"\n", "\r\n", " \n", "\n\n"};
  std::string input;
  std::string graph;
  std::string key;
  std::unordered_map<std::string, int> numbers;
  auto number_of = [&](const std::string& label) {
    // The map's size is taken before the insertion, so the first label gets 0 and the next new one
    // 1. For a known label emplace changes nothing and returns the existing entry, and the key
    // gains no line, which keeps the key in number order.
    const auto [it, added] = numbers.emplace(label, static_cast<int>(numbers.size()));
    if (added) {
      key += std::to_string(it->second) + " " + label + "\n";
    }
    return it->second;
  };
  const int records = 80000;
  for (int i = 0; i < records; ++i) {
    // Skewed choice, so that some labels recur often and others once.
    const std::string& a = pool[random() % (1 + random() % pool.size())];
    const std::string& b = pool[random() % pool.size()];
    // The record's index ends the weight, so no two records share one and an edge that is lost,
    // repeated or moved shows in the output.
    const std::string weight = std::to_string(random() % 1000) + "." + std::to_string(i);
    input.append(a).append(gaps[random() % 4]).append(b).append(gaps[random() % 4]);
    input.append(weight).append(ends[random() % 4]);
    // The two numbers are taken in separate statements because the order matters: when both labels
    // are new, the first must get the lower number. Inside one expression, C++ would leave the
    // order of the calls open.
    const int v1 = number_of(a);
    const int v2 = number_of(b);
    graph += std::to_string(v1) + " " + std::to_string(v2) + " " + weight + "\n";
  }
  // The header goes in front at the end, since the number of distinct labels is known only after
  // the last record.
  graph = std::to_string(numbers.size()) + " " + std::to_string(records) + "\n" + graph;
  // A precondition of the test itself: if the read block were enlarged, this would fail instead of
  // letting the test pass without lines that cross blocks.
  ASSERT_GT(input.size(), 3 * common::BlockReader::block_size);
  const Outcome got = convert(input);
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts, which are megabytes
  // long, on a mismatch.
  EXPECT_TRUE(got.graph == graph) << "weighted graph file differs";
  EXPECT_TRUE(got.key == key) << "key file differs";
  EXPECT_EQ(got.summary, std::to_string(numbers.size()) + " vertices, 80000 edges\n");
}

TEST(Convert, RefusesLinesOfOtherThanTwoOrThreeTokens) {
  struct Case {
    std::string input;
    std::string complaint;
  };
  const Case cases[] = {
      {"x y 1\nx y 1 2\n", "line 2 holds 4 tokens"},
      {"x\n", "line 1 holds 1 tokens"},
      {"\n\nx y 1\r\n\na b c d e\r\n", "line 5 holds 5 tokens"},
      {"x y 1\nz", "line 2 holds 1 tokens"},
  };
  for (const Case& c : cases) {
    const std::string in = write_file("bad", c.input);
    // The output file exists beforehand with contents that the conversion would not produce, so
    // that creating or truncating it before the input has been checked would be noticed below.
    const std::string out = write_file("bad_out", "2 1\n0 1 5\n");
    const std::string message = failure_of({"ranlo", in, out});
    EXPECT_EQ(message, "Error in input file \"" + in + "\": " + c.complaint +
                           ", not the 2 or 3 of a record (two labels and an optional weight)\n")
        << "input: " << c.input;
    EXPECT_EQ(read_file(out), "2 1\n0 1 5\n") << "a refused input leaves the output alone";
  }
}

TEST(Convert, ArgumentAndOpenFailures) {
  const std::string in = write_file("good", "x y 1\n");
  const std::string missing_dir = temp_path("no-such-dir") + "/file";
  const std::string usage =
      " <input raw graph file> <output weighted graph file> [output key file]\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The cases follow the steps of a run: the argument count, with "ranlo" as the name when there
  // is not even a program name; opening the input; opening each output; and outputs that coincide
  // with another file. /dev/full opens normally but fails each write for lack of space, so its
  // cases reach the writing itself.
  const Case cases[] = {
      {{"./ranlo"}, "Usage:  ./ranlo" + usage},
      {{"ranlo", in}, "Usage:  ranlo" + usage},
      {{"ranlo", in, "a", "b", "c"}, "Usage:  ranlo" + usage},
      {{}, "Usage:  ranlo" + usage},
      {{"ranlo", missing_dir, temp_path("o")},
       "Error opening input file \"" + missing_dir + "\": No such file or directory\n"},
      {{"ranlo", in, missing_dir},
       "Error opening output file \"" + missing_dir + "\": No such file or directory\n"},
      {{"ranlo", in, temp_path("o"), missing_dir},
       "Error opening key output file \"" + missing_dir + "\": No such file or directory\n"},
      {{"ranlo", in, in},
       "Output file \"" + in + "\" is the same file as the input file \"" + in + "\"\n"},
      {{"ranlo", in, temp_path("o"), in},
       "Key file \"" + in + "\" is the same file as the input file \"" + in + "\"\n"},
      {{"ranlo", in, temp_path("o"), temp_path("o")},
       "Key file \"" + temp_path("o") + "\" is the same file as the output file \"" +
           temp_path("o") + "\"\n"},
      {{"ranlo", in, "/dev/full"}, "Error writing \"/dev/full\": No space left on device\n"},
      {{"ranlo", in, temp_path("o"), "/dev/full"},
       "Error writing \"/dev/full\": No space left on device\n"},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args) {
      command += arg + " ";
    }
    EXPECT_EQ(failure_of(c.args), c.message) << "arguments: " << command;
  }
  // Several cases name the input as output or key file. Opening it for writing would have emptied
  // it, so the refusal has to come before any output is opened.
  EXPECT_EQ(read_file(in), "x y 1\n") << "the input file is never emptied";
}

// Converts the file at in (any path, "-" too) under rules, with a key file.
Outcome convert_path(const std::string& in, const ranlo::ReadRules& rules) {
  const std::string out = temp_path("out");
  const std::string key = temp_path("key");
  std::FILE* summary = std::tmpfile();
  const std::vector<std::string> args = {"ranlo", in, out, key};
  EXPECT_EQ(ranlo::run(args, summary, rules), 0);
  Outcome outcome{read_file(out), read_file(key), read_stream(summary)};
  std::fclose(summary);
  return outcome;
}

// gzip data is decompressed in either form, and the outputs are those of the plain file.
TEST(Convert, GzipInputGivesThePlainFilesOutput) {
  // The middle line is a record here, because the classic rules give '#' no meaning: it is a label
  // like the others, and both conversions must number it.
  const std::string text = "x y 1\n# z 2\ny z 2.5\n";
  const std::string path = temp_path("in.gz");
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(gzwrite(file, text.data(), static_cast<unsigned>(text.size())),
            static_cast<int>(text.size()));
  // gzclose writes out the remaining compressed data and the closing check values, so the file is
  // complete only after this call, and it has to come before the conversion.
  ASSERT_EQ(gzclose(file), Z_OK);
  const Outcome plain = convert(text);
  const Outcome gzip = convert_path(path, {});
  EXPECT_EQ(gzip.graph, plain.graph);
  EXPECT_EQ(gzip.key, plain.key);
  // Cut short, it is refused naming the file.
  const std::string whole = read_file(path);
  // A gzip file ends in 8 bytes of check values, so dropping 6 leaves the compressed data whole
  // and only the ending incomplete. The reader must not take that for a normal end.
  const std::string cut = write_file("cut.gz", whole.substr(0, whole.size() - 6));
  // Only the start of the message is compared: 15 characters up to and including the opening
  // quote, the path, and the closing quote, hence 16 plus the length of the path.
  EXPECT_EQ(failure_of({"ranlo", cut, temp_path("o")}).substr(0, 16 + cut.size()),
            "Error reading \"" + cut + "\"");
}

// The named form reads the input as korvex does: comment lines skipped, and a header line when
// it is told so, when its third column is no number over a number below, or when its labels look
// like column titles and appear on no other line. A first line of other labels stays an edge.
TEST(Convert, NamedFormSkipsCommentsAndHeaders) {
  using ranlo::HeaderRule;
  // Vertex counts show what was skipped. "gene_a gene_b" above two edges leaves 3 vertices, so the
  // titles got no numbers, while "CYP51A1 LSS" does not look like titles and stays an edge, giving
  // 4. In "node1 node2" the second label returns on the next line, which makes the first line an
  // edge. The last two cases show that present and absent override the guess in either direction.
  const struct {
    const char* input;
    HeaderRule header;
    const char* graph;
  } cases[] = {
      {"# a comment\n% another\nx y 1\ny z 2\n", HeaderRule::automatic, "3 2\n0 1 1\n1 2 2\n"},
      {"gene_a\tgene_b\nx y\ny z\n", HeaderRule::automatic, "3 2\n0 1 1\n1 2 1\n"},
      {"protein1 protein2 combined_score\nx y 900\n", HeaderRule::automatic, "2 1\n0 1 900\n"},
      {"CYP51A1 LSS\nx y 1\n", HeaderRule::automatic, "4 2\n0 1 1\n2 3 1\n"},
      {"node1 node2\nnode2 node3\n", HeaderRule::automatic, "3 2\n0 1 1\n1 2 1\n"},
      {"x y abc\ny z def\n", HeaderRule::automatic, "3 2\n0 1 abc\n1 2 def\n"},
      {"# c\nCYP51A1 LSS\nx y 1\n", HeaderRule::present, "2 1\n0 1 1\n"},
      {"gene_a gene_b\nx y\n", HeaderRule::absent, "4 2\n0 1 1\n2 3 1\n"},
  };
  for (const auto& c : cases) {
    const Outcome got = convert_path(write_file("named", c.input),
                                     {.comments_and_header = true, .header = c.header});
    EXPECT_EQ(got.graph, c.graph) << c.input;
  }
}

// Ends a death-test child as the program would end on the failure.
[[noreturn]] void exit_as_program(const common::Failure& f) { std::_Exit(common::report(f)); }

constexpr bool sanitized = test_support::sanitized;

// EXPECT_EXIT runs its statement in a child process, so the address-space limit and the exit end
// with that child and the other tests keep their memory. The pattern is matched against the
// child's standard error and anchored at both ends, so no other output may surround the message.
TEST(ConvertDeathTest, AllocationFailuresEndWithTheirMessages) {
  if (sanitized) {
    GTEST_SKIP() << "the address sanitizer does not run under an address-space limit";
  }
  const std::size_t headroom = std::size_t{64} << 20;
  EXPECT_EXIT(
      {
        test_support::limit_address_space(headroom);
        try {
          // The largest record count asks for 2^32 chain heads of 4 bytes, 16 GiB, far above the
          // 64 MiB of headroom. Should the allocation succeed, the child leaves with status 0 and
          // the expectation of 1 fails.
          static_cast<void>(ranlo::make_table(ranlo::max_records));
        } catch (const common::Failure& f) {
          exit_as_program(f);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(1), "^Error allocating hash table: Cannot allocate memory\n$");
  EXPECT_EXIT(
      {
        ranlo::LabelTable table = ranlo::make_table(1000);
        std::string label(std::size_t{1} << 20, 'x');
        test_support::limit_address_space(headroom);
        try {
          // The table is made before the limit is set, so what runs out is the room for labels.
          // Each label is 1 MiB, more than a sixteenth of a block, and takes a block of its own,
          // so the headroom is used up after some 64 rounds. The loop has no other end than the
          // failure.
          for (int i = 0;; ++i) {
            // Writes the digits of i over the front of the label, making each one new to the
            // table: "9xx..." is followed by "10x...". to_chars adds no terminating zero, and the
            // length stays the same.
            std::to_chars(label.data(), label.data() + 16, i);
            static_cast<void>(ranlo::add_label(table, ranlo::find_label(table, label), label));
          }
        } catch (const common::Failure& f) {
          exit_as_program(f);
        }
      },
      testing::ExitedWithCode(1),
      "^Error allocating string in hash table: Cannot allocate memory\n$");
  // One label of 128 MiB, twice the headroom. A record's views need its line in one piece in the
  // reader's window, so the window has to grow beyond the limit. The file is written by the
  // parent, which is not limited.
  const std::string in = write_file("huge_line", "a " + std::string(2 * headroom, 'b') + " 1\n");
  const std::string out = temp_path("huge_out");
  EXPECT_EXIT(
      {
        test_support::limit_address_space(headroom);
        try {
          static_cast<void>(ranlo::run({{"ranlo", in, out}}, stdout));
        } catch (const common::Failure& f) {
          exit_as_program(f);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(1),
      "^Error allocating temporary storage strings: Cannot allocate memory\n$");
  fs::remove(in);
}

// The real weighted networks, converted and with the weight column dropped, are the numbered
// graph files and label lists that ship beside them.
TEST(Convert, RealWeightedNetworksGiveTheirNumberedGraphs) {
  const fs::path data = KORVEX_DATA_DIR;
  int checked = 0;
  for (const char* network : {"yeast-collins2007", "yeast-gavin2006", "yeast-krogan2006-core"}) {
    const fs::path dir = data / network;
    // A network that is not installed is passed over, and the others are still checked. The test
    // counts as skipped only when none was found.
    if (!fs::exists(dir / "edges_weighted.txt")) {
      continue;
    }
    const std::string out = temp_path("real_out");
    const std::string key = temp_path("real_key");
    std::FILE* summary = std::tmpfile();
    const std::vector<std::string> args = {"ranlo", (dir / "edges_weighted.txt").string(), out,
                                           key};
    ASSERT_EQ(ranlo::run(args, summary), 0) << network;
    std::fclose(summary);
    std::ifstream weighted(out);
    std::string graph;
    std::string line;
    // The first line holds the two counts and has no weight column, so it is copied whole. Cutting
    // it at its last space, as is done for the edges, would lose the number of edges.
    std::getline(weighted, line);
    graph += line + "\n";
    while (std::getline(weighted, line)) {
      // Drops the last column: "0 1 0.5" becomes "0 1".
      graph += line.substr(0, line.rfind(' ')) + "\n";
    }
    EXPECT_TRUE(graph == read_file((dir / "graph.txt").string())) << network;
    EXPECT_TRUE(read_file(key) == read_file((dir / "labels.txt").string())) << network;
    ++checked;
  }
  if (checked == 0) {
    GTEST_SKIP() << "no real networks at " << data;
  }
}

// Runs the program with the shell, after the shell text feed (a command piping into it), and
// returns its exit status and what it wrote to its standard output and error.
test_support::ProgramRun run_program(const std::string& arguments, const std::string& feed = "") {
  // The text goes to a shell, so feed must bring its own trailing pipe sign, and paths in the
  // arguments must hold no spaces or other characters that the shell interprets.
  return test_support::run_command(feed + std::string(RANLO_PROGRAM) + " " + arguments);
}

TEST(Program, ExitStatusAndStreams) {
  const std::string in = write_file("prog_in", "x y 1\ny z 2\n");
  const std::string out = temp_path("prog_out");
  const std::string key = temp_path("prog_key");

  // This run also sets the stage for later checks: its output file must still hold these contents
  // after the missing and the refused input below.
  const test_support::ProgramRun complete = run_program(in + " " + out + " " + key);
  EXPECT_EQ(complete.status, 0);
  EXPECT_EQ(complete.out, "3 vertices, 2 edges\n");
  EXPECT_EQ(complete.err, "");
  EXPECT_EQ(read_file(out), "3 2\n0 1 1\n1 2 2\n");
  EXPECT_EQ(read_file(key), "0 x\n1 y\n2 z\n");

  const test_support::ProgramRun usage = run_program("");
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err, std::string("Usage:  ") + RANLO_PROGRAM +
                           " <input raw graph file> <output weighted graph file> [output key "
                           "file]\n");

  // Standard input, in either form; the named form tells of a header it skipped.
  const std::string stdin_out = temp_path("stdin_out");
  const test_support::ProgramRun from_stdin =
      run_program("- " + stdin_out, "printf 'x y 1\\ny z 2\\n' | ");
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_EQ(read_file(stdin_out), "3 2\n0 1 1\n1 2 2\n");
  // The dash may follow the options. The title line is neither an edge nor a source of vertices,
  // hence 2 vertices and 1 edge, and the notice goes to standard error so that standard output
  // holds just the summary.
  const test_support::ProgramRun titled =
      run_program("-o " + stdin_out + " -", "printf 'source target\\nx y\\n' | ");
  EXPECT_EQ(titled.status, 0) << titled.err;
  EXPECT_EQ(titled.out, "2 vertices, 1 edges\n");
  EXPECT_EQ(titled.err,
            "ranlo: the first line of \"standard input\" was read as a header: source target\n");
  EXPECT_EQ(read_file(stdin_out), "2 1\n0 1 1\n");

  const test_support::ProgramRun missing = run_program(temp_path("no-such-file") + " " + out);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error opening input file \"" + temp_path("no-such-file") +
                             "\": No such file or directory\n");
  EXPECT_EQ(read_file(out), "3 2\n0 1 1\n1 2 2\n") << "the output is not opened";

  const std::string bad = write_file("prog_bad", "x y 1\ny\n");
  const test_support::ProgramRun refused = run_program(bad + " " + out);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "Error in input file \"" + bad +
                             "\": line 2 holds 1 tokens, not the 2 or 3 of a record (two labels "
                             "and an optional weight)\n");
  EXPECT_EQ(read_file(out), "3 2\n0 1 1\n1 2 2\n") << "a refused input leaves the output alone";

  // A pipe cannot be read a second time: refused, not converted to a file without edges.
  const std::string piped = temp_path("piped_out");
  // Unlike "-", which is read into memory once, /dev/stdin is opened by its path like a plain file
  // and read in several passes. The first reading drains the pipe, and the next one finds fewer
  // records than were counted.
  const test_support::ProgramRun pipe = run_program("/dev/stdin " + piped, "printf 'x y 1\\n' | ");
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err,
            "Error in input file \"/dev/stdin\": its records differ from one reading to "
            "the next; it must be a regular file that stays unchanged while it is "
            "converted\n");
  EXPECT_EQ(read_file(piped), "");

  // The named form comes down to the same files; a file named like an option is ./-name.
  const std::string named_forms[] = {in + " -o " + out + " -k " + key,
                                     "--key " + key + " " + in + " " + out,
                                     in + " " + out + " --key=" + key};
  for (const std::string& named : named_forms) {
    // Both files are removed before each form is tried, since the expected contents are the same
    // every time and files left by an earlier run would hide a form that writes nothing.
    std::filesystem::remove(out);
    std::filesystem::remove(key);
    const test_support::ProgramRun r = run_program(named);
    EXPECT_EQ(r.status, 0) << named;
    EXPECT_EQ(r.out, "3 vertices, 2 edges\n") << named;
    EXPECT_EQ(read_file(out), "3 2\n0 1 1\n1 2 2\n") << named;
    EXPECT_EQ(read_file(key), "0 x\n1 y\n2 z\n") << named;
  }

  // The summary is printed after the outputs have been written and closed, so a failed write must
  // leave standard output empty.
  const test_support::ProgramRun full = run_program(in + " /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "");
  EXPECT_EQ(full.err, "Error writing \"/dev/full\": No space left on device\n");
}

}  // namespace
