// The label converter's passes: the record count, the label table with first-appearance
// numbering, the edge lines and the key file.
#include "converter/ranlo.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include <unistd.h>
#include <zlib.h>

#include "common/failure.hpp"
#include "common/same_file.hpp"
#include "common/stop_signals.hpp"
#include "converter/lookup3.hpp"
#include "readers/edge_lines.hpp"
#include "readers/input_source.hpp"

namespace ranlo {
namespace {

// Takes the next line from the reader, without its newline. With may_refill the reader is
// refilled until the line lies whole in the window, and the last line of a file may lack its
// newline; without it, only a line that lies whole in the window already is taken, so that the
// views of earlier lines stay valid. Returns false when no line was taken.
bool next_line(common::BlockReader& in, std::string_view& line, bool may_refill) {
  std::size_t searched = 0;
  for (;;) {
    const std::string_view window = in.window();
    if (searched < window.size()) {
      const void* newline = std::memchr(window.data() + searched, '\n', window.size() - searched);
      if (newline != nullptr) {
        const auto length =
            static_cast<std::size_t>(static_cast<const char*>(newline) - window.data());
        line = window.substr(0, length);
        in.consume(length + 1);
        return true;
      }
      searched = window.size();
    }
    if (!may_refill) {
      return false;
    }
    if (!in.refill()) {
      // refill() may have moved the window to the front of the buffer: view it anew.
      line = in.window();
      in.consume(line.size());
      return !line.empty();
    }
  }
}

// Splits line at white space: stores its first three tokens in tokens and returns how many
// tokens the line holds in all.
std::size_t split(std::string_view line, std::string_view (&tokens)[3]) noexcept {
  std::size_t count = 0;
  std::size_t i = 0;
  const std::size_t size = line.size();
  for (;;) {
    while (i < size && common::is_space(line[i])) {
      ++i;
    }
    if (i == size) {
      return count;
    }
    const std::size_t begin = i;
    while (i < size && !common::is_space(line[i])) {
      ++i;
    }
    if (count < 3) {
      tokens[count] = line.substr(begin, i - begin);
    }
    ++count;
  }
}

// The weight of a record of two labels.
constexpr std::string_view default_weight = "1";

// The reader's buffer holds the tokens of the current records; it grows only for a line that
// does not fit, and a failure to grow it is reported as the token storage failing.
[[noreturn]] void fail_token_storage() {
  common::fail_system(1, "Error allocating temporary storage strings", ENOMEM);
}

// A later reading of the input found other records than the first: the file was changed
// while it was converted, or it cannot be read again (a pipe).
[[noreturn]] void fail_changed(const Run& run) {
  common::fail(1,
               "Error in input file \"%s\": its records differ from one reading to the next; it "
               "must be a regular file that stays unchanged while it is converted\n",
               run.in.path().c_str());
}

void open_output(common::OutputFile& file, const std::string& path, const char* what) {
  if (!file.open(path)) {
    common::fail_system(1, what);
  }
}

// A stop signal arrived: the conversion ends between two batches of records, with every file
// that is open cut back to its last complete line.
[[noreturn]] void fail_interrupted(const Run& run, int signal_number) {
  common::fail(common::signal_status(signal_number), "Conversion of \"%s\" interrupted by %s: %s\n",
               run.in.path().c_str(), common::signal_name(signal_number),
               run.out.is_open() ? "the files written are incomplete" : "no file was written");
}

// True when node holds label.
bool holds(const LL& node, std::string_view label) noexcept {
  if (label.size() <= inline_label) {
    return node.length == label.size() && std::memcmp(node.str, label.data(), label.size()) == 0;
  }
  return node.length > inline_label && label_of(node) == label;
}

// Gives the label of probe a number when it is new.
void enter_label(Run& run, const Probe& probe, std::int64_t line) {
  const LabelSlot slot = find_in_chain(run.table, probe.chain, probe.label);
  if (slot.id >= 0) {
    return;
  }
  if (run.table.maxid == max_labels) {
    common::fail(1, "Error in input file \"%s\": line %lld brings more than %d distinct labels\n",
                 run.in.path().c_str(), static_cast<long long>(line), max_labels);
  }
  static_cast<void>(add_label(run.table, slot, probe.label));
}

// Counts the appearances of vertices 0 and 1, the labels of a header candidate.
void count_candidate(Run& run, const Probe& probe) {
  const std::int32_t id = find_in_chain(run.table, probe.chain, probe.label).id;
  if (id == 0 || id == 1) {
    ++run.appearances[id];
  }
}

// The whole of a gzip stream or of standard input (zlib reads plain data as it is), named name.
std::vector<char> read_whole(gzFile file, const std::string& name) {
  if (file == nullptr) {
    common::fail_system(1, "Error opening input file \"" + name + "\"");
  }
  std::vector<char> bytes;
  constexpr std::size_t block = std::size_t{1} << 20;
  for (;;) {
    const std::size_t size = bytes.size();
    bytes.resize(size + block);
    const int got = gzread(file, bytes.data() + size, static_cast<unsigned>(block));
    bytes.resize(size + static_cast<std::size_t>(std::max(got, 0)));
    int status = Z_OK;
    const char* why = gzerror(file, &status);
    if (got < 0 || (status != Z_OK && status != Z_STREAM_END)) {
      const std::string reason = status == Z_ERRNO ? std::strerror(errno) : why;
      gzclose(file);
      common::fail(1, "Error reading \"%s\": %s\n", name.c_str(), reason.c_str());
    }
    if (got == 0) {
      gzclose(file);
      return bytes;
    }
  }
}

// Looks up the labels of records together: probes[2i] and probes[2i + 1] are the first and
// the second label of records[i].
void prepare_lookups(const LabelTable& table, std::span<const Record> records,
                     std::span<Probe> probes) noexcept {
  for (std::size_t i = 0; i < records.size(); ++i) {
    probes[2 * i].label = records[i].e1;
    probes[2 * i + 1].label = records[i].e2;
  }
  prefetch_chains(table, probes.first(2 * records.size()));
}

void write_edge(common::OutputFile& out, std::int32_t v1, std::int32_t v2,
                std::string_view weight) {
  out.write_number(v1);
  out.put(' ');
  out.write_number(v2);
  out.put(' ');
  out.write(weight);
  out.put('\n');
}

}  // namespace

int table_bits(std::int32_t lines) noexcept {
  auto t = static_cast<std::uint32_t>(lines);
  int bits = 0;
  for (const int shift : {16, 8, 4, 2}) {
    if ((t >> shift) != 0) {
      bits += shift;
      t >>= shift;
    }
  }
  return bits + static_cast<int>(t) + 1;
}

std::string_view store_label(LabelStore& store, std::string_view label) {
  char* copy = nullptr;
  if (label.size() > LabelStore::block_size / 16) {
    // A long label gets a block of its own, so that the room of the current block is kept.
    store.blocks.push_back(std::make_unique_for_overwrite<char[]>(label.size()));
    copy = store.blocks.back().get();
  } else {
    if (label.size() > store.room_size) {
      store.blocks.push_back(std::make_unique_for_overwrite<char[]>(LabelStore::block_size));
      store.room = store.blocks.back().get();
      store.room_size = LabelStore::block_size;
    }
    copy = store.room;
    store.room += label.size();
    store.room_size -= label.size();
  }
  std::memcpy(copy, label.data(), label.size());
  return {copy, label.size()};
}

std::string_view label_of(const LL& node) noexcept {
  if (node.length <= inline_label) {
    return {node.str, node.length};
  }
  const char* copy = nullptr;
  std::size_t length = 0;
  std::memcpy(&copy, node.str, sizeof copy);
  std::memcpy(&length, node.str + sizeof copy, sizeof length);
  return {copy, length};
}

LabelTable make_table(std::int32_t lines) {
  LabelTable table;
  table.hashbits = table_bits(lines);
  const std::uint64_t heads = std::uint64_t{1} << table.hashbits;
  table.mask = static_cast<std::uint32_t>(heads - 1);
  try {
    table.ht.assign(static_cast<std::size_t>(heads), 0);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating hash table", ENOMEM);
  }
  return table;
}

std::uint32_t chain_of(const LabelTable& table, std::string_view label) noexcept {
  return lookup3::hashlittle(label.data(), label.size(), 0) & table.mask;
}

LabelSlot find_in_chain(const LabelTable& table, std::uint32_t chain,
                        std::string_view label) noexcept {
  std::uint32_t tail = 0;
  for (std::uint32_t link = table.ht[chain]; link != 0;) {
    const LL& node = table.nodes[link - 1];
    if (holds(node, label)) {
      return {node.id, chain, link};
    }
    tail = link;
    link = node.next;
  }
  return {-1, chain, tail};
}

LabelSlot find_label(const LabelTable& table, std::string_view label) noexcept {
  return find_in_chain(table, chain_of(table, label), label);
}

std::int32_t add_label(LabelTable& table, const LabelSlot& slot, std::string_view label) {
  const std::int32_t id = table.maxid;
  LL node{id, 0, 0, {}};
  try {
    if (label.size() <= inline_label) {
      node.length = static_cast<std::uint32_t>(label.size());
      std::memcpy(node.str, label.data(), label.size());
    } else {
      const std::string_view copy = store_label(table.store, label);
      const char* data = copy.data();
      const std::size_t length = copy.size();
      node.length = inline_label + 1;
      std::memcpy(node.str, &data, sizeof data);
      std::memcpy(node.str + sizeof data, &length, sizeof length);
    }
    table.nodes.push_back(node);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating string in hash table", ENOMEM);
  }
  const std::uint32_t link = static_cast<std::uint32_t>(id) + 1;
  if (slot.tail == 0) {
    table.ht[slot.chain] = link;
  } else {
    table.nodes[slot.tail - 1].next = link;
  }
  ++table.maxid;
  return id;
}

void prefetch_chains(const LabelTable& table, std::span<Probe> probes) noexcept {
  for (Probe& probe : probes) {
    probe.chain = chain_of(table, probe.label);
    __builtin_prefetch(&table.ht[probe.chain]);
  }
  for (const Probe& probe : probes) {
    if (const std::uint32_t link = table.ht[probe.chain]; link != 0) {
      __builtin_prefetch(&table.nodes[link - 1]);
    }
  }
}

std::size_t read_records(RecordReader& reader, std::span<Record> records) {
  std::size_t count = 0;
  try {
    std::string_view line;
    // Only the first line of a batch may refill the reader, which moves the window.
    while (count < records.size() && next_line(reader.in, line, count == 0)) {
      ++reader.line;
      if (reader.skip_comments && (reader.line == reader.header_line ||
                                   readers::classify(line) == readers::LineKind::comment)) {
        continue;
      }
      std::string_view tokens[3];
      const std::size_t tokens_in_line = split(line, tokens);
      if (tokens_in_line == 3 || tokens_in_line == 2) {
        const std::string_view weight = tokens_in_line == 3 ? tokens[2] : default_weight;
        records[count++] = {tokens[0], tokens[1], weight, reader.line};
      } else if (tokens_in_line != 0) {
        common::fail(1,
                     "Error in input file \"%s\": line %lld holds %zu tokens, not the 2 or 3 of "
                     "a record (two labels and an optional weight)\n",
                     reader.in.path().c_str(), static_cast<long long>(reader.line), tokens_in_line);
      }
    }
  } catch (const std::bad_alloc&) {
    fail_token_storage();
  }
  return count;
}

std::int32_t count_records(common::BlockReader& in) {
  std::int64_t records = 0;
  bool in_record = false;  // the current line holds a token
  try {
    while (records <= max_records && !in.at_end()) {
      const std::string_view window = in.window();
      std::size_t i = 0;
      while (i < window.size()) {
        if (in_record) {
          // The line is a record already: only its end matters.
          const void* newline = std::memchr(window.data() + i, '\n', window.size() - i);
          if (newline == nullptr) {
            break;
          }
          i = static_cast<std::size_t>(static_cast<const char*>(newline) - window.data()) + 1;
          ++records;
          in_record = false;
        } else {
          in_record = !common::is_space(window[i++]);
        }
      }
      in.consume(window.size());
    }
  } catch (const std::bad_alloc&) {
    fail_token_storage();
  }
  if (in_record) {
    ++records;
  }
  if (records > max_records) {
    common::fail(1, "Error in input file \"%s\": more than %d records\n", in.path().c_str(),
                 max_records);
  }
  return static_cast<std::int32_t>(records);
}

std::int32_t count_data_records(common::BlockReader& in, std::int64_t header_line) {
  std::int64_t records = 0;
  std::int64_t number = 0;
  try {
    std::string_view line;
    while (records <= max_records && next_line(in, line, true)) {
      ++number;
      records += number != header_line && readers::classify(line) == readers::LineKind::data;
    }
  } catch (const std::bad_alloc&) {
    fail_token_storage();
  }
  if (records > max_records) {
    common::fail(1, "Error in input file \"%s\": more than %d records\n", in.path().c_str(),
                 max_records);
  }
  return static_cast<std::int32_t>(records);
}

void find_header(Run& run) {
  run.in.rewind();
  std::string first;
  std::int64_t first_line = 0;
  std::string_view line;
  for (std::int64_t number = 1; next_line(run.in, line, true); ++number) {
    if (readers::classify(line) != readers::LineKind::data) {
      continue;
    }
    if (first_line == 0) {
      first = std::string(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
      first_line = number;
      if (run.rules.header != HeaderRule::automatic) {
        break;
      }
      continue;
    }
    // The first line cannot be an edge when its third column is no number over a number here.
    const readers::EdgeLine next(line);
    const readers::EdgeLine head(first);
    if (head.columns == 3 && !readers::is_number(head.tokens[2]) && next.columns == 3 &&
        readers::is_number(next.tokens[2])) {
      run.header_line = first_line;
    }
    break;
  }
  run.in.rewind();
  if (first_line == 0 || run.rules.header == HeaderRule::absent) {
    run.header_line = 0;
    return;
  }
  if (run.rules.header == HeaderRule::present) {
    run.header_line = first_line;
  }
  if (run.header_line != 0) {
    run.header = std::move(first);
    return;
  }
  const readers::EdgeLine head(first);
  const std::string_view a = head.tokens[0];
  const std::string_view b = head.tokens[1];
  run.title_candidate = head.shaped() && a != b && !readers::is_number(a) &&
                        !readers::is_number(b) && readers::looks_like_titles(a, b);
  run.candidate_line = first_line;
  run.candidate = std::move(first);
}

void open_input(Run& run, std::span<const std::string> args) {
  if (args.size() < 3 || args.size() > 4) {
    common::fail(1,
                 "Usage:  %s <input raw graph file> <output weighted graph file> [output key "
                 "file]\n",
                 args.empty() ? "ranlo" : args[0].c_str());
  }
  if (args[1] == "-") {
    const std::string name = "standard input";
    std::vector<char> bytes = read_whole(gzdopen(::dup(STDIN_FILENO), "rb"), name);
    if (!run.in.open_bytes(std::move(bytes), name)) {
      common::fail_system(1, "Error opening input file \"" + name + "\"");
    }
    return;
  }
  if (!run.in.open(args[1])) {
    common::fail_system(1, "Error opening input file \"" + args[1] + "\"");
  }
  // Gzip data is read whole, decompressed, and the passes go over it.
  if (run.in.refill() && run.in.window().starts_with("\x1f\x8b")) {
    std::vector<char> bytes = read_whole(gzopen(args[1].c_str(), "rb"), args[1]);
    if (!run.in.open_bytes(std::move(bytes), args[1])) {
      common::fail_system(1, "Error opening input file \"" + args[1] + "\"");
    }
  }
  // Opening the input or the other output for writing would destroy it: refused before any
  // file is opened for writing.
  common::refuse_same_file(args[2], "Output file", args[1], "the input file");
  if (args.size() == 4) {
    common::refuse_same_file(args[3], "Key file", args[1], "the input file");
    common::refuse_same_file(args[3], "Key file", args[2], "the output file");
  }
}

void open_outputs(Run& run, std::span<const std::string> args) {
  open_output(run.out, args[2], ("Error opening output file \"" + args[2] + "\"").c_str());
  if (args.size() == 4) {
    open_output(run.key, args[3], ("Error opening key output file \"" + args[3] + "\"").c_str());
  }
}

// Reads the records in batches, from the file's start, with every batch's chains looked up in
// advance, and hands each batch to visit. The passes must see the records that the count saw: a
// file that changed since (or a pipe) is refused.
template <class Visit>
void for_each_batch(Run& run, Visit visit) {
  run.in.rewind();
  RecordReader reader{run.in, 0, run.rules.comments_and_header, run.header_line};
  Record records[batch_size];
  Probe probes[2 * batch_size];
  std::int32_t read = 0;
  while (const std::size_t count = read_records(reader, records)) {
    if (const int signal_number = common::stop_signal(); signal_number != 0) {
      fail_interrupted(run, signal_number);
    }
    if (count > static_cast<std::size_t>(run.lines - read)) {
      fail_changed(run);
    }
    prepare_lookups(run.table, std::span(records, count), probes);
    visit(std::span<const Record>(records, count), std::span<const Probe>(probes, 2 * count));
    read += static_cast<std::int32_t>(count);
  }
  if (read != run.lines) {
    fail_changed(run);
  }
}

void first_pass(Run& run) {
  for_each_batch(run, [&run](std::span<const Record> records, std::span<const Probe> probes) {
    // Numbers go to the labels in record order, the first label of a record before the second.
    for (std::size_t i = 0; i < probes.size(); ++i) {
      enter_label(run, probes[i], records[i / 2].line);
      if (run.title_candidate) {
        count_candidate(run, probes[i]);
      }
    }
  });
  // A first line of column titles whose labels appear nowhere else is the header: the labels
  // are numbered again without it.
  if (run.title_candidate && run.table.maxid >= 2 && run.appearances[0] == 1 &&
      run.appearances[1] == 1) {
    run.title_candidate = false;
    run.header_line = run.candidate_line;
    run.header = std::move(run.candidate);
    --run.lines;
    run.table = make_table(run.lines);
    first_pass(run);
  }
}

void second_pass(Run& run) {
  run.out.write_number(run.table.maxid);
  run.out.put(' ');
  run.out.write_number(run.lines);
  run.out.put('\n');
  for_each_batch(run, [&run](std::span<const Record> records, std::span<const Probe> probes) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const std::int32_t v1 = find_in_chain(run.table, probes[2 * i].chain, records[i].e1).id;
      const std::int32_t v2 = find_in_chain(run.table, probes[2 * i + 1].chain, records[i].e2).id;
      // Every label was entered by the first pass, unless the file changed since.
      if (v1 < 0 || v2 < 0) {
        fail_changed(run);
      }
      write_edge(run.out, v1, v2, records[i].e3);
    }
  });
}

