// The numbered graph file reader: the header "n m" and m edge records "u v", white space of any
// kind between the numbers. The records are read once, in blocks, counting every degree; the
// lists are then placed by those counts and filled in a second pass over the stored records.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "common/file_descriptor.hpp"
#include "common/run_threads.hpp"
#include "common/usable_cores.hpp"
#include "common/zeroed_array.hpp"
#include "graph-store/array_allocation.hpp"
#include "graph-store/graph.hpp"

namespace graph {

namespace {

struct Header {
  graph_enum_t nvertices = 0;
  graph_size_t nedges = 0;
};

// The reader's working data, released before read_graph returns.
struct EdgeRecords {
  std::unique_ptr<graph_enum_t[]> edge_list;     // accepted edges in file order, two values each
  std::size_t ne = 0;                            // values stored in edge_list
  common::ZeroedArray<graph_size_t> edge_count;  // every vertex's degree, counted while reading
};

// Reads one header value; what names it in messages ("vertex count", "edge count").
template <class T>
T read_header_value(common::BlockReader& in, const char* what) {
  T value = 0;
  const char* path = in.path().c_str();
  switch (common::scan_number(in, value)) {
    case common::ScanStatus::ok:
      break;
    case common::ScanStatus::end:
      common::fail(1, "Graph file \"%s\" ends before the %s of its header\n", path, what);
    case common::ScanStatus::invalid:
      common::fail(1, "Graph file \"%s\" has a header %s that is not a number: \"%s\"\n", path,
                   what, common::shown_token(in).c_str());
    case common::ScanStatus::out_of_range:
      common::fail(1, "Graph file \"%s\" has a header %s out of range: %s\n", path, what,
                   common::shown_token(in).c_str());
  }
  if (value < 0) {
    common::fail(1, "Graph file \"%s\" has a negative header %s: %lld\n", path, what,
                 static_cast<long long>(value));
  }
  return value;
}

// The bytes that reading a graph of the header's size takes at its peak: the block, the edge
// records and the degree counts; -1 when that is beyond 64 bits.
graph_size_t reading_bytes(const Header& header) {
  const graph_size_t block = graph_block_size(header.nvertices, header.nedges);
  if (block < 0) {
    return -1;
  }
  const graph_size_t records = 2 * header.nedges * graph_size_t{sizeof(graph_enum_t)};
  return block + records + graph_size_t{header.nvertices} * graph_size_t{sizeof(graph_size_t)};
}

// Reads the header and refuses, before anything is allocated, one whose graph could not be
// read within the memory the process may use.
Header read_header(common::BlockReader& in) {
  Header header;
  header.nvertices = read_header_value<graph_enum_t>(in, "vertex count");
  header.nedges = read_header_value<graph_size_t>(in, "edge count");
  check_reading_memory(in.path(), header.nvertices, header.nedges);
  return header;
}

}  // namespace

void check_reading_memory(const std::string& name, graph_enum_t nvertices, graph_size_t nedges) {
  const graph_size_t needed = reading_bytes(Header{nvertices, nedges});
  const std::size_t limit = common::memory_limit_bytes();
  if (needed < 0 || static_cast<std::size_t>(needed) > limit) {
    const std::string needs =
        needed < 0 ? std::string("more than 2^63 bytes") : std::to_string(needed) + " bytes";
    common::fail(1,
                 "Graph file \"%s\" is too large: %d vertices and %lld edges need %s to be read, "
                 "more than the %llu bytes this process may use\n",
                 name.c_str(), nvertices, static_cast<long long>(nedges), needs.c_str(),
                 static_cast<unsigned long long>(limit));
  }
}

namespace {

EdgeRecords allocate_records(const Header& header) {
  EdgeRecords records;
  records.edge_list = allocate_array<graph_enum_t>(2 * static_cast<std::size_t>(header.nedges));
  if (!records.edge_list) {
    common::fail_allocation(1, "Unable to allocate edge_list of size %lld\n",
                            static_cast<long long>(header.nedges));
  }
  if (!records.edge_count.allocate(static_cast<std::size_t>(header.nvertices))) {
    common::fail_allocation(1, "Unable to allocate edge_count of size %d\n", header.nvertices);
  }
  return records;
}

// One end of an edge record as read: a vertex number if in range of graph_enum_t, else the
// decimal text of a number too large for it (always a bad vertex).
struct EndVertex {
  graph_enum_t value = 0;
  std::string too_large;  // non-empty when the number does not fit
};

// The common case of a number of an edge record, scanned in place: up to nine digits (which
// always fit) ending inside the window with a white-space byte. Returns false, having consumed
// only the white space before it, for anything else: a number at the end of the window, a
// sign, a longer number, or something that is not a number.
[[nodiscard]] bool fast_number(common::BlockReader& in, graph_enum_t& value) {
  const std::string_view window = in.window();
  const char* p = window.data();
  const char* const end = p + window.size();
  while (p < end && common::is_space(*p)) {
    ++p;
  }
  const char* digit = p;
  std::uint32_t number = 0;
  while (digit < end && digit - p < 9 && static_cast<unsigned char>(*digit - '0') < 10) {
    number = number * 10 + static_cast<std::uint32_t>(*digit - '0');
    ++digit;
  }
  if (digit > p && digit < end && common::is_space(*digit)) {
    value = static_cast<graph_enum_t>(number);
    in.consume(static_cast<std::size_t>(digit + 1 - window.data()));
    return true;
  }
  in.consume(static_cast<std::size_t>(p - window.data()));
  return false;
}

// Reads the next number of an edge record: the fast case in place, the rest through
// scan_number, which refills as needed and classifies it.
common::ScanStatus scan_record_number(common::BlockReader& in, graph_enum_t& value) {
  if (fast_number(in, value)) {
    return common::ScanStatus::ok;
  }
  return common::scan_number(in, value);
}

EndVertex read_end_vertex(common::BlockReader& in, graph_size_t edge, graph_size_t nedges) {
  EndVertex end;
  const char* path = in.path().c_str();
  switch (scan_record_number(in, end.value)) {
    case common::ScanStatus::ok:
      break;
    case common::ScanStatus::end:
      common::fail(1, "Graph file \"%s\" ends in edge %lld of %lld\n", path,
                   static_cast<long long>(edge), static_cast<long long>(nedges));
    case common::ScanStatus::invalid:
      common::fail(1, "Graph file \"%s\" has edge %lld holding \"%s\", which is not a number\n",
                   path, static_cast<long long>(edge), common::shown_token(in).c_str());
    case common::ScanStatus::out_of_range: {
      end.too_large = common::shown_token(in);
      common::skip_token(in);
      break;
    }
  }
  return end;
}

[[nodiscard]] bool is_vertex(const EndVertex& end, graph_enum_t nvertices) {
  return end.too_large.empty() && end.value >= 0 && end.value < nvertices;
}

// Hands "Edge <edge> has bad vertex <vertex>\n" to warnings (none: nothing is formatted).
void report_bad_vertex(const common::WarningSink& warnings, graph_size_t edge,
                       std::string_view vertex) {
  if (warnings) {
    warnings("Edge " + std::to_string(edge) + " has bad vertex " + std::string(vertex) + "\n");
  }
}

void report_bad_vertex(const common::WarningSink& warnings, graph_size_t edge,
                       const EndVertex& end) {
  report_bad_vertex(warnings, edge,
                    end.too_large.empty() ? std::to_string(end.value) : end.too_large);
}

// Accepted records are handed on in chunks of this many vertex numbers (two per record): the
// consumers' random accesses to the degree counts and the lists are then independent of one
// another, so the processor overlaps their cache misses, which the parsing would keep apart.
constexpr std::size_t chunk_values = std::size_t{1} << 15;

// The record i whose end u was read already (when u_read) or not, the rest of it read in full:
// its two vertex numbers, or false when it names a number that is no vertex (reported, the
// first such number, u before v, to warnings).
bool read_record_slowly(common::BlockReader& in, const Header& header,
                        const common::WarningSink& warnings, graph_size_t i, bool u_read,
                        graph_enum_t& u, graph_enum_t& v) {
  EndVertex end_u;
  if (u_read) {
    end_u.value = u;
  } else {
    end_u = read_end_vertex(in, i, header.nedges);
  }
  const EndVertex end_v = read_end_vertex(in, i, header.nedges);
  if (!is_vertex(end_u, header.nvertices)) {
    report_bad_vertex(warnings, i, end_u);
    return false;
  }
  if (!is_vertex(end_v, header.nvertices)) {
    report_bad_vertex(warnings, i, end_v);
    return false;
  }
  u = end_u.value;
  v = end_v.value;
  return true;
}

// Reads the records first .. nedges and hands the accepted ones on, in file order and in
// chunks, to consume(span of vertex numbers, two per record). A record naming a number that is
// no vertex is reported to warnings (the first such number, u before v) and skipped. Records of
// two short plain numbers take the fast path.
template <class Consume>
void read_edges(common::BlockReader& in, const Header& header, const common::WarningSink& warnings,
                graph_size_t first, Consume consume) {
  std::array<graph_enum_t, chunk_values> chunk;
  std::size_t used = 0;
  for (graph_size_t i = first; i <= header.nedges; ++i) {
    graph_enum_t u = 0;
    graph_enum_t v = 0;
    const bool u_fast = fast_number(in, u);
    if (!u_fast || !fast_number(in, v)) {
      if (!read_record_slowly(in, header, warnings, i, u_fast, u, v)) {
        continue;
      }
    } else if (u >= header.nvertices || v >= header.nvertices) {
      report_bad_vertex(warnings, i, std::to_string(u >= header.nvertices ? u : v));
      continue;
    }
    chunk[used] = u;
    chunk[used + 1] = v;
    used += 2;
    if (used == chunk_values) {
      consume(std::span<const graph_enum_t>(chunk.data(), used));
      used = 0;
    }
  }
  consume(std::span<const graph_enum_t>(chunk.data(), used));
}

// Random writes to per-vertex arrays (degree counts, list cursors, the lists) staged by vertex
// range: each range has a small buffer, and a full buffer is applied at once, so that the
// writes of one burst fall into a range of the arrays that stays in the cache. What is pushed
// for one vertex is applied in the order it was pushed.
class StagedWrites {
 public:
  explicit StagedWrites(graph_enum_t num_vertices) {
    while ((static_cast<std::int64_t>(num_vertices) >> shift_) > max_ranges) {
      ++shift_;
    }
    const std::size_t ranges = (static_cast<std::size_t>(num_vertices) >> shift_) + 1;
    staged_.resize(ranges * capacity);
    used_.assign(ranges, 0);
  }

