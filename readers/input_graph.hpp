// Graph input as users have it: the numbered graph file, an edge list of vertex names (two
// columns, or three with a weight that is read and ignored, or the columns chosen of a wider
// table; blanks or tabs; '#' and '%' comment lines; an optional header line) or a SIF file,
// plain, gzip-compressed or on standard input, the format detected from the content. The result is
// a graph of the graph store with the names kept for the output, and the queries are resolved by
// name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.hpp"
#include "graph-store/graph.hpp"
#include "readers/name_table.hpp"

namespace readers {

enum class InputFormat {
  automatic,  // detected from the content (see detect_format)
  numbered,   // "n m", then m records "u v" of vertex numbers 0 .. n-1
  edge_list,  // lines "name name [weight]"
  sif,        // lines "name relation name [name ...]" or "name": an edge to each later name
};

// The name of a format as the run summary and the report give it: "numbered graph file",
// "edge list", "SIF file". A format added to InputFormat fails to compile here (every case is
// named, with no default) until it has its name.
[[nodiscard]] const char* format_name(InputFormat format) noexcept;

// Whether the first line of an edge list that is no comment is a header.
enum class HeaderRule {
  automatic,  // a header when it cannot be an edge (its weight column holds no number), or
              // when its two names look like column titles ("gene_a gene_b", "source
              // target") and neither appears on any other line; never for SIF
  present,    // always a header
  absent,     // never a header
};

// How read_input reads. A plain regular file of at least parallel_bytes bytes is read on
// threads threads (0: every processor this process may run on, common::usable_cores()): a
// numbered graph file by the graph store's block reader (graph::ReadOptions), an edge list, when
// threads is more than one, in chunks of about chunk_bytes bytes cut at line ends, parsed side by
// side. Gzip data, standard input and shorter files are read on one thread. The graph, the report
// and every refusal are the same for every choice.
struct ReadOptions {
  InputFormat format = InputFormat::automatic;
  HeaderRule header = HeaderRule::automatic;
  // The columns of an edge list's names and weight (--columns): two or three entries, the
  // source, the target and an optional weight column, each its number from 1 or its title in
  // the header line (a title makes the first line the header); empty: the first two columns
  // and an optional weight third. Checked by check_columns; other columns are ignored.
  std::vector<std::string> columns;
  std::int64_t matrix_cutoff = 10000000;  // as graph::read_graph
  std::int64_t hash_cutoff = 10000000;
  int threads = 0;
  std::size_t chunk_bytes = std::size_t{2} << 20;
  std::size_t parallel_bytes = std::size_t{16} << 20;
  // The records of a numbered graph file skipped for naming no vertex, as graph::ReadOptions
  // reports them; none: not reported.
  common::WarningSink warnings = nullptr;
};

// What reading found, for the run summary.
struct InputReport {
  InputFormat format = InputFormat::numbered;  // the format read
  bool compressed = false;                     // gzip data
  std::int64_t edge_lines = 0;                 // edge lines (edge lists) or records read
  std::int64_t comment_lines = 0;              // '#' and '%' lines skipped
  std::string header;                          // the header line skipped, "" when none
  bool weights = false;                        // a weight column was read
  std::int64_t self_loops = 0;                 // edge-list lines u u, left out
  std::int64_t repeated_edges = 0;             // edge-list lines repeating an edge, left out

  // The first line read as an edge although its names appear on no other line (it may be a
  // header: --header yes), "" when none.
  std::string header_doubt;
  // Why a file whose first line reads as a numbered file's header was read as an edge list
  // (see detect_format); "" when it was not.
  std::string detection;
};

// A graph with its vertex names. For a numbered graph file the names are the vertex numbers
// themselves and `names` is empty; for an edge list vertex v is names.name(v).
struct InputGraph {
  graph::GraphPtr G;
  NameTable names;
  bool named = false;  // the vertices have names (an edge list)
  std::string source;  // the input as messages name it
  InputReport report;
};

// Collects the edges of an edge list between names and builds the graph: vertices numbered in
// order of first appearance, each undirected edge kept once at its first appearance (a repeat
// in either orientation and a self-loop are counted and left out, as they change no
// quasi-clique), lists in the order of the edges. The file reader feeds it line by line; a
// front end with an in-memory edge list of labels feeds it directly.
class EdgeListBuilder {
 public:
  explicit EdgeListBuilder(std::string source);

