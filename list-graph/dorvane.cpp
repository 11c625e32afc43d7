// The linked-list graph: construction, the two file readers, the low-degree pass, the printer and
// the release. The readers scan the caller's stream character by character with the unlocked
// C-library calls, under one lock for the whole read, and push back the character that ends each
// number, so that the stream is left exactly behind the last number read.
#include "list-graph/dorvane.hpp"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace dorvane {
namespace {

// What exit(-1) gives; the shell sees 255.
constexpr int failure_status = -1;

constexpr const char* graph_allocation_prefix = "malloc";
constexpr const char* allocation_prefix = "malloc error\n";

static_assert(std::numeric_limits<std::size_t>::max() / sizeof(Vertex*) >=
                  std::numeric_limits<std::uint32_t>::max(),
              "a pointer array of any 32-bit vertex count must be addressable");

// Prints prefix and the system's text for the current errno, then ends the program. Called right
// after the failed allocation, before anything else can change errno.
[[noreturn]] void fail_allocation(const char* prefix) {
  std::perror(prefix);
  std::exit(failure_status);
}

// size bytes from the system allocator, uninitialised. A zero size may yield null.
[[nodiscard]] void* allocate(std::size_t size, const char* prefix) {
  void* memory = std::malloc(size);
  if (memory == nullptr && size != 0) {
    fail_allocation(prefix);
  }
  return memory;
}

// ---- Number scanning ------------------------------------------------------------------------

enum class ScanStatus {
  ok,            // a 32-bit signed number was read
  end,           // only white space was left before the end of the stream
  invalid,       // the next token is not a decimal integer ("12x", "+", "-")
  out_of_range,  // the next token is a decimal integer beyond 32 bits
  read_error,    // the stream reported an error
};

// Tokens longer than this are cut in failure messages.
constexpr std::size_t shown_token_length = 40;

// The stream being read and the text of the token last scanned, for failure messages.
struct Scanner {
  std::FILE* fp;
  char token[shown_token_length];
  std::size_t token_length;  // characters of the whole token, which may exceed what is kept
};

// The bytes that C's isspace accepts in the "C" locale.
[[nodiscard]] constexpr bool is_space(int c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void keep_token_character(Scanner& in, int c) noexcept {
  if (in.token_length < shown_token_length) {
    in.token[in.token_length] = static_cast<char>(c);
  }
  ++in.token_length;
}

// Skips white space and reads the next token, which must be wholly a decimal integer: an optional
// '+' or '-', then digits. The white space (if any) that ends the token goes back to the stream.
[[nodiscard]] ScanStatus scan_number(Scanner& in, std::int32_t& result) {
  int c = getc_unlocked(in.fp);
  while (is_space(c)) {
    c = getc_unlocked(in.fp);
  }
  in.token_length = 0;
  if (c == EOF) {
    return std::ferror(in.fp) != 0 ? ScanStatus::read_error : ScanStatus::end;
  }
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    keep_token_character(in, c);
    c = getc_unlocked(in.fp);
  }
  // Beyond 2^32 the magnitude stops growing: it is out of range either way.
  constexpr std::int64_t magnitude_cap = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  bool has_digits = false;
  bool all_digits = true;
  while (c != EOF && !is_space(c)) {
    keep_token_character(in, c);
    if (c >= '0' && c <= '9') {
      has_digits = true;
      if (magnitude < magnitude_cap) {
        magnitude = magnitude * 10 + (c - '0');
      }
    } else {
      all_digits = false;
    }
    c = getc_unlocked(in.fp);
  }
  if (c != EOF) {
    ungetc(c, in.fp);
  } else if (std::ferror(in.fp) != 0) {
    return ScanStatus::read_error;
  }
  if (!has_digits || !all_digits) {
    return ScanStatus::invalid;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return ScanStatus::out_of_range;
  }
  result = static_cast<std::int32_t>(value);
  return ScanStatus::ok;
}

// Prints "Expected <expected>, found <what was found>" on standard error and ends the program.
// A status of ok stands for a number that was read but is not acceptable there.
[[noreturn]] void fail_read(const Scanner& in, ScanStatus status, const char* expected) {
  const int saved_errno = errno;
  switch (status) {
    case ScanStatus::end:
      std::fprintf(stderr, "Expected %s, found the end of the file\n", expected);
      break;
    case ScanStatus::read_error:
      std::fprintf(stderr, "Expected %s, but reading failed: %s\n", expected,
                   std::strerror(saved_errno));
      break;
    default: {
      const bool cut = in.token_length > shown_token_length;
      const int shown = static_cast<int>(cut ? shown_token_length : in.token_length);
      std::fprintf(stderr, "Expected %s, found \"%.*s%s\"\n", expected, shown, in.token,
                   cut ? "..." : "");
      break;
    }
  }
  std::exit(failure_status);
}

// A count of the header: a number from 0 to 2147483647.
[[nodiscard]] std::uint32_t read_count(Scanner& in, const char* expected) {
  std::int32_t value = 0;
  const ScanStatus status = scan_number(in, value);
  if (status != ScanStatus::ok || value < 0) {
    fail_read(in, status, expected);
  }
  return static_cast<std::uint32_t>(value);
}

// The ignored third header number of the arc-list file: any decimal integer.
void skip_number(Scanner& in, const char* expected) {
  std::int32_t value = 0;
  const ScanStatus status = scan_number(in, value);
  if (status != ScanStatus::ok && status != ScanStatus::out_of_range) {
    fail_read(in, status, expected);
  }
}

[[nodiscard]] std::int32_t read_vertex(Scanner& in, std::uint32_t record) {
  std::int32_t value = 0;
  const ScanStatus status = scan_number(in, value);
  if (status != ScanStatus::ok) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "a vertex number in edge %" PRIu32, record);
    fail_read(in, status, expected);
  }
  return value;
}