void write_key(Run& run) {
  if (!run.key.is_open()) {
    return;
  }
  for (const LL& node : run.table.nodes) {
    run.key.write_number(node.id);
    run.key.put(' ');
    run.key.write(label_of(node));
    run.key.put('\n');
  }
}

int run(std::span<const std::string> args, std::FILE* summary, const ReadRules& rules) {
  Run state;
  state.rules = rules;
  open_input(state, args);
  if (rules.comments_and_header) {
    find_header(state);
    state.lines = count_data_records(state.in, state.header_line);
  } else {
    state.lines = count_records(state.in);
  }
  state.table = make_table(state.lines);
  first_pass(state);
  // Every record has been read and checked: only now are the outputs created, so that a refused
  // input leaves earlier outputs as they were.
  open_outputs(state, args);
  second_pass(state);
  write_key(state);
  // Every file is complete and closed before the summary tells of a complete run.
  state.out.close();
  state.key.close();
  if (!state.header.empty()) {
    std::fprintf(stderr, "ranlo: the first line of \"%s\" was read as a header: %s\n",
                 readers::escaped(state.in.path()).c_str(),
                 readers::escaped_keeping_tabs(state.header).c_str());
  }
  if (std::fprintf(summary, "%d vertices, %d edges\n", state.table.maxid, state.lines) < 0 ||
      std::fflush(summary) != 0) {
    common::fail_system(1, "Error writing standard output");
  }
  return 0;
}

}  // namespace ranlo
