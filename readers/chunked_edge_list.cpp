// The chunked edge-list reader. A segment of the file is read into one buffer and cut at line
// ends into one chunk per thread. Then, each step on every thread:
//   parse      chunk t: its lines, comments and edge lines, up to its first malformed line;
//   intern     name shard s: the names of shard s, chunk by chunk in file order, into its own
//              table, marking each name's first appearance;
//   number     chunk t: vertex numbers for the names first seen in it, in file order, from the
//              count of first appearances before it;
//   translate  chunk t: every end's vertex number; the self-loops counted;
//   gather     chunk t: its edges that are no self-loop, in file order, into the edge list.
// Every shard sees its entries in file order, and each name lives in one shard, so the numbering
// by first appearance is that of the one-thread reader. Once the file is read, the repeats of
// earlier edges are left out as the lists are built on the threads (graph::build_distinct_graph),
// keeping the edges the one-thread reader keeps.
// The lines up to the first one that holds data are read on the calling thread, which settles
// the header as the one-thread reader does; a refusal is raised once the segment holding it has
// been interned, so that a name beyond the graph's size on an earlier line wins, as it would.
#include "readers/chunked_edge_list.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>

#include "common/failure.hpp"
#include "common/file_descriptor.hpp"
#include "common/mix_bits.hpp"
#include "common/run_threads.hpp"
#include "readers/edge_lines.hpp"
#include "readers/input_source.hpp"
#include "readers/name_table.hpp"

