// The count-first query vertex files of the classic positional command line and of its fast
// form, read in blocks with the same number rules, each form with its own messages.
#include "run/query_files.hpp"

#include <cerrno>
#include <new>

#include "common/block_reader.hpp"
#include "common/failure.hpp"

namespace run {

namespace {

// Refuses query vertex number entry (1-based), vertex, when it is not a vertex of G.
void check_vertex(const common::BlockReader& in, const graph::Graph& G, unsigned entry,
                  unsigned vertex) {
  if (vertex >= static_cast<unsigned>(G.num_vertices)) {
    common::fail(1,
                 "Query vertex file \"%s\": query vertex %u is %u, which is not a vertex of the "
                 "graph (it has %d vertices, numbered from 0)\n",
                 in.path().c_str(), entry, vertex, G.num_vertices);
  }
}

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
  check_vertex(in, G, entry, vertex);
  return static_cast<graph_enum_t>(vertex);
}

// One unsigned number of the fast form's file; what names the number in a message.
unsigned read_number(common::BlockReader& in, const std::string& what) {
  unsigned value = 0;
  switch (common::scan_number(in, value)) {
    case common::ScanStatus::ok:
      return value;
    case common::ScanStatus::end:
      common::fail(1, "Query vertex file \"%s\" ends before %s\n", in.path().c_str(), what.c_str());
    case common::ScanStatus::invalid:
    case common::ScanStatus::out_of_range:
      break;
  }
  common::fail(1, "Query vertex file \"%s\": %s is not an unsigned number\n", in.path().c_str(),
               what.c_str());
}

void open_query_file(common::BlockReader& in, const std::string& path) {
  if (!in.open(path)) {
    common::fail_system(1, "Unable to open query vertex file");
  }
}

}  // namespace

std::vector<graph_enum_t> read_classic_query_file(const std::string& path, const graph::Graph& G) {
  common::BlockReader in;
  open_query_file(in, path);
  const unsigned count = read_query_count(in);
  // The array grows with what the file holds, so that a count far beyond the file's content is
  // reported as such rather than as a failed allocation.
  constexpr unsigned first_reservation = 1U << 16;
  std::vector<graph_enum_t> queries;
  try {
    queries.reserve(count < first_reservation ? count : first_reservation);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating memory for query vertex set", ENOMEM);
  }
  for (unsigned i = 0; i < count; ++i) {
    const graph_enum_t vertex = read_query_vertex(in, G, i + 1, count);
    try {
      queries.push_back(vertex);
    } catch (const std::bad_alloc&) {
      common::fail_system(1, "Error allocating memory for query vertex set", ENOMEM);
    }
  }
  return queries;
}

std::vector<graph_enum_t> read_fast_query_file(const std::string& path, const graph::Graph& G) {
  common::BlockReader in;
  open_query_file(in, path);
  const unsigned count = read_number(in, "the number of query vertices");
  std::vector<graph_enum_t> queries;
  for (unsigned i = 1; i <= count; ++i) {
    const unsigned v = read_number(in, "query vertex " + std::to_string(i));
    check_vertex(in, G, i, v);
    queries.push_back(static_cast<graph_enum_t>(v));
  }
  return queries;
}

}  // namespace run
