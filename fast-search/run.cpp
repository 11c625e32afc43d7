// One seed's search (its subproblem, then the branch search) and the sequential run over all
// seeds.
#include "fast_search.hpp"
#include "workspace.hpp"

namespace fast {

void search_subproblem(const PreparedGraph& prepared, WorkspaceData& data, SeedSets& sets,
                       const StopHook& stop, const SeedStream& stream, StreamLimits limits);

Workspace::Workspace() : data(std::make_unique<WorkspaceData>()) {}
Workspace::~Workspace() = default;
Workspace::Workspace(Workspace&&) noexcept = default;
Workspace& Workspace::operator=(Workspace&&) noexcept = default;

void search_seed(const PreparedGraph& prepared, std::size_t seed_index, Workspace& workspace,
                 SeedSets& sets, const StopHook& stop, const SeedStream& stream) {
  WorkspaceData& data = *workspace.data;
  sets.seed = prepared.seeds[seed_index];
  sets.members.clear();
  sets.ends.clear();
  sets.earlier.clear();
  sets.row_vertices.clear();
  sets.rows.clear();
  sets.counters = Counters{};
  sets.counters.seeds = 1;
  sets.complete = true;
  sets.settled = false;
  sets.found_order = false;
  if (build_subproblem(prepared, seed_index, data, sets.counters)) {
    search_subproblem(prepared, data, sets, stop, stream, workspace.stream_limits);
    // Settled here, the sets ask the commit, which takes the seeds one at a time, only about
    // earlier seeds' sets. At gamma 1 no set holds another.
    if (sets.complete && !prepared.thresholds.hereditary && !sets.found_order) {
      settle_seed_sets(sets, data.local, static_cast<std::size_t>(data.size), settle_row_bytes,
                       data.settle);
    }
    // The search kept the prepared graph's vertices; the sets go out as G's. The two numberings
    // have the same order, so each set stays seed first, then ascending.
    prepared.to_graph_vertices(sets.members);
    prepared.to_graph_vertices(sets.row_vertices);
  }
  for (std::int32_t p = 0; p < data.size; ++p) {
    data.local[static_cast<std::size_t>(data.vertex[static_cast<std::size_t>(p)])] = -1;
  }
  data.size = 0;
}

Summary run_fast_search(const graph::Graph& G, const Params& params,
                        std::span<const vertex_t> queries, SetSink& sink, const StopHook& stop,
                        StreamLimits limits) {
  const PreparedGraph prepared = prepare_graph(G, params, queries);
  Workspace workspace;
  workspace.stream_limits = limits;
  Committer committer;
  init_committer(committer, G.num_vertices, prepared.thresholds);
  SeedSets sets;
  Summary summary;
  // A seed that hands over its sets in parts has them committed at once: every earlier seed is.
  const SeedStream stream = [&](SeedSets& part) {
    summary.counters.written += commit_seed(committer, part, sink);
    return true;
  };
  for (std::size_t i = 0; i < prepared.seeds.size(); ++i) {
    if (stop && stop()) {
      summary.stopped = true;
      break;
    }
    search_seed(prepared, i, workspace, sets, stop, stream);
    // A stopped seed's counters count the work done; none of its buffered sets is written.
    summary.counters.seeds += sets.counters.seeds;
    summary.counters.nodes += sets.counters.nodes;
    summary.counters.candidates += sets.counters.candidates;
    summary.counters.found += sets.counters.found;
    if (!sets.complete) {
      summary.stopped = true;
      break;
    }
    summary.counters.written += commit_seed(committer, sets, sink);
  }
  return summary;
}

}  // namespace fast