namespace readers {

namespace {

// On a shard-local name number: this end is the name's first appearance in the file.
constexpr std::uint32_t first_mark = std::uint32_t{1} << 31;
// Names and edges go to their tables in runs of this many, so that the tables fetch ahead.
constexpr std::size_t run_length = 256;
// The most threads the reader shares out to (shard numbers are 16 bits).
constexpr int max_threads = 1024;

// Why a chunk ends before its last byte: at the first line it cannot take.
enum class Stop : std::uint8_t {
  none,
  long_line,  // longer than max_line_length
  malformed,  // wrong columns or a weight that is no number
  too_many,   // an edge line beyond max_edge_lines (found when the chunks are merged)
};

// A chunk of a segment and what each step makes of it. What a shard's thread reads and writes
// lies in vectors of that shard alone, so that no two threads write to one cache line; the
// chunk's own thread walks its ends in order with a cursor per shard. The vectors keep their
// memory from segment to segment.
struct Chunk {
  std::size_t begin = 0;  // its bytes in the segment
  std::size_t end = 0;
  std::int64_t lines = 0;  // lines taken, a malformed or too long one included
  std::int64_t comment_lines = 0;
  std::int64_t weighted = 0;   // edge lines with a weight column
  std::int64_t non_loops = 0;  // edges whose two names differ
  std::int64_t lone = 0;       // lone SIF nodes, among the ends as self-loops
  Stop stop = Stop::none;
  std::string_view bad_line;                         // the malformed line
  std::vector<std::uint16_t> shards;                 // per end its name shard
  std::vector<std::vector<std::string_view>> names;  // per name shard: its ends, in order
  std::vector<std::vector<std::uint32_t>> numbers;   // ... their shard-local numbers, marked
                                                     // on a first appearance
  std::vector<std::uint32_t> ids;                    // per end its vertex
  std::vector<std::size_t> cursors;                  // per shard, while the chunk is walked
  std::int64_t self_loops = 0;
  std::int64_t appearances[2] = {0, 0};  // ends that are vertex 0 and vertex 1
};

// A shard of the names: those whose hash falls to it, numbered in order of first appearance in
// the file, with the vertex number each one got.
struct NameShard {
  NameTable table;
  std::vector<graph_enum_t> vertex;  // of the table's names; set for those numbered
  std::vector<graph_enum_t> run_ids;
  std::vector<std::int64_t> firsts;  // per chunk of the segment: the names first seen in it
};

// 64 bits of a name's bytes for its shard: equal names have equal hashes. Words of eight bytes
// are mixed in turn, the last one ending at the name's end; a shorter name is one word.
std::uint64_t name_hash(std::string_view name) noexcept {
  const std::size_t size = name.size();
  const char* const bytes = name.data();
  std::uint64_t hash = size;
  std::uint64_t word = 0;
  if (size < 8) {
    for (std::size_t i = 0; i < size; ++i) {
      word = word << 8 | static_cast<unsigned char>(bytes[i]);
    }
    return common::mix_bits(hash ^ word);
  }
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    std::memcpy(&word, bytes + i, 8);
    hash = common::mix_bits(hash ^ word);
  }
  std::memcpy(&word, bytes + size - 8, 8);
  return common::mix_bits(hash ^ word);
}

// The shard in [0, count) of a hash, from its high bits (the tables use the low ones).
std::uint16_t shard_of(std::uint64_t hash, std::size_t count) noexcept {
  return static_cast<std::uint16_t>(((hash >> 32) * count) >> 32);
}

// The line of text at pos, without its line feed and a carriage return before it; pos moves past
// the line feed. too_long tells whether the line's bytes before its line feed are more than
// max_line_length. Requires pos < text.size().
std::string_view take_line(std::string_view text, std::size_t& pos, bool& too_long) noexcept {
  const void* found = std::memchr(text.data() + pos, '\n', text.size() - pos);
  const std::size_t end =
      found == nullptr ? text.size()
                       : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
  std::string_view line = text.substr(pos, end - pos);
  too_long = line.size() > max_line_length;
  pos = found == nullptr ? end : end + 1;
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return line;
}

// Empties chunk's per-shard vectors, count of each kind.
void clear_shard_vectors(Chunk& chunk, std::size_t count) {
  chunk.names.resize(count);
  chunk.numbers.resize(count);
  chunk.cursors.resize(count);
  for (std::size_t s = 0; s < count; ++s) {
    chunk.names[s].clear();
  }
}

// Parses chunk's lines of text, up to the first line the reader refuses: the counts, and the
// names of every edge line with their shards, among shards.
void parse_chunk(std::string_view text, Chunk& chunk, std::size_t shards, const LineRules& rules) {
  chunk.lines = chunk.comment_lines = chunk.weighted = chunk.non_loops = chunk.lone = 0;
  chunk.stop = Stop::none;
  chunk.shards.clear();
  clear_shard_vectors(chunk, shards);
  std::size_t pos = chunk.begin;
  const std::string_view part = text.substr(0, chunk.end);
  while (pos < chunk.end) {
    bool too_long = false;
    const std::string_view line = take_line(part, pos, too_long);
    ++chunk.lines;
    if (too_long) {
      chunk.stop = Stop::long_line;
      return;
    }
    const LineKind kind = classify(line);
    chunk.comment_lines += kind == LineKind::comment ? 1 : 0;
    if (kind != LineKind::data) {
      continue;
    }
    const EdgeLine edge(line, rules);
    if (!edge.shaped() || !edge.weight_ok) {
      chunk.stop = Stop::malformed;
      chunk.bad_line = line;
      return;
    }
    chunk.weighted += edge.weighted ? 1 : 0;
    chunk.lone += edge.lone() ? 1 : 0;
    edge.for_each_edge([&](std::string_view u, std::string_view v) {
      chunk.non_loops += u != v ? 1 : 0;
      for (const std::string_view end : {u, v}) {
        const std::uint16_t shard = shard_of(name_hash(end), shards);
        chunk.names[shard].push_back(end);
        chunk.shards.push_back(shard);
      }
    });
  }
}

// For each chunk c in order, sizes out(chunk) to in(chunk) and calls take(c, in, out) on their
// runs of at most run_length entries, in order: how a shard's thread goes through its entries.
template <class In, class Out, class Take>
void for_runs(std::span<Chunk> chunks, const In& in, const Out& out, const Take& take) {
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    const auto& items = in(chunks[c]);
    auto& results = out(chunks[c]);
    results.resize(items.size());
    for (std::size_t first = 0; first < items.size(); first += run_length) {
      const std::size_t count = std::min(run_length, items.size() - first);
      take(c, std::span(items).subspan(first, count), std::span(results).subspan(first, count));
    }
  }
}