  // Stages (u, v) for apply(u, v).
  template <class Apply>
  void push(graph_enum_t u, graph_enum_t v, const Apply& apply) {
    const std::size_t range = static_cast<std::size_t>(u) >> shift_;
    std::uint32_t& used = used_[range];
    staged_[range * capacity + used] =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(u)) << 32) |
        static_cast<std::uint32_t>(v);
    if (++used == capacity) {
      flush(range, apply);
    }
  }

  // Applies everything still staged.
  template <class Apply>
  void flush_all(const Apply& apply) {
    for (std::size_t range = 0; range < used_.size(); ++range) {
      flush(range, apply);
    }
  }

 private:
  static constexpr std::int64_t max_ranges = 1024;
  static constexpr std::uint32_t capacity = 128;

  template <class Apply>
  void flush(std::size_t range, const Apply& apply) {
    const std::uint64_t* entry = staged_.data() + range * capacity;
    for (std::uint32_t i = 0; i < used_[range]; ++i) {
      apply(static_cast<graph_enum_t>(entry[i] >> 32),
            static_cast<graph_enum_t>(entry[i] & 0xffffffffU));
    }
    used_[range] = 0;
  }

  int shift_ = 0;
  std::vector<std::uint64_t> staged_;
  std::vector<std::uint32_t> used_;
};

