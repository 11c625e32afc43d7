// The label converter ranlo: turns a raw graph file (an edge list whose vertices are text
// labels and whose edges carry a weight) into a weighted graph file whose vertices are numbered
// from 0 in order of first appearance, and optionally writes a key file from numbers to labels.
// A plain file is read three times in sequence (a record count and two passes over the records)
// and never held in memory; only the distinct labels are. Gzip data and standard input are read
// once, whole, into memory, and the passes go over that.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/block_reader.hpp"
#include "common/huge_pages.hpp"
#include "common/output_file.hpp"

namespace ranlo {

// Counts and vertex numbers are written with "%d", so a file may hold at most this many
// records, and at most this many distinct labels.
constexpr std::int32_t max_records = INT32_MAX;
constexpr std::int32_t max_labels = INT32_MAX;

// The base-2 logarithm of the number of chain heads for a file of lines records: with t =
// lines, each shift s of 16, 8, 4, 2 that leaves t non-zero adds s and shifts t; then t + 1 is
// added. Gives 2 to about 5.3 chain heads per record; at most 32 for any lines >= 0.
[[nodiscard]] int table_bits(std::int32_t lines) noexcept;

// Copies of the labels too long to be held in their node, kept in blocks that never move, so
// that a view of a copy stays valid as long as the store. A label longer than a sixteenth of
// a block gets a block of its own.
struct LabelStore {
  static constexpr std::size_t block_size = std::size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> blocks;
  char* room = nullptr;  // the unused bytes at the end of the last block
  std::size_t room_size = 0;
};

// Copies label into the store and returns the view of the copy. May throw std::bad_alloc.
[[nodiscard]] std::string_view store_label(LabelStore& store, std::string_view label);

// The longest label that a node holds in itself.
constexpr std::uint32_t inline_label = 20;

// One node of the label table: a label and the vertex number it was given. The node's own
// copy of the label is str itself for a label of at most inline_label bytes; a longer label
// is copied to the table's LabelStore, and str holds the copy's address and length. A node
// takes 32 bytes, so that it and its short label lie in one cache line.
struct alignas(32) LL {
  std::int32_t id;       // the vertex number of the label
  std::uint32_t next;    // position + 1 in LabelTable::nodes of the next node, 0 at the tail
  std::uint32_t length;  // the label's length when held in str, else inline_label + 1
  char str[inline_label];
};
using sepchain = LL;
static_assert(sizeof(LL) == 32);

// The label that node holds.
[[nodiscard]] std::string_view label_of(const LL& node) noexcept;

// The chained hash table of the labels seen so far. A label lives in the chain whose index is
// its hashlittle value (seed 0) masked to the low hashbits bits; new nodes go to the tail of
// their chain, and a label is held at most once. Invariant: nodes are in number order
// (nodes[i].id == i), so they also give the label of every number, and maxid == nodes.size().
struct LabelTable {
  int hashbits = 0;
  std::uint32_t mask = 0;  // 2^hashbits - 1
  // The chain heads: the position + 1 in nodes of each chain's first node, 0 when empty.
  std::vector<std::uint32_t, common::HugePageAllocator<std::uint32_t>> ht;
  std::vector<LL, common::HugePageAllocator<LL>> nodes;
  std::int32_t maxid = 0;  // the number of labels, which is also the next number to give
  LabelStore store;
};

// Makes the empty table for a file of lines records (2^table_bits(lines) empty chains).
// Fails with "Error allocating hash table" in the system form when it cannot be allocated.
[[nodiscard]] LabelTable make_table(std::int32_t lines);

// Where a label is or would go: its number when the table holds it, else -1, with the chain
// and the position + 1 of that chain's last node (0 for an empty chain).
struct LabelSlot {
  std::int32_t id;
  std::uint32_t chain;
  std::uint32_t tail;
};

// The chain of label: its hashlittle value with seed 0, masked to the low hashbits bits.
[[nodiscard]] std::uint32_t chain_of(const LabelTable& table, std::string_view label) noexcept;

// Looks label up in the given chain, comparing labels byte for byte.
[[nodiscard]] LabelSlot find_in_chain(const LabelTable& table, std::uint32_t chain,
                                      std::string_view label) noexcept;

// As find_in_chain, in the label's own chain.
[[nodiscard]] LabelSlot find_label(const LabelTable& table, std::string_view label) noexcept;

// Enters a label that find_label reported absent in slot, with the number maxid, and returns
// that number. Requires table.maxid < max_labels. Fails with "Error allocating string in hash
// table" in the system form when the node or the label's copy cannot be allocated.
std::int32_t add_label(LabelTable& table, const LabelSlot& slot, std::string_view label);

// A label about to be looked up, with its chain.
struct Probe {
  std::string_view label;
  std::uint32_t chain;
};

// Computes the chains of the labels of probes and starts loading, stage by stage over all of
// them, their chain heads and then the first node of each chain, so that the cache misses of
// a whole batch overlap instead of following one another. Changes nothing in the table.
void prefetch_chains(const LabelTable& table, std::span<Probe> probes) noexcept;

// One record of the raw graph file: first label, second label, weight, and the line it was
// read from. The views point into the reader's window.
struct Record {
  std::string_view e1;
  std::string_view e2;
  std::string_view e3;
  std::int64_t line;
};

// How the lines of the input are read beyond the classic rules (which the classic command line
// keeps): the named form skips '#' and '%' comment lines and a header line, as korvex does.
enum class HeaderRule { automatic, present, absent };
struct ReadRules {
  bool comments_and_header = false;
  HeaderRule header = HeaderRule::automatic;  // when comments_and_header
};

// Reads the records of a raw graph file line by line. A record is a line of three white-space
// separated tokens, or of two, whose weight is then "1"; a line of only white space is skipped;
// the last line may lack its newline. Tokens are of any length. Under rules that skip them,
// comment lines and the line header_line (from 1; 0 for none) are skipped too.
struct RecordReader {
  common::BlockReader& in;
  std::int64_t line = 0;  // the number of the line read last, from 1
  bool skip_comments = false;
  std::int64_t header_line = 0;
};

// The number of records read and looked up together.
constexpr std::size_t batch_size = 16;

// Reads the next records into records, at most records.size() of them (at least 1), and
// returns how many; 0 at the end of the file. Their views stay valid until the next read.
// Fails naming the file and the line when a line holds other than two or three tokens.
[[nodiscard]] std::size_t read_records(RecordReader& reader, std::span<Record> records);

// Counts the records of the file from its current position to its end: the lines that hold
// anything but white space. Fails when there are more than max_records.
[[nodiscard]] std::int32_t count_records(common::BlockReader& in);
// As count_records, leaving out comment lines and the line header_line (0: none).
[[nodiscard]] std::int32_t count_data_records(common::BlockReader& in, std::int64_t header_line);

// The state of one conversion.
struct Run {
  common::BlockReader in;  // the raw graph file
  common::OutputFile out;  // the weighted graph file
  common::OutputFile key;  // the key file; open only when one is asked for
  std::int32_t lines = 0;  // the number of records
  LabelTable table;
  ReadRules rules;
  std::int64_t header_line = 0;  // the header's line, from 1; 0 for none
  std::string header;            // ... its text
  // Under the automatic header rule: the first data line, whose labels look like column titles;
  // it is the header when neither label appears again (appearances of vertices 0 and 1).
  bool title_candidate = false;
  std::int64_t candidate_line = 0;
  std::string candidate;
  std::int64_t appearances[2] = {0, 0};
};

// Checks the argument count (args[0] is the program's name), opens the input file ("-":
// standard input; gzip data is decompressed, both read whole into memory) and refuses an output
// or key file that is the input or each other (by device and inode).
void open_input(Run& run, std::span<const std::string> args);

// Under rules that skip comments and headers: finds the first data line and settles whether it
// is the header (told so, or its third column is no number over a number in the next data line)
// or may be one (its two labels look like column titles: see the first pass).
void find_header(Run& run);

// Creates the output file and, when asked for, the key file.
void open_outputs(Run& run, std::span<const std::string> args);

// Numbers the labels of every record in order of first appearance, checking every line.
void first_pass(Run& run);

// Writes the header and one edge line per record, the weight copied as text.
void second_pass(Run& run);

// Writes the key file, when one is open: the label of every number, in number order.
void write_key(Run& run);

// The whole program: converts the files that args names and, once every file is written and
// closed, prints the summary line to summary. Returns the exit status of a complete run, 0.
// Every failure raises common::Failure with the message and status 1; the outputs are created
// only after the whole input has been read and checked, so that a refused input leaves them as
// they were. A stop signal (see common::catch_stop_signals) during the writing raises a Failure
// with status 128 + its number, the files cut back to their last complete line.
// Under rules that skip comments and headers, a header line skipped is told on standard error.
[[nodiscard]] int run(std::span<const std::string> args, std::FILE* summary,
                      const ReadRules& rules = {});

}  // namespace ranlo