// Interns the names of shard s from every chunk, in file order, a run at a time; each one's
// shard-local number goes beside it, marked on a first appearance (a number the table had not
// given before), and the names first seen in each chunk are counted.
void intern_shard(std::span<Chunk> chunks, NameShard& shard, std::uint16_t s) {
  shard.firsts.assign(chunks.size(), 0);
  const auto names = [s](Chunk & chunk) -> auto& { return chunk.names[s]; };
  const auto numbers = [s](Chunk & chunk) -> auto& { return chunk.numbers[s]; };
  for_runs(chunks, names, numbers,
           [&](std::size_t c, std::span<const std::string_view> run, std::span<std::uint32_t> out) {
             auto next_new = static_cast<graph_enum_t>(shard.table.size());
             shard.run_ids.resize(run.size());
             shard.table.intern_all(run, shard.run_ids);
             for (std::size_t j = 0; j < run.size(); ++j) {
               const graph_enum_t id = shard.run_ids[j];
               const bool new_name = id == next_new;
               next_new += new_name ? 1 : 0;
               shard.firsts[c] += new_name ? 1 : 0;
               out[j] = static_cast<std::uint32_t>(id) | (new_name ? first_mark : 0);
             }
           });
}

// The shard-local number of chunk's next end of shard s, as the cursors walk its ends.
std::uint32_t next_number(Chunk& chunk, std::uint16_t s) noexcept {
  return chunk.numbers[s][chunk.cursors[s]++];
}

// Vertex numbers from next on for the names first seen in chunk, in file order; owners gets
// each new vertex's shard and shard-local number.
void number_names(Chunk& chunk, std::span<NameShard> shards, graph_enum_t next,
                  std::span<std::uint64_t> owners) {
  std::fill(chunk.cursors.begin(), chunk.cursors.end(), 0);
  for (const std::uint16_t s : chunk.shards) {
    const std::uint32_t number = next_number(chunk, s);
    if ((number & first_mark) == 0) {
      continue;
    }
    const std::uint32_t local = number & ~first_mark;
    shards[s].vertex[local] = next;
    owners[static_cast<std::size_t>(next)] = std::uint64_t{s} << 32 | local;
    ++next;
  }
}

// Every end's vertex number, the self-loops counted.
void translate_chunk(Chunk& chunk, std::span<const NameShard> shards) {
  std::fill(chunk.cursors.begin(), chunk.cursors.end(), 0);
  chunk.ids.resize(chunk.shards.size());
  chunk.appearances[0] = chunk.appearances[1] = 0;
  for (std::size_t i = 0; i < chunk.shards.size(); ++i) {
    const std::uint16_t s = chunk.shards[i];
    const graph_enum_t v = shards[s].vertex[next_number(chunk, s) & ~first_mark];
    chunk.ids[i] = static_cast<std::uint32_t>(v);
    chunk.appearances[0] += v == 0 ? 1 : 0;
    chunk.appearances[1] += v == 1 ? 1 : 0;
  }
  chunk.self_loops = 0;
  for (std::size_t e = 0; 2 * e < chunk.ids.size(); ++e) {
    chunk.self_loops += chunk.ids[2 * e] == chunk.ids[2 * e + 1] ? 1 : 0;
  }
}

// Writes chunk's edges that are no self-loop, in order, to out.
void gather_chunk(const Chunk& chunk, graph_enum_t* out) {
  for (std::size_t e = 0; 2 * e < chunk.ids.size(); ++e) {
    const auto a = static_cast<graph_enum_t>(chunk.ids[2 * e]);
    const auto b = static_cast<graph_enum_t>(chunk.ids[2 * e + 1]);
    if (a != b) {
      *out++ = a;
      *out++ = b;
    }
  }
}