// The vertices [first, last) that thread t of threads owns when the lists are counted and filled.
struct VertexRange {
  graph_enum_t first = 0;
  graph_enum_t last = 0;

  VertexRange(graph_enum_t nvertices, int t, int threads)
      : first(static_cast<graph_enum_t>(std::int64_t{nvertices} * t / threads)),
        last(static_cast<graph_enum_t>(std::int64_t{nvertices} * (t + 1) / threads)) {}

  [[nodiscard]] bool holds(graph_enum_t u) const noexcept {
    return static_cast<std::uint32_t>(u - first) < static_cast<std::uint32_t>(last - first);
  }
};

// True for a stored record whose ends are both vertices. The chunked reader stores every
// record, bad ones too (their ends are never negative); the others store accepted ones only.
[[nodiscard]] bool is_entered(graph_enum_t u, graph_enum_t v, graph_enum_t nvertices) noexcept {
  return static_cast<std::uint32_t>(u) < static_cast<std::uint32_t>(nvertices) &&
         static_cast<std::uint32_t>(v) < static_cast<std::uint32_t>(nvertices);
}

// Counts into edge_count the degrees of the vertices of range, over the records of ends.
void count_degrees(std::span<const graph_enum_t> ends, graph_enum_t nvertices, VertexRange range,
                   graph_size_t* edge_count) {
  const auto count = [edge_count](graph_enum_t u, graph_enum_t /*unused*/) { ++edge_count[u]; };
  StagedWrites staged(nvertices);
  for (std::size_t i = 0; i < ends.size(); i += 2) {
    const graph_enum_t u = ends[i];
    const graph_enum_t v = ends[i + 1];
    if (!is_entered(u, v, nvertices)) {
      continue;
    }
    if (range.holds(u)) {
      staged.push(u, 0, count);
    }
    if (range.holds(v)) {
      staged.push(v, 0, count);
    }
  }
  staged.flush_all(count);
}

