// The numbered graph file reader: the header "n m" and m edge records "u v", white space of any
// kind between the numbers. The records are read once, in blocks, counting every degree; the
// lists are then placed by those counts and filled in a second pass over the stored records.
#include <algorithm>
#include <cassert>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "array_allocation.hpp"
#include "block_reader.hpp"
#include "failure.hpp"
#include "graph.hpp"
#include "zeroed_array.hpp"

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
  const graph_size_t needed = reading_bytes(header);
  const std::size_t limit = common::memory_limit_bytes();
  if (needed < 0 || static_cast<std::size_t>(needed) > limit) {
    const std::string needs =
        needed < 0 ? std::string("more than 2^63 bytes") : std::to_string(needed) + " bytes";
    common::fail(1,
                 "Graph file \"%s\" is too large: %d vertices and %lld edges need %s to be read, "
                 "more than the %llu bytes this process may use\n",
                 in.path().c_str(), header.nvertices, static_cast<long long>(header.nedges),
                 needs.c_str(), static_cast<unsigned long long>(limit));
  }
  return header;
}

EdgeRecords allocate_records(const Header& header) {
  EdgeRecords records;
  records.edge_list = allocate_array<graph_enum_t>(2 * static_cast<std::size_t>(header.nedges));
  if (!records.edge_list) {
    common::fail(1, "Unable to allocate edge_list of size %lld\n",
                 static_cast<long long>(header.nedges));
  }
  if (!records.edge_count.allocate(static_cast<std::size_t>(header.nvertices))) {
    common::fail(1, "Unable to allocate edge_count of size %d\n", header.nvertices);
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

void report_bad_vertex(graph_size_t edge, const EndVertex& end) {
  if (end.too_large.empty()) {
    std::fprintf(stderr, "Edge %lld has bad vertex %d\n", static_cast<long long>(edge), end.value);
  } else {
    std::fprintf(stderr, "Edge %lld has bad vertex %s\n", static_cast<long long>(edge),
                 end.too_large.c_str());
  }
}

// Accepted records are handed on in chunks of this many vertex numbers (two per record): the
// consumers' random accesses to the degree counts and the lists are then independent of one
// another, so the processor overlaps their cache misses, which the parsing would keep apart.
constexpr std::size_t chunk_values = std::size_t{1} << 15;

// Reads the nedges records and hands the accepted ones on, in file order and in chunks, to
// consume(span of vertex numbers, two per record). A record naming a number that is no vertex
// is skipped, and reported (the first such number, u before v) when report is set.
// The record i whose end u was read already (when u_read) or not, the rest of it read in full:
// its two vertex numbers, or false when it names a number that is no vertex (reported, the
// first such number, u before v).
bool read_record_slowly(common::BlockReader& in, const Header& header, graph_size_t i, bool u_read,
                        graph_enum_t& u, graph_enum_t& v) {
  EndVertex end_u;
  if (u_read) {
    end_u.value = u;
  } else {
    end_u = read_end_vertex(in, i, header.nedges);
  }
  const EndVertex end_v = read_end_vertex(in, i, header.nedges);
  if (!is_vertex(end_u, header.nvertices)) {
    report_bad_vertex(i, end_u);
    return false;
  }
  if (!is_vertex(end_v, header.nvertices)) {
    report_bad_vertex(i, end_v);
    return false;
  }
  u = end_u.value;
  v = end_v.value;
  return true;
}

// Reads the nedges records and hands the accepted ones on, in file order and in chunks, to
// consume(span of vertex numbers, two per record). A record naming a number that is no vertex
// is reported (the first such number, u before v) and skipped. Records of two short plain
// numbers take the fast path.
template <class Consume>
void read_edges(common::BlockReader& in, const Header& header, Consume consume) {
  std::array<graph_enum_t, chunk_values> chunk;
  std::size_t used = 0;
  for (graph_size_t i = 1; i <= header.nedges; ++i) {
    graph_enum_t u = 0;
    graph_enum_t v = 0;
    const bool u_fast = fast_number(in, u);
    if (!u_fast || !fast_number(in, v)) {
      if (!read_record_slowly(in, header, i, u_fast, u, v)) {
        continue;
      }
    } else if (u >= header.nvertices || v >= header.nvertices) {
      std::fprintf(stderr, "Edge %lld has bad vertex %d\n", static_cast<long long>(i),
                   u >= header.nvertices ? u : v);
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

// Enters the records of ends into both endpoints' lists, in file order, through writes staged
// by vertex range, and sets the degrees. cursor holds the position of every vertex's slice.
void fill_lists(Graph& G, std::span<const graph_enum_t> ends, graph_size_t* cursor) {
  Edge* const edges = G.edge_array;
  const auto enter = [edges, cursor](graph_enum_t u, graph_enum_t v) {
    edges[cursor[u]++].vertex = v;
  };
  StagedWrites staged(G.num_vertices);
  for (std::size_t i = 0; i < ends.size(); i += 2) {
    staged.push(ends[i], ends[i + 1], enter);
    staged.push(ends[i + 1], ends[i], enter);
  }
  staged.flush_all(enter);
  for (graph_enum_t u = 0; u < G.num_vertices; ++u) {
    Vertex& vertex = G.vertex[u];
    vertex.degree = cursor[u] - (vertex.edge_list - edges);
  }
}

void open_graph_file(common::BlockReader& in, const std::string& filename) {
  if (!in.open(filename)) {
    common::fail_system(1, "Unable to open file \"" + filename + "\"");
  }
}

}  // namespace

// The file is read once, its accepted records held until the degrees are known, so that a pipe
// serves as well as a file.
GraphPtr read_graph(const std::string& filename) {
  GraphPtr G;
  EdgeRecords records;
  {
    common::BlockReader in;
    open_graph_file(in, filename);
    const Header header = read_header(in);
    G = make_graph(header.nvertices, header.nedges);
    records = allocate_records(header);
    graph_enum_t* stored = records.edge_list.get();
    graph_size_t* edge_count = records.edge_count.data();
    const auto count = [edge_count](graph_enum_t u, graph_enum_t /*unused*/) { ++edge_count[u]; };
    StagedWrites staged(header.nvertices);
    read_edges(in, header, [&](std::span<const graph_enum_t> ends) {
      std::copy(ends.begin(), ends.end(), stored + records.ne);
      records.ne += ends.size();
      for (const graph_enum_t u : ends) {
        staged.push(u, 0, count);
      }
    });
    staged.flush_all(count);
  }  // the file is closed here, before the lists are built
  lay_out_lists(*G, records.edge_count.data());
  fill_lists(*G, std::span<const graph_enum_t>(records.edge_list.get(), records.ne),
             records.edge_count.data());
  return G;
}

GraphPtr read_graph(const std::string& filename, std::int64_t matrix_cutoff,
                    std::int64_t hash_cutoff) {
  GraphPtr G = read_graph(filename);
  if (std::int64_t{G->num_vertices} > matrix_cutoff && G->num_edges <= hash_cutoff) {
    hash_table_init(*G);
  }
  return G;
}

GraphPtr build_graph(graph_enum_t nvertices, std::span<const graph_enum_t> edge_list,
                     std::int64_t matrix_cutoff, std::int64_t hash_cutoff) {
  if (edge_list.size() % 2 != 0) {
    common::fail(1, "Unable to build a graph of %zu edge ends: not a whole number of edges\n",
                 edge_list.size());
  }
  GraphPtr G = make_graph(nvertices, static_cast<graph_size_t>(edge_list.size() / 2));
  common::ZeroedArray<graph_size_t> edge_count;
  if (!edge_count.allocate(static_cast<std::size_t>(nvertices))) {
    common::fail(1, "Unable to allocate edge_count of size %d\n", nvertices);
  }
  graph_size_t* count = edge_count.data();
  for (const graph_enum_t end : edge_list) {
    assert(end >= 0 && end < nvertices);
    ++count[end];
  }
  lay_out_lists(*G, count);
  fill_lists(*G, edge_list, count);
  if (std::int64_t{G->num_vertices} > matrix_cutoff && G->num_edges <= hash_cutoff) {
    hash_table_init(*G);
  }
  return G;
}

}  // namespace graph
