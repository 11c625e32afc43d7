// The count-first query vertex files of the positional command lines: the number of query
// vertices, then that many vertex numbers of the graph, white space of any kind between them;
// anything after the last counted number is ignored. The classic form and the fast form name
// their faults in their own words.
#pragma once

#include <string>
#include <vector>

#include "graph-store/graph.hpp"

namespace run {

using graph::graph_enum_t;

// The query vertices of the file at path in file order, each checked against G, with the
// classic command line's messages. Raises common::Failure(1) for a file that cannot be opened
// ("Unable to open query vertex file: ..."), a missing or malformed count or vertex, a vertex
// that is not one of G's, and memory that cannot be had.
[[nodiscard]] std::vector<graph_enum_t> read_classic_query_file(const std::string& path,
                                                                const graph::Graph& G);

// The same file read with the fast form's messages.
[[nodiscard]] std::vector<graph_enum_t> read_fast_query_file(const std::string& path,
                                                             const graph::Graph& G);

}  // namespace run