// Points every vertex's list at its slice of the edge array, by the counted degrees, marks the
// vertex present and sets max_degree. Degrees stay 0 until the lists are filled. Each count is
// replaced by the position of its vertex's slice in the edge array: the fill cursor.
void lay_out_lists(Graph& G, graph_size_t* edge_count) {
  graph_size_t offset = 0;  // at most 2 x nedges
  for (graph_enum_t u = 0; u < G.num_vertices; ++u) {
    Vertex& vertex = G.vertex[u];
    G.active[u] = 1;
    vertex.edge_list = G.edge_array + offset;
    G.max_degree = std::max(G.max_degree, edge_count[u]);
    offset += std::exchange(edge_count[u], offset);
  }
}

// Enters the records of ends into the lists of range's vertices, in file order (u's side of a
// record before v's), through writes staged by vertex range, and sets their degrees. cursor
// holds the position of every vertex's slice.
void fill_lists(Graph& G, std::span<const graph_enum_t> ends, VertexRange range,
                graph_size_t* cursor) {
  Edge* const edges = G.edge_array;
  const auto enter = [edges, cursor](graph_enum_t u, graph_enum_t v) {
    edges[cursor[u]++].vertex = v;
  };
  StagedWrites staged(G.num_vertices);
  for (std::size_t i = 0; i < ends.size(); i += 2) {
    const graph_enum_t u = ends[i];
    const graph_enum_t v = ends[i + 1];
    if (!is_entered(u, v, G.num_vertices)) {
      continue;
    }
    if (range.holds(u)) {
      staged.push(u, v, enter);
    }
    if (range.holds(v)) {
      staged.push(v, u, enter);
    }
  }
  staged.flush_all(enter);
  for (graph_enum_t u = range.first; u < range.last; ++u) {
    Vertex& vertex = G.vertex[u];
    vertex.degree = cursor[u] - (vertex.edge_list - edges);
  }
}

