// The set-up of a korvex run: the command line, the graph, the parameters, the query vertices,
// the search state, the maximality index, the output file and the tolerances, in that order.
#include "enumerator/run_setup.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <new>
#include <string_view>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "common/same_file.hpp"
#include "enumerator/search.hpp"

namespace korvex {

namespace {

constexpr const char* usage_format =
    "Usage:  %s <input graph file> <gamma> <mu> <query vertex file> <output file> [<min clique "
    "size>]\n";

// The leading decimal floating-point number of text, 0 when there is none; the rest is ignored.
double parse_real(const char* text) { return std::strtod(text, nullptr); }

// The leading base-10 integer of text, 0 when there is none; the rest is ignored. A value
// beyond the range of int becomes the nearest end of it.
int parse_integer(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) {
    return INT_MAX;
  }
  if (value < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

// The largest region for which set-up sizes the search's buffers; a seed with a larger closed
// two-hop neighbourhood grows them when it is prepared.
constexpr std::size_t presized_positions = 4096;

// An upper bound on the closed two-hop neighbourhood of any vertex, from the largest degree
// alone (1 + d + d (d - 1) for d = max_degree), at most the vertex count.
std::size_t two_hop_bound(const graph::Graph& G) {
  const auto n = static_cast<std::size_t>(G.num_vertices);
  const auto d = static_cast<std::size_t>(G.max_degree);
  if (d >= n) {
    return n;
  }
  return std::min(n, 1 + d * d);
}

// Sizes one array of the search state, with the array's own message when that fails.
template <class Array>
void allocate_array(Array& array, std::size_t size, const char* message) {
  try {
    array.resize(size);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, message, ENOMEM);
  }
}

}  // namespace

void init_search(Search& search, const SearchInput& input) {
  search.input = &input;
  const graph::Graph& G = *input.G;
  const std::size_t region = std::min(two_hop_bound(G), presized_positions);
  const std::size_t positions = region + 1;
  allocate_array(search.qc.v, positions, "Error allocating quasiclique set");
  allocate_array(search.qc.gv, positions, "Error allocating g_v array");
  allocate_array(search.qc.mv, positions, "Error allocating m_v array");
  allocate_array(search.qc.dv, positions, "Error allocating d_v array");
  allocate_array(search.qc.l, positions, "Error allocating quasiclique set");
  allocate_array(search.region_marks, positions, "Error allocating quasiclique set");
  try {
    search.marks.assign(input.query.begin(), input.query.end());
    init_seed_adjacency(search.adjacency, G.num_vertices, region);
    use_whole_graph(search.adjacency, G);
    if (search.adjacency.whole_graph) {
      // The region's marks are kept by vertex number.
      search.region_marks.resize(std::max(positions, static_cast<std::size_t>(G.num_vertices)));
    }
    search.second_order_below.reserve(region);
    search.second_order_above.reserve(region);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating the search's per-vertex state", ENOMEM);
  }
  containment::init_recent(search.recent, G.num_vertices, positions);
  init_seed_containers(search.containers, default_container_bytes);
  search.counters = Counters{};
  restart_countdown(search);
}

namespace {}  // namespace

void mark_queries(Run& run) {
  try {
    run.input.query.assign(static_cast<std::size_t>(run.G->num_vertices), 0);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating memory for query vertex set", ENOMEM);
  }
  for (const graph_enum_t vertex : run.query) {
    run.input.query[static_cast<std::size_t>(vertex)] = query_bit;
  }
}

namespace {

// Reads the number of query vertices, the first number of the file.
unsigned read_query_count(common::BlockReader& in) {
  unsigned count = 0;
  switch (common::scan_number(in, count)) {
    case common::ScanStatus::ok:
      return count;
    case common::ScanStatus::end:
      common::fail(1,
                   "Query vertex file \"%s\" is empty: it must start with the number of query "
                   "vertices\n",
                   in.path().c_str());
    case common::ScanStatus::invalid:
    case common::ScanStatus::out_of_range:
      break;
  }
  common::fail(1,
               "Query vertex file \"%s\" starts with \"%s\", which is not an unsigned number "
               "of query vertices\n",
               in.path().c_str(), common::shown_token(in).c_str());
}

// Reads query vertex number entry (1-based) of count and checks it against the graph.
graph_enum_t read_query_vertex(common::BlockReader& in, const graph::Graph& G, unsigned entry,
                               unsigned count) {
  unsigned vertex = 0;
  switch (common::scan_number(in, vertex)) {
    case common::ScanStatus::ok:
      break;
    case common::ScanStatus::end:
      common::fail(1, "Query vertex file \"%s\" ends after %u of its %u query vertices\n",
                   in.path().c_str(), entry - 1, count);
    case common::ScanStatus::invalid:
    case common::ScanStatus::out_of_range:
      common::fail(1,
                   "Query vertex file \"%s\": query vertex %u is \"%s\", which is not an "
                   "unsigned number\n",
                   in.path().c_str(), entry, common::shown_token(in).c_str());
  }
  if (vertex >= static_cast<unsigned>(G.num_vertices)) {
    common::fail(1,
                 "Query vertex file \"%s\": query vertex %u is %u, which is not a vertex of the "
                 "graph (it has %d vertices, numbered from 0)\n",
                 in.path().c_str(), entry, vertex, G.num_vertices);
  }
  return static_cast<graph_enum_t>(vertex);
}

// Reads the query vertices into run.query in file order.
// Anything after the last counted number is ignored.
void read_query_vertices(Run& run, common::BlockReader& in) {
  const unsigned count = read_query_count(in);
  // The array grows with what the file holds, so that a count far beyond the file's content is
  // reported as such rather than as a failed allocation.
  constexpr unsigned first_reservation = 1U << 16;
  try {
    run.query.clear();
    run.query.reserve(count < first_reservation ? count : first_reservation);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating memory for query vertex set", ENOMEM);
  }
  const graph::Graph& G = *run.G;
  for (unsigned i = 0; i < count; ++i) {
    const graph_enum_t vertex = read_query_vertex(in, G, i + 1, count);
    try {
      run.query.push_back(vertex);
    } catch (const std::bad_alloc&) {
      common::fail_system(1, "Error allocating memory for query vertex set", ENOMEM);
    }
  }
}

}  // namespace

std::optional<std::string> info_text(std::span<const char* const> argv) {
  if (argv.size() != 2) {
    return std::nullopt;
  }
  const std::string_view option = argv[1];
  if (option == "--help") {
    const char* program = argv[0] != nullptr ? argv[0] : "korvex";
    std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, usage_format, program)),
                     '\0');
    std::snprintf(text.data(), text.size() + 1, usage_format, program);
    return text;
  }
  if (option == "--version") {
    return std::string("korvex ") + KORVEX_VERSION + "\n";
  }
  return std::nullopt;
}