  // Adds the edge {u, v}; raises common::Failure(1) when the graph would be too large.
  void add_edge(std::string_view u, std::string_view v);
  // add_edge(ends[0], ends[1]), add_edge(ends[2], ends[3]), ... (the same graph and failures),
  // the names looked up a run at a time. Requires an even ends.size().
  void add_edges(std::span<const std::string_view> ends);
  // Makes room for count edges, so that an edge list of about that many is stored without
  // growing (a guess: more edges are taken all the same).
  void reserve(std::size_t count);
  // The report that finish() returns, for the reader to add what it saw.
  [[nodiscard]] InputReport& report() noexcept { return report_; }
  // Under HeaderRule::automatic: the first edge's line, whose names look like column titles
  // when titles is true. finish() drops that edge as the header line when titles is true and
  // neither of its names appears in any other edge, and reports it as a doubt when titles is
  // false and neither appears elsewhere. Call before the first add_edge.
  void detect_header(std::string first_line, bool titles) {
    header_candidate_ = std::move(first_line);
    candidate_titles_ = titles;
  }

  // Builds the graph (see graph::build_graph for the cut-offs and the failures).
  [[nodiscard]] InputGraph finish(std::int64_t matrix_cutoff, std::int64_t hash_cutoff);

 private:
  void drop_first_edge();
  void add_interned(graph_enum_t a, graph_enum_t b);

  std::string source_;
  NameTable names_;
  std::vector<graph_enum_t> edges_;  // two vertex numbers per edge that is no self-loop
  std::int64_t non_loop_lines_ = 0;  // edges added that are no self-loop, repeats included
  std::vector<graph_enum_t> ids_;    // the numbers of the names add_edges looks up
  std::int64_t first_appearances_[2] = {0, 0};  // appearances of vertices 0 and 1
  std::string header_candidate_;
  bool candidate_titles_ = false;
  InputReport report_;
};

// The format of an input whose first bytes are head (whole: head is the whole input; otherwise
// only its whole lines are judged). Numbered when the first line that holds anything is two
// non-negative integers (n m) and the header agrees with what follows: 2 m numbers below n, no
// comment line among them, and after them the end of the input, text that is no non-negative
// number (not read), or the end of head; when head is the whole input, 2 m numbers must
// follow. An edge list otherwise. When the header disagrees with what follows (fewer records
// than m in the whole input, or another number after the m-th record), the input is
// an edge list whose first edge is that line, and *disagreement (when given) says so for the
// run summary.
[[nodiscard]] InputFormat detect_format(std::string_view head, bool whole,
                                        std::string* disagreement = nullptr);

// Whether an input whose first bytes are head, not numbered, is a SIF file: the whole lines of
// head that are no comment cannot be an edge list (one of them holds one column or four or
// more, or a line after the first a third column that is no number), none holds two columns,
// some third column is no number (a target's name), and their middle column is a small set of
// words that are no numbers and no names of the first or third column: at most 16, and one, or
// fewer than the lines of three or more columns, or some line of four or more.
[[nodiscard]] bool detect_sif(std::string_view head, bool whole);

// Checks the entries of --columns: two or three, each a column number from 1 to 1000000 or a
// title (no number), the three different. Raises common::Failure(1) naming the value.
void check_columns(const std::vector<std::string>& columns);
// The entries of a --columns value, "A,B" or "A,B,W", checked as check_columns does.
[[nodiscard]] std::vector<std::string> parse_columns(std::string_view text);

// Reads the graph at path ("-": standard input). A numbered graph file that is a plain regular
// file is read by graph::read_graph, exactly as the classic command line reads it; gzip data and
// standard input give the graph, num_edges, reports and refusals that read_graph gives for the
// same bytes. Raises common::Failure(1) with a message naming the input and the line for every
// malformed input.
[[nodiscard]] InputGraph read_input(const std::string& path, const ReadOptions& options);

// The vertex that query names: the vertex of that name in a named graph, the vertex number in
// a numbered one. An unknown name raises common::Failure(1) naming it, where it was given
// (`where`, e.g. "--query" or "line 3 of \"q.txt\""), and the closest names of the graph.
[[nodiscard]] graph_enum_t resolve_query(const InputGraph& input, std::string_view query,
                                         const std::string& where);

// The queries of a query file: one per line (names or numbers), '#' starting a comment, blank
// lines skipped; or the count-first form of the classic command line (a first entry that is a
// number equal to the count of the entries after it, whose entries may share lines). Raises
// common::Failure(1) for a file that cannot be read, for a line that holds more than one entry
// in a file of the one-a-line form (so that an edge list or a table given as the query file is
// refused, not read as queries), and for every query that names no vertex.
// How read_query_file read a file, for the run summary.
struct QueryFileReport {
  std::string source;       // the file as messages name it
  std::int64_t count = -1;  // the count-first form's count; -1 for one query a line
};
[[nodiscard]] std::vector<graph_enum_t> read_query_file(const InputGraph& input,
                                                        const std::string& path,
                                                        QueryFileReport* report = nullptr);

}  // namespace readers