// Builds G's lists from the stored records of ends, edge_count zeroed: each of threads threads
// counts and fills the lists of its own range of vertices, so every list keeps file order.
void build_lists(Graph& G, std::span<const graph_enum_t> ends, graph_size_t* edge_count,
                 int threads) {
  common::run_threads(threads, [&](int t) {
    count_degrees(ends, G.num_vertices, VertexRange(G.num_vertices, t, threads), edge_count);
  });
  lay_out_lists(G, edge_count);
  common::run_threads(threads, [&](int t) {
    fill_lists(G, ends, VertexRange(G.num_vertices, t, threads), edge_count);
  });
}

void open_graph_file(common::BlockReader& in, const std::string& filename) {
  if (!in.open(filename)) {
    common::fail_system(1, "Unable to open file \"" + filename + "\"");
  }
}

using common::FileDescriptor;

// Reads the bytes of block from offset of the file, each of threads threads its own part; a file
// that ends before the block does is refused.
void read_block(const FileDescriptor& file, std::uint64_t offset, std::span<char> block,
                int threads, const std::string& path) {
  if (common::read_parts(file, offset, block, threads, path) < block.size()) {
    common::fail(1, "Graph file \"%s\" became shorter while it was read\n", path.c_str());
  }
}

// A part of a block, [begin, end), both ends on token boundaries, as one thread scans it.
struct Piece {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t tokens = 0;  // tokens in it
  std::size_t first = 0;   // number of its first token within the block
  bool plain = true;       // every token is one to ten decimal digits
  bool fits = true;        // every token parsed is a graph_enum_t
  std::size_t cut = 0;     // where the block's token numbered keep starts, if in this piece
};

// Counts the tokens of piece and tells whether they are all plain.
void count_tokens(std::string_view text, Piece& piece) {
  std::size_t tokens = 0;
  std::uint32_t digits = 0;  // of the token being scanned; 0 between tokens
  bool plain = true;
  for (std::size_t p = piece.begin; p < piece.end; ++p) {
    const char c = text[p];
    if (common::is_space(c)) {
      digits = 0;
      continue;
    }
    tokens += digits == 0 ? 1 : 0;
    ++digits;
    plain = plain && static_cast<unsigned char>(c - '0') < 10 && digits <= 10;
  }
  piece.tokens = tokens;
  piece.plain = plain;
}

// Parses the plain tokens of piece numbered below keep into values (indexed by their number
// within the block), and notes where the token numbered keep starts when it lies in the piece.
void parse_tokens(std::string_view text, std::size_t keep, graph_enum_t* values, Piece& piece) {
  std::size_t k = piece.first;
  std::size_t p = piece.begin;
  for (;;) {
    while (p < piece.end && common::is_space(text[p])) {
      ++p;
    }
    if (p == piece.end) {
      return;
    }
    if (k == keep) {
      piece.cut = p;
      return;
    }
    std::uint64_t number = 0;
    while (p < piece.end && !common::is_space(text[p])) {
      number = number * 10 + static_cast<std::uint64_t>(text[p] - '0');
      ++p;
    }
    piece.fits = piece.fits && number <= static_cast<std::uint64_t>(max_vertices);
    values[k] = static_cast<graph_enum_t>(number);
    ++k;
  }
}

// Splits the first length bytes of text into pieces at white space, one per thread.
void split_block(std::string_view text, std::vector<Piece>& pieces) {
  const std::size_t count = pieces.size();
  std::size_t begin = 0;
  for (std::size_t t = 0; t < count; ++t) {
    std::size_t end = std::max(begin, text.size() * (t + 1) / count);
    while (end < text.size() && !common::is_space(text[end])) {
      ++end;
    }
    pieces[t] = Piece{.begin = begin, .end = end};
    begin = end;
  }
}

