// The edge-list reader for plain regular files on several threads: the file is read in segments,
// each cut at line ends into one chunk per thread; the chunks are parsed side by side, the names
// interned and the repeated edges found in tables sharded by hash, each shard taking its entries
// in file order, so that the result is the one-thread reader's.
#pragma once

#include <string>

#include "readers/input_graph.hpp"

namespace readers {

// Reads the edge list at path, a plain regular file, on threads threads (at least two), in
// segments of threads chunks of about options.chunk_bytes bytes. Gives what the one-thread
// reader of read_input gives for the same bytes: the graph, its names and numbering, the report,
// and every refusal with its message, the first failing line in file order winning. Raises
// common::Failure(1) as that reader does, and std::bad_alloc when memory runs out.
[[nodiscard]] InputGraph read_edge_list_chunked(const std::string& path, const ReadOptions& options,
                                                int threads);

}  // namespace readers