Tolerances derive_tolerances(double gamma, double mu) {
  const double x = (1 - mu) - gamma;
  Tolerances t;
  if (x > 0) {
    t.prepgadjnqc = t.remgadjnq = t.prepmnadjqc = t.remmnadjq = x;
  } else {
    t.addgadjnq = t.addmnadjq = -x;
  }
  return t;
}

void connect_search(Run& run) {
  Search& search = run.search;
  search.index = &run.commit.index;
  search.sink = {commit_qc, &run.commit};
  search.control = &run.control;
  search.clock = &run.commit.clock;
  run.commit.control = &run.control;
}

void set_up(Run& run, std::span<const char* const> argv, bool create_output) {
  switch_clock(run.commit.clock, &run.commit.clock.inittime);
  if (argv.size() != 6 && argv.size() != 7) {
    common::fail(1, usage_format, !argv.empty() && argv[0] != nullptr ? argv[0] : "korvex");
  }
  // Nothing is opened for writing before this: the output must be none of the inputs.
  common::refuse_same_file(argv[5], "Output file", argv[1], "the graph file");
  common::refuse_same_file(argv[5], "Output file", argv[4], "the query vertex file");
  run.G =
      graph::read_graph(argv[1], graph::ReadOptions{.warnings = common::warn_on_standard_error});
  SearchInput& input = run.input;
  input.G = run.G.get();
  if (argv.size() == 7) {
    input.min_qc_size = parse_integer(argv[6]);
  }
  // The negated tests also refuse a not-a-number value.
  input.gamma = parse_real(argv[2]);
  if (!(input.gamma >= 0.5 && input.gamma <= 1)) {
    common::fail(1, "Gamma must be between 0.5 and 1\n");
  }
  input.mu = parse_real(argv[3]);
  if (!(input.mu > 0 && input.mu <= 1)) {
    common::fail(1, "Mu must be a positive real less than or equal to 1\n");
  }
  // Every input is read and checked, and all memory taken, before the output is created, so
  // that a run refused for any of them leaves an earlier result as it was.
  {
    common::BlockReader in;
    if (!in.open(argv[4])) {
      common::fail_system(1, "Unable to open query vertex file");
    }
    read_query_vertices(run, in);
  }
  mark_queries(run);
  connect_search(run);
  init_search(run.search, run.input);
  containment::init_index(run.commit.index, run.G->num_vertices);
  if (create_output && !run.commit.out.open(argv[5])) {
    common::fail_system(1, "Unable to open output file for writing");
  }
  input.tolerances = derive_tolerances(input.gamma, input.mu);
}

}  // namespace korvex