// Reports to warnings, in record order, the records of ends (the first numbered first) with an
// end that is no vertex, as the one-thread reader does.
void report_bad_records(const common::WarningSink& warnings, std::span<const graph_enum_t> ends,
                        graph_size_t first, graph_enum_t nvertices) {
  graph_enum_t largest = 0;
  for (const graph_enum_t end : ends) {
    largest = std::max(largest, end);
  }
  if (largest < nvertices) {
    return;
  }
  for (std::size_t i = 0; i < ends.size(); i += 2) {
    const graph_enum_t u = ends[i];
    const graph_enum_t v = ends[i + 1];
    if (u >= nvertices || v >= nvertices) {
      report_bad_vertex(warnings, first + static_cast<graph_size_t>(i / 2),
                        std::to_string(u >= nvertices ? u : v));
    }
  }
}

// What the chunked reader works on: the file, where its records start, and the threads.
struct ChunkedFile {
  const FileDescriptor& file;
  std::uint64_t size = 0;
  const std::string& path;
  std::size_t chunk_bytes = 0;
  int threads = 1;
  const common::WarningSink& warnings;
};

// One block of the file from offset, parsed by the threads into records.edge_list behind the
// values stored, ending after an even number of tokens. Returns the bytes of the block taken,
// or 0 when the block must be read on one thread instead (a token that is no plain number or
// is too long for the block, or fewer than two tokens).
std::size_t parse_block(const ChunkedFile& source, std::uint64_t offset, std::span<char> buffer,
                        std::vector<Piece>& pieces, const Header& header, EdgeRecords& records) {
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), source.size - offset));
  read_block(source.file, offset, buffer.first(length), source.threads, source.path);
  std::size_t usable = length;
  if (offset + length < source.size) {  // keep a token that may go on in the next block
    while (usable > 0 && !common::is_space(buffer[usable - 1])) {
      --usable;
    }
  }
  const std::string_view text(buffer.data(), usable);
  split_block(text, pieces);
  common::run_threads(source.threads,
                      [&](int t) { count_tokens(text, pieces[static_cast<std::size_t>(t)]); });
  std::size_t tokens = 0;
  for (Piece& piece : pieces) {
    if (!piece.plain) {
      return 0;
    }
    piece.first = tokens;
    tokens += piece.tokens;
  }
  const std::size_t wanted = 2 * static_cast<std::size_t>(header.nedges) - records.ne;
  std::size_t keep = std::min(tokens, wanted);
  keep -= keep % 2;
  if (keep == 0) {
    return 0;
  }
  graph_enum_t* const values = records.edge_list.get() + records.ne;
  common::run_threads(source.threads, [&](int t) {
    Piece& piece = pieces[static_cast<std::size_t>(t)];
    if (piece.first <= keep) {
      parse_tokens(text, keep, values, piece);
    }
  });
  std::size_t taken = usable;
  for (const Piece& piece : pieces) {
    if (!piece.fits) {
      return 0;
    }
    if (piece.first <= keep && keep < piece.first + piece.tokens) {
      taken = piece.cut;
    }
  }
  report_bad_records(source.warnings, std::span<const graph_enum_t>(values, keep),
                     static_cast<graph_size_t>(records.ne / 2) + 1, header.nvertices);
  records.ne += keep;
  return taken;
}

// Reads records into records.edge_list, all of them stored, block by block from offset, while
// the blocks hold plain numbers. Returns the offset where the records not yet stored start.
std::uint64_t read_chunks(const ChunkedFile& source, std::uint64_t offset, const Header& header,
                          EdgeRecords& records) {
  std::unique_ptr<char[]> buffer = allocate_array<char>(source.chunk_bytes);
  if (!buffer) {
    common::fail_allocation(1, "Unable to allocate a reading block of size %zu\n",
                            source.chunk_bytes);
  }
  std::vector<Piece> pieces(static_cast<std::size_t>(source.threads));
  const std::size_t wanted = 2 * static_cast<std::size_t>(header.nedges);
  while (records.ne < wanted && offset < source.size) {
    const std::size_t taken = parse_block(
        source, offset, std::span<char>(buffer.get(), source.chunk_bytes), pieces, header, records);
    if (taken == 0) {
      break;
    }
    offset += taken;
  }
  return offset;
}