// ---- Readers --------------------------------------------------------------------------------

// Holds the stream's lock for the whole read, so that the unlocked calls are safe.
class StreamLock {
 public:
  explicit StreamLock(std::FILE* fp) : fp_(fp) { flockfile(fp_); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;
  ~StreamLock() { funlockfile(fp_); }

 private:
  std::FILE* fp_;
};

// The header: the vertex count, the edge count and, in the arc-list file, one ignored number.
// Returns the new graph with _num_edges set.
[[nodiscard]] Graph* read_header(Scanner& in, bool has_ignored_number) {
  const std::uint32_t n = read_count(in, "a vertex count from 0 to 2147483647 in the header");
  const std::uint32_t e = read_count(in, "an edge count from 0 to 2147483647 in the header");
  if (has_ignored_number) {
    skip_number(in, "a third number in the header");
  }
  Graph* G = make_graph(n);
  G->_num_edges = e;
  return G;
}

// Reads record u v. A number outside 0 .. _num_vertices - 1 is reported (u before v) and the
// record refused; returns whether it names two vertices of G.
[[nodiscard]] bool read_record(Scanner& in, const Graph& G, std::uint32_t record, std::uint32_t& u,
                               std::uint32_t& v) {
  const std::int32_t first = read_vertex(in, record);
  const std::int32_t second = read_vertex(in, record);
  const auto bad = [&G](std::int32_t x) {
    return x < 0 || static_cast<std::uint32_t>(x) >= G._num_vertices;
  };
  if (bad(first) || bad(second)) {
    std::fprintf(stderr, "Edge %" PRIu32 " has bad vertex %" PRId32 "\n", record,
                 bad(first) ? first : second);
    return false;
  }
  u = static_cast<std::uint32_t>(first);
  v = static_cast<std::uint32_t>(second);
  return true;
}

// ---- Printing -------------------------------------------------------------------------------

// Collects the printer's text and hands it to the stream in large pieces.
class TextBuffer {
 public:
  explicit TextBuffer(std::FILE* fp) : fp_(fp) {}
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  ~TextBuffer() { flush(); }

  // The number in decimal, then the separator text.
  void number(std::uint32_t value, const char* separator) {
    make_room();
    used_ = static_cast<std::size_t>(std::to_chars(text_ + used_, text_ + size, value).ptr - text_);
    const std::size_t length = std::strlen(separator);
    std::memcpy(text_ + used_, separator, length);
    used_ += length;
  }

  void put(char c) {
    make_room();
    text_[used_++] = c;
  }

 private:
  static constexpr std::size_t size = 16384;
  // Room for the longest piece: ten digits and a separator of up to four characters.
  static constexpr std::size_t longest_piece = 16;

  void make_room() {
    if (size - used_ < longest_piece) {
      flush();
    }
  }

  void flush() {
    if (used_ > 0 && std::fwrite(text_, 1, used_, fp_) != used_) {
      // The stream's error indicator keeps the failure for the caller.
    }
    used_ = 0;
  }