// Everything the reader keeps from segment to segment.
struct ChunkedReader {
  const std::string& name;
  const ReadOptions& options;
  int threads = 2;
  common::FileDescriptor file;
  std::vector<char> buffer;
  std::size_t segment_bytes = 0;  // what a segment reads, unless a line is longer
  std::uint64_t offset = 0;       // the file offset of buffer[0]
  std::int64_t lines = 0;         // lines of the file before the segment
  bool data_seen = false;         // the first line holding data has been found
  std::string candidate;          // the first edge line, while it may be a header
  bool candidate_titles = false;  // ... whose names look like column titles
  LineRules rules;                // how the lines are taken apart
  std::int64_t first_weighted = 0;
  std::int64_t non_loops = 0;            // edge lines that are no self-loop, before the segment
  std::int64_t weighted = 0;             // edge lines with a weight column
  std::int64_t appearances[2] = {0, 0};  // ends that are vertex 0 and vertex 1
  std::vector<Chunk> chunks;
  std::vector<NameShard> name_shards;
  std::vector<std::uint64_t> owners;  // per vertex: its name's shard and number there
  std::vector<graph_enum_t> edges;    // two vertex numbers per edge that is no self-loop, in order
  std::uint64_t file_size = 0;        // of the file when opened
  InputReport report;

  ChunkedReader(const std::string& path, const ReadOptions& read_options, int thread_count)
      : name(path), options(read_options), threads(std::min(thread_count, max_threads)) {
    report.format = options.format == InputFormat::sif ? InputFormat::sif : InputFormat::edge_list;
    rules = line_rules(options, report.format);
  }
};

// Runs work(chunk, c) for every chunk c of the segment, each thread taking a run of chunks.
template <class Work>
void for_chunks(ChunkedReader& reader, const Work& work) {
  const std::size_t count = reader.chunks.size();
  const auto threads = static_cast<std::size_t>(reader.threads);
  common::run_threads(reader.threads, [&](int t) {
    const auto part = static_cast<std::size_t>(t);
    for (std::size_t c = count * part / threads; c < count * (part + 1) / threads; ++c) {
      work(reader.chunks[c], c);
    }
  });
}

// Reads bytes of the file from reader.offset into the buffer, a part on each thread; the count
// read, fewer at the end of the file.
std::size_t read_bytes(ChunkedReader& reader, std::size_t bytes) {
  if (reader.buffer.size() < bytes) {
    reader.buffer.resize(bytes);
  }
  return common::read_parts(reader.file, reader.offset, std::span(reader.buffer).first(bytes),
                            common::threads_for(bytes, reader.threads), escaped(reader.name));
}

// Reads the next segment: its whole lines, the last line of the file whether or not a line feed
// ends it, as a view of the buffer; empty at the end of the file. A segment holding no line end
// is read again twice as long, until its line ends or is refused as too long.
std::string_view read_segment(ChunkedReader& reader) {
  for (std::size_t bytes = reader.segment_bytes;; bytes *= 2) {
    const std::size_t got = read_bytes(reader, bytes);
    const std::string_view text(reader.buffer.data(), got);
    if (got < bytes) {
      return text;  // the end of the file
    }
    const std::size_t last = text.rfind('\n');
    if (last != std::string_view::npos) {
      return text.substr(0, last + 1);
    }
    if (got > max_line_length) {
      refuse_long_line(reader.name, reader.lines + 1);
    }
  }
}

// Reads the lines of text up to the first one that holds data, as the one-thread reader does,
// and settles how that line is taken. Returns where the chunks start: at that line when it is an
// edge, after it when it is the header, at the end of text when no line holds data.
std::size_t read_leading_lines(ChunkedReader& reader, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    bool too_long = false;
    const std::string_view line = take_line(text, pos, too_long);
    if (too_long) {
      refuse_long_line(reader.name, reader.lines + 1);
    }
    const LineKind kind = classify(line);
    if (kind != LineKind::data) {
      ++reader.lines;
      reader.report.comment_lines += kind == LineKind::comment ? 1 : 0;
      continue;
    }
    reader.data_seen = true;
    const EdgeLine edge(line, reader.rules);
    switch (first_line_use(edge, reader.options.header)) {
      case FirstLineUse::header:
        ++reader.lines;
        reader.report.header = std::string(line);
        reader.rules = with_header_columns(reader.options, reader.rules, line, reader.name);
        return pos;
      case FirstLineUse::refused:
        refuse_edge_line(reader.name, reader.lines + 1, edge);
      case FirstLineUse::candidate:
        reader.candidate = std::string(line);
        reader.candidate_titles = looks_like_titles(edge.tokens[0], edge.tokens[1]);
        break;
      case FirstLineUse::edge:
        break;
    }
    reader.first_weighted = edge.weighted ? 1 : 0;
    return start;
  }
  return pos;
}