// The threads to read a file of size bytes with: one for a short file or one that is no
// regular file (size 0 then).
int reading_threads(std::uint64_t size, const ReadOptions& options) {
  if (size == 0 || size < options.parallel_bytes) {
    return 1;
  }
  return options.threads > 0 ? options.threads : common::usable_cores();
}

}  // namespace

// The file is read once, its records held until the degrees are known. A regular file is read
// in blocks parsed by threads; what they cannot take, and a pipe, is read by the one-thread
// reader, which continues at the first record not yet stored.
GraphPtr read_graph(const std::string& filename, const ReadOptions& options) {
  GraphPtr G;
  EdgeRecords records;
  int threads = 1;
  {
    common::BlockReader in;
    open_graph_file(in, filename);
    const Header header = read_header(in);
    G = make_graph(header.nvertices, header.nedges);
    records = allocate_records(header);
    FileDescriptor file;
    file.fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    const bool regular = file.fd >= 0 && ::fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode);
    const std::uint64_t size = regular ? static_cast<std::uint64_t>(status.st_size) : 0;
    threads = reading_threads(size, options);
    if (regular && size >= options.parallel_bytes) {
      const ChunkedFile source{.file = file,
                               .size = size,
                               .path = filename,
                               .chunk_bytes = std::max<std::size_t>(options.chunk_bytes, 1),
                               .threads = threads,
                               .warnings = options.warnings};
      const std::uint64_t offset = read_chunks(source, in.position(), header, records);
      if (records.ne < 2 * static_cast<std::size_t>(header.nedges)) {
        in.seek(offset);
      }
    }
    graph_enum_t* stored = records.edge_list.get();
    read_edges(in, header, options.warnings, static_cast<graph_size_t>(records.ne / 2) + 1,
               [&](std::span<const graph_enum_t> ends) {
                 std::copy(ends.begin(), ends.end(), stored + records.ne);
                 records.ne += ends.size();
               });
  }  // the file is closed here, before the lists are built
  build_lists(*G, std::span<const graph_enum_t>(records.edge_list.get(), records.ne),
              records.edge_count.data(), threads);
  return G;
}

GraphPtr read_graph(const std::string& filename) { return read_graph(filename, ReadOptions{}); }

GraphPtr read_graph(const std::string& filename, std::int64_t matrix_cutoff,
                    std::int64_t hash_cutoff) {
  return read_graph(filename, ReadOptions{}, matrix_cutoff, hash_cutoff);
}

GraphPtr read_graph(const std::string& filename, const ReadOptions& options,
                    std::int64_t matrix_cutoff, std::int64_t hash_cutoff) {
  GraphPtr G = read_graph(filename, options);
  if (std::int64_t{G->num_vertices} > matrix_cutoff && G->num_edges <= hash_cutoff) {
    hash_table_init(*G);
  }
  return G;
}

GraphPtr build_graph(graph_enum_t nvertices, std::span<const graph_enum_t> edge_list,
                     std::int64_t matrix_cutoff, std::int64_t hash_cutoff, int threads) {
  if (edge_list.size() % 2 != 0) {
    common::fail(1, "Unable to build a graph of %zu edge ends: not a whole number of edges\n",
                 edge_list.size());
  }
  GraphPtr G = make_graph(nvertices, static_cast<graph_size_t>(edge_list.size() / 2));
  common::ZeroedArray<graph_size_t> edge_count;
  if (!edge_count.allocate(static_cast<std::size_t>(nvertices))) {
    common::fail_allocation(1, "Unable to allocate edge_count of size %d\n", nvertices);
  }
#ifndef NDEBUG
  for (const graph_enum_t end : edge_list) {
    assert(end >= 0 && end < nvertices);
  }
#endif
  build_lists(*G, edge_list, edge_count.data(),
              common::threads_for(edge_list.size(), std::max(threads, 1)));
  if (std::int64_t{G->num_vertices} > matrix_cutoff && G->num_edges <= hash_cutoff) {
    hash_table_init(*G);
  }
  return G;
}

}  // namespace graph