  std::FILE* fp_;
  char text_[size];
  std::size_t used_ = 0;
};

}  // namespace

Graph* make_graph(std::uint32_t num_vertices) {
  auto* G = static_cast<Graph*>(allocate(sizeof(Graph), graph_allocation_prefix));
  G->_num_vertices = num_vertices;
  G->_num_active_vertices = num_vertices;
  G->_num_edges = 0;
  // The array holds pointers, one per vertex.
  G->_vertex = static_cast<Vertex**>(
      allocate(std::size_t{num_vertices} * sizeof(Vertex*),  // NOLINT(bugprone-sizeof-expression)
               allocation_prefix));
  for (std::uint32_t i = 0; i < num_vertices; ++i) {
    auto* vertex = static_cast<Vertex*>(allocate(sizeof(Vertex), allocation_prefix));
    vertex->_active = 1;
    vertex->_degree = 0;
    vertex->_edge_list = nullptr;
    vertex->_tail = nullptr;
    G->_vertex[i] = vertex;
  }
  return G;
}

void add_edge(Graph* G, std::uint32_t u, std::uint32_t v) {
  assert(u < G->_num_vertices && "add_edge: u is not a vertex of the graph");
  assert(v < G->_num_vertices && "add_edge: v is not a vertex of the graph");
  auto* node = static_cast<Edge*>(allocate(sizeof(Edge), allocation_prefix));
  node->_vertex = v;
  node->_next = nullptr;
  Vertex* vertex = G->_vertex[u];
  if (vertex->_tail == nullptr) {
    vertex->_edge_list = node;
  } else {
    vertex->_tail->_next = node;
  }
  vertex->_tail = node;
  ++vertex->_degree;
}

Graph* read_graph(std::FILE* fp) {
  const StreamLock lock(fp);
  Scanner in{fp, {}, 0};
  Graph* G = read_header(in, false);
  for (std::uint32_t record = 1; record <= G->_num_edges; ++record) {
    std::uint32_t u = 0;
    std::uint32_t v = 0;
    if (read_record(in, *G, record, u, v)) {
      add_edge(G, u, v);
      add_edge(G, v, u);
    }
  }
  return G;
}

Graph* read_addition_graph(std::FILE* fp) {
  const StreamLock lock(fp);
  Scanner in{fp, {}, 0};
  Graph* G = read_header(in, true);
  // The edge count is below 2^31, so the number of arcs cannot wrap.
  const std::uint32_t num_arcs = 2 * G->_num_edges;
  for (std::uint32_t record = 1; record <= num_arcs; ++record) {
    std::uint32_t u = 0;
    std::uint32_t v = 0;
    if (read_record(in, *G, record, u, v)) {
      add_edge(G, u, v);
    }
  }
  return G;
}

void delete_lower_degree_vertices(Graph* G, std::uint32_t k) {
  const std::uint32_t bound = k - 1;  // wraps to the largest value for k = 0
  for (std::uint32_t i = 0; i < G->_num_vertices; ++i) {
    Vertex* vertex = G->_vertex[i];
    if (vertex->_degree < bound) {
      // A vertex deleted before is not counted twice, so the count never wraps below zero.
      if (vertex->_active != 0) {
        --G->_num_active_vertices;
      }
      vertex->_active = 0;
    }
  }
}

void print_graph(const Graph* G) {
  const StreamLock lock(stdout);
  TextBuffer out(stdout);
  for (std::uint32_t i = 0; i < G->_num_vertices; ++i) {
    out.number(i, ": ");
    for (const Edge* node = G->_vertex[i]->_edge_list; node != nullptr; node = node->_next) {
      out.number(node->_vertex, " ");
    }
    out.put('\n');
  }
}

void free_vertex(Vertex* vertex) {
  Edge* node = vertex->_edge_list;
  while (node != nullptr) {
    Edge* next = node->_next;
    std::free(node);
    node = next;
  }
  vertex->_edge_list = nullptr;
  vertex->_tail = nullptr;
  vertex->_degree = 0;
}

void free_graph(Graph* G) {
  if (G == nullptr) {
    return;
  }
  for (std::uint32_t i = 0; i < G->_num_vertices; ++i) {
    free_vertex(G->_vertex[i]);
    std::free(G->_vertex[i]);
  }
  std::free(G->_vertex);
  std::free(G);
}

}  // namespace dorvane
