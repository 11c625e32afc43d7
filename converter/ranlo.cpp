// The label converter's passes: the record count, the label table with first-appearance
// numbering, the edge lines and the key file.
#include "ranlo.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "failure.hpp"
#include "lookup3.hpp"

namespace ranlo {
namespace {

// Takes the next line from the reader, without its newline, refilling until the line lies
// whole in the window. The last line of a file may lack its newline. Returns false when no
// byte is left. The view stays valid until the reader is next refilled.
bool next_line(common::BlockReader& in, std::string_view& line) {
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

// The reader's buffer holds the tokens of the current record; it grows only for a line that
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

// True when path names the file that the open input file was opened from.
bool is_input(const std::string& input, const std::string& path) {
  struct stat input_status {};
  struct stat path_status {};
  return ::stat(input.c_str(), &input_status) == 0 && ::stat(path.c_str(), &path_status) == 0 &&
         input_status.st_dev == path_status.st_dev && input_status.st_ino == path_status.st_ino;
}

void open_output(common::OutputFile& file, const std::string& input, const std::string& path,
                 const char* what) {
  // Opening the input file for output would empty it before it is read.
  if (is_input(input, path)) {
    common::fail(1, "%s: \"%s\" is the input file\n", what, path.c_str());
  }
  if (!file.open(path)) {
    common::fail_system(1, what);
  }
}

// Gives label a number when it is new, and keeps the key entry for it.
void enter_label(Run& run, std::string_view label, std::int64_t line) {
  const LabelSlot slot = find_label(run.table, label);
  if (slot.id >= 0) {
    return;
  }
  if (run.table.maxid == max_labels) {
    common::fail(1, "Error in input file \"%s\": line %lld brings more than %d distinct labels\n",
                 run.in.path().c_str(), static_cast<long long>(line), max_labels);
  }
  const std::int32_t id = add_label(run.table, slot, label);
  if (run.key.is_open()) {
    try {
      run.labels.push_back(run.table.nodes[static_cast<std::size_t>(id)].str);
    } catch (const std::bad_alloc&) {
      common::fail_system(1, "Error allocating key array", ENOMEM);
    }
  }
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

LabelSlot find_label(const LabelTable& table, std::string_view label) noexcept {
  const std::uint32_t chain = lookup3::hashlittle(label.data(), label.size(), 0) & table.mask;
  std::uint32_t tail = 0;
  for (std::uint32_t link = table.ht[chain]; link != 0;) {
    const LL& node = table.nodes[link - 1];
    if (node.str == label) {
      return {node.id, chain, link};
    }
    tail = link;
    link = node.next;
  }
  return {-1, chain, tail};
}

std::int32_t add_label(LabelTable& table, const LabelSlot& slot, std::string_view label) {
  const std::int32_t id = table.maxid;
  try {
    const std::string_view copy = store_label(table.store, label);
    table.nodes.push_back(LL{id, 0, copy});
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

bool read_record(RecordReader& reader, Record& record) {
  try {
    std::string_view line;
    while (next_line(reader.in, line)) {
      ++reader.line;
      std::string_view tokens[3];
      const std::size_t count = split(line, tokens);
      if (count == 3) {
        record = {tokens[0], tokens[1], tokens[2]};
        return true;
      }
      if (count != 0) {
        common::fail(1,
                     "Error in input file \"%s\": line %lld holds %zu token%s, not the 3 of a "
                     "record (two labels and a weight)\n",
                     reader.in.path().c_str(), static_cast<long long>(reader.line), count,
                     count == 1 ? "" : "s");
      }
    }
    return false;
  } catch (const std::bad_alloc&) {
    fail_token_storage();
  }
}

std::int32_t count_records(common::BlockReader& in) {
  std::int64_t records = 0;
  bool in_record = false;  // the current line holds a token
  try {
    while (!in.at_end()) {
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
          const char c = window[i++];
          in_record = !common::is_space(c);
        }
      }
      in.consume(window.size());
      if (records > max_records) {
        break;
      }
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

void open_files(Run& run, std::span<const std::string> args) {
  if (args.size() < 3 || args.size() > 4) {
    common::fail(1,
                 "Usage:  %s <input raw graph file> <output weighted graph file> [output key "
                 "file]\n",
                 args.empty() ? "ranlo" : args[0].c_str());
  }
  if (!run.in.open(args[1])) {
    common::fail_system(1, "Error opening input file");
  }
  open_output(run.out, args[1], args[2], "Error opening output file");
  if (args.size() == 4) {
    open_output(run.key, args[1], args[3], "Error opening key output file");
  }
}

void first_pass(Run& run) {
  run.in.rewind();
  RecordReader reader{run.in};
  Record record;
  std::int32_t records = 0;
  while (read_record(reader, record)) {
    if (records == run.lines) {
      fail_changed(run);
    }
    enter_label(run, record.e1, reader.line);
    enter_label(run, record.e2, reader.line);
    ++records;
  }
  if (records != run.lines) {
    fail_changed(run);
  }
}

void second_pass(Run& run) {
  run.out.write_number(run.table.maxid);
  run.out.put(' ');
  run.out.write_number(run.lines);
  run.out.put('\n');
  run.in.rewind();
  RecordReader reader{run.in};
  Record record;
  std::int32_t records = 0;
  while (read_record(reader, record)) {
    const std::int32_t v1 = find_label(run.table, record.e1).id;
    const std::int32_t v2 = find_label(run.table, record.e2).id;
    if (records == run.lines || v1 < 0 || v2 < 0) {
      fail_changed(run);
    }
    write_edge(run.out, v1, v2, record.e3);
    ++records;
  }
  if (records != run.lines) {
    fail_changed(run);
  }
}

void write_key(Run& run) {
  if (!run.key.is_open()) {
    return;
  }
  for (std::size_t i = 0; i < run.labels.size(); ++i) {
    run.key.write_number(i);
    run.key.put(' ');
    run.key.write(run.labels[i]);
    run.key.put('\n');
  }
}

int run(std::span<const std::string> args, std::FILE* summary) {
  Run state;
  open_files(state, args);
  state.lines = count_records(state.in);
  state.table = make_table(state.lines);
  first_pass(state);
  second_pass(state);
  write_key(state);
  // Every file is complete and closed before the summary tells of a complete run.
  state.out.close();
  state.key.close();
  if (std::fprintf(summary, "%d vertices, %d edges\n", state.table.maxid, state.lines) < 0 ||
      std::fflush(summary) != 0) {
    common::fail_system(1, "Error writing standard output");
  }
  return 0;
}

}  // namespace ranlo