// Cuts text from start into one chunk per thread, each of about the same bytes, at line ends.
void split_chunks(std::span<Chunk> chunks, std::string_view text, std::size_t start) {
  std::size_t begin = start;
  for (std::size_t t = 0; t < chunks.size(); ++t) {
    std::size_t end = std::max(begin, start + (text.size() - start) * (t + 1) / chunks.size());
    if (end > begin && end < text.size() && text[end - 1] != '\n') {
      const void* found = std::memchr(text.data() + end, '\n', text.size() - end);
      end = found == nullptr
                ? text.size()
                : static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + 1;
    }
    chunks[t].begin = begin;
    chunks[t].end = end;
    begin = end;
  }
}

// Cuts chunk's edges after the one beyond max_edge_lines, given the edge lines that are no
// self-loop before the chunk.
void cut_at_too_many(Chunk& chunk, std::int64_t non_loops_before) {
  std::int64_t allowed = max_edge_lines - non_loops_before;
  std::fill(chunk.cursors.begin(), chunk.cursors.end(), 0);
  const auto name_of = [&](std::size_t i) {
    const std::uint16_t s = chunk.shards[i];
    return chunk.names[s][chunk.cursors[s]++];
  };
  for (std::size_t e = 0; 2 * e < chunk.shards.size(); ++e) {
    const std::string_view u = name_of(2 * e);
    if (u == name_of(2 * e + 1)) {
      continue;
    }
    if (allowed == 0) {
      chunk.shards.resize(2 * e + 2);
      for (std::size_t s = 0; s < chunk.names.size(); ++s) {
        chunk.names[s].resize(chunk.cursors[s]);
      }
      chunk.non_loops = max_edge_lines - non_loops_before + 1;
      chunk.stop = Stop::too_many;
      return;
    }
    --allowed;
  }
}

// Adds the counts of the chunks up to the first that stops to the report and leaves the later
// ones empty; cuts the edges at the one beyond max_edge_lines. Returns the stopping chunk, or
// none.
Chunk* merge_chunks(ChunkedReader& reader) {
  Chunk* stopped = nullptr;
  for (Chunk& chunk : reader.chunks) {
    if (stopped != nullptr) {
      chunk.shards.clear();
      for (std::vector<std::string_view>& names : chunk.names) {
        names.clear();
      }
      continue;
    }
    if (reader.non_loops + chunk.non_loops > max_edge_lines) {
      cut_at_too_many(chunk, reader.non_loops);
    }
    reader.non_loops += chunk.non_loops;
    reader.report.comment_lines += chunk.comment_lines;
    reader.report.edge_lines += static_cast<std::int64_t>(chunk.shards.size() / 2) - chunk.lone;
    reader.weighted += chunk.weighted;
    if (chunk.stop != Stop::none) {
      stopped = &chunk;
    } else {
      reader.lines += chunk.lines;
    }
  }
  return stopped;
}

// The refusal of the line chunk stopped at, the first in file order; the lines before the chunk
// are counted in reader.lines.
[[noreturn]] void refuse_stop(const ChunkedReader& reader, const Chunk& chunk) {
  const std::int64_t line = reader.lines + chunk.lines;
  switch (chunk.stop) {
    case Stop::long_line:
      refuse_long_line(reader.name, line);
    case Stop::too_many:
      refuse_too_many_edges(reader.name);
    case Stop::none:
    case Stop::malformed:
      break;
  }
  refuse_edge_line(reader.name, line, EdgeLine(chunk.bad_line, reader.rules));
}

// Vertex numbers for the names first seen in the segment: by chunk in file order, each chunk's
// from the count of those before it. A name beyond the most a graph can have is refused here,
// as the one-thread reader refuses it on its line, before any later refusal.
void number_segment(ChunkedReader& reader) {
  const auto before = static_cast<std::int64_t>(reader.owners.size());
  std::int64_t total = 0;
  for (NameShard& shard : reader.name_shards) {
    total += shard.table.size();
    shard.vertex.resize(static_cast<std::size_t>(shard.table.size()));
  }
  if (total > std::numeric_limits<graph_enum_t>::max()) {
    refuse_too_many_names();
  }
  reader.owners.resize(static_cast<std::size_t>(total));
  std::vector<graph_enum_t> next(reader.chunks.size());
  std::int64_t count = before;
  for (std::size_t c = 0; c < reader.chunks.size(); ++c) {
    next[c] = static_cast<graph_enum_t>(count);
    for (const NameShard& shard : reader.name_shards) {
      count += shard.firsts[c];
    }
  }
  for_chunks(reader, [&](Chunk& chunk, std::size_t c) {
    number_names(chunk, reader.name_shards, next[c], reader.owners);
  });
}

// Leaves out the self-loops of the segment's edges and appends the others, in file order, to the
// edge list, which the first segment sizes for the whole file, guessed from its own share.
void keep_segment_edges(ChunkedReader& reader, std::size_t segment_bytes) {
  std::vector<std::size_t> at(reader.chunks.size());
  std::size_t size = reader.edges.size();
  for (std::size_t c = 0; c < reader.chunks.size(); ++c) {
    const Chunk& chunk = reader.chunks[c];
    at[c] = size;
    size += chunk.ids.size() - 2 * static_cast<std::size_t>(chunk.self_loops);
    reader.report.self_loops += chunk.self_loops - chunk.lone;
    reader.appearances[0] += chunk.appearances[0];
    reader.appearances[1] += chunk.appearances[1];
  }
  if (reader.edges.capacity() == 0 && segment_bytes > 0) {
    const double share = static_cast<double>(reader.file_size) / static_cast<double>(segment_bytes);
    const double guess = static_cast<double>(size) * share * 1.02 + 1024.0;
    reader.edges.reserve(
        static_cast<std::size_t>(std::min(guess, 2.0 * static_cast<double>(max_edge_lines))));
  }
  reader.edges.resize(size);
  for_chunks(reader, [&](Chunk& chunk, std::size_t c) {
    gather_chunk(chunk, reader.edges.data() + at[c]);
  });
}

// Reads the lines of text from start: parsed, interned, numbered and deduplicated chunk by chunk
// on the threads; a refused line raised once the names before it are numbered.
void read_chunks(ChunkedReader& reader, std::string_view text, std::size_t start) {
  split_chunks(reader.chunks, text, start);
  const auto shards = static_cast<std::size_t>(reader.threads);
  for_chunks(reader, [&](Chunk& chunk, std::size_t /*c*/) {
    parse_chunk(text, chunk, shards, reader.rules);
  });
  const Chunk* stopped = merge_chunks(reader);
  common::run_threads(reader.threads, [&](int t) {
    intern_shard(reader.chunks, reader.name_shards[static_cast<std::size_t>(t)],
                 static_cast<std::uint16_t>(t));
  });
  number_segment(reader);
  for_chunks(reader,
             [&](Chunk& chunk, std::size_t /*c*/) { translate_chunk(chunk, reader.name_shards); });
  if (stopped != nullptr) {
    refuse_stop(reader, *stopped);
  }
  keep_segment_edges(reader, text.size());
}

// The names in vertex order from first on, gathered from the shards; the table is not indexed.
NameTable gather_names(const ChunkedReader& reader, std::size_t first) {
  const std::size_t count = reader.owners.size() - std::min(first, reader.owners.size());
  std::vector<std::string_view> names(count);
  const auto threads = static_cast<std::size_t>(reader.threads);
  common::run_threads(reader.threads, [&](int t) {
    const auto part = static_cast<std::size_t>(t);
    for (std::size_t i = count * part / threads; i < count * (part + 1) / threads; ++i) {
      const std::uint64_t owner = reader.owners[first + i];
      names[i] = reader.name_shards[owner >> 32].table.name(
          static_cast<graph_enum_t>(owner & 0xffffffffU));
    }
  });
  return NameTable::unindexed(names, reader.threads);
}

// Hands the memory that the threads freed back to the system: it stays in their allocator
// arenas otherwise, and the process would keep the chunks' and the name shards' memory beside
// the graph being built (about a third more at the peak of a file of 10^7 edges).
void trim_freed_memory() { ::malloc_trim(0); }

// The graph of the edges kept, with the header decided as the one-thread builder decides it:
// the first edge line is a header when its names look like column titles and neither appears on
// any other line, and a doubt when they do not look so and neither appears elsewhere.
InputGraph finish(ChunkedReader& reader) {
  reader.chunks = std::vector<Chunk>();  // the last segment's working memory
  reader.buffer = std::vector<char>();
  trim_freed_memory();
  InputReport& report = reader.report;
  std::vector<graph_enum_t>& edges = reader.edges;
  // The first edge is never a repeat, so the header is judged before the repeats are left out.
  const bool isolated = !reader.candidate.empty() && edges.size() >= 2 && edges[0] == 0 &&
                        edges[1] == 1 && reader.appearances[0] == 1 && reader.appearances[1] == 1;
  const bool header = isolated && reader.candidate_titles;
  if (isolated && !header) {
    report.header_doubt = reader.candidate;
  }
  if (header) {
    edges.erase(edges.begin(), edges.begin() + 2);
    for (graph_enum_t& end : edges) {
      end -= 2;
    }
    report.header = std::move(reader.candidate);
    --report.edge_lines;
  }
  report.weights = reader.weighted > reader.first_weighted ||
                   (reader.first_weighted > 0 && report.header.empty());
  InputGraph input;
  input.names = gather_names(reader, header ? 2 : 0);
  reader.name_shards.clear();
  reader.owners = std::vector<std::uint64_t>();
  trim_freed_memory();
  graph::DistinctGraph graph =
      graph::build_distinct_graph(input.names.size(), edges, reader.options.matrix_cutoff,
                                  reader.options.hash_cutoff, reader.threads);
  report.repeated_edges += graph.repeats;
  input.G = std::move(graph.G);
  // Indexed once the edges are released: the index is the table's largest part.
  input.names.index_names(reader.threads);
  input.named = true;
  input.source = reader.name;
  input.report = std::move(report);
  return input;
}

}  // namespace

InputGraph read_edge_list_chunked(const std::string& path, const ReadOptions& options,
                                  int threads) {
  ChunkedReader reader(path, options, std::max(threads, 2));
  reader.file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader.file.fd < 0) {
    common::fail_system(1, "Unable to open \"" + escaped(path) + "\"");
  }
  const auto thread_count = static_cast<std::size_t>(reader.threads);
  // A thread takes one chunk of a segment, or more when chunks are small, so that a segment
  // holds at least about segment_floor bytes (up to chunks_per_thread chunks a thread).
  constexpr std::size_t segment_floor = std::size_t{64} << 10;
  constexpr std::size_t chunks_per_thread = 256;
  constexpr std::size_t largest_segment = std::size_t{1} << 30;
  const std::size_t chunk_bytes = std::max<std::size_t>(options.chunk_bytes, 1);
  const std::size_t chunks =
      thread_count *
      std::clamp<std::size_t>(segment_floor / thread_count / chunk_bytes, 1, chunks_per_thread);
  reader.segment_bytes = std::min(chunk_bytes, largest_segment / chunks) * chunks;
  reader.chunks.resize(chunks);
  reader.name_shards.resize(thread_count);
  struct stat status {};
  reader.file_size =
      ::fstat(reader.file.fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  for (;;) {
    const std::string_view text = read_segment(reader);
    if (text.empty()) {
      break;
    }
    const std::size_t start = reader.data_seen ? 0 : read_leading_lines(reader, text);
    if (start < text.size()) {
      read_chunks(reader, text, start);
    }
    reader.offset += text.size();
  }
  return finish(reader);
}

}  // namespace readers
