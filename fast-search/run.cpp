// One seed's search (its subproblem, then the branch search) and the sequential run over all
// seeds.
#include <algorithm>
#include <chrono>

#include "fast-search/encoding.hpp"
#include "fast-search/fast_search.hpp"
#include "fast-search/seed_family.hpp"
#include "fast-search/workspace.hpp"

namespace fast {

void search_subproblem(const PreparedGraph& prepared, WorkspaceData& data, SeedSets& sets,
                       const StopHook& stop, const SeedStream& stream, StreamLimits limits);

namespace {

// A seed with at least this many buffered sets first asks the bounds which of them a set can
// hold at all: fewer are settled quickly without.
constexpr std::size_t bounded_sets = 4096;

// The longest a seed that hands its sets over in parts keeps found sets before it hands them
// over: the search asks the stop hook every few thousand nodes, and there the sets found since
// the last part go too, so that the seed's groups go out while it is searched however slowly
// they come. Where the parts end changes nothing of what is written, nor its order.
constexpr auto part_interval = std::chrono::milliseconds(100);

// The parts of a seed that streams: each part is first filtered (filter_found_sets drops the
// sets that a set of the seed kept before holds, against the family of the seed's kept sets,
// started at the first part; at gamma 1 no set holds another), then handed to stream. poll is
// the stop hook the search asks, which also hands over the sets found since the last part once
// part_interval has passed.
struct SeedParts {
  const PreparedGraph& prepared;
  WorkspaceData& data;
  SeedSets& sets;
  const StopHook& stop;
  const SeedStream& stream;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool started = false;

  void filter(SeedSets& found) {
    if (prepared.thresholds.hereditary) {
      return;
    }
    if (!started) {
      start_family(prepared, data, data.family);
      started = true;
    }
    filter_found_sets(prepared, data, data.family, found);
  }
  bool hand_over(SeedSets& part) {
    filter(part);
    last = std::chrono::steady_clock::now();
    return stream(part);
  }
  bool poll() {
    if (stop && stop()) {
      return true;
    }
    if (!sets.found_order || sets.ends.empty() ||
        std::chrono::steady_clock::now() - last < part_interval) {
      return false;
    }
    // Between two nodes the buffer holds whole sets of the prepared graph's vertices.
    prepared.to_graph_vertices(sets.members);
    const bool taken = hand_over(sets);
    sets.members.clear();
    sets.ends.clear();
    sets.earlier.clear();
    return !taken;
  }
};

// Settles the seed's sets with their members numbered by position (the row of a position is
// itself), then numbers them by vertex again: the thread keeps no row per vertex of the graph.
// A seed of bounded_sets sets or more first asks the bounds which of its sets a set can hold.
void settle_in_positions(const PreparedGraph& prepared, WorkspaceData& data, SeedSets& sets) {
  const auto size = static_cast<std::size_t>(data.size);
  if (data.identity.size() < size) {
    const std::size_t from = data.identity.size();
    data.identity.resize(size);
    for (std::size_t i = from; i < size; ++i) {
      data.identity[i] = static_cast<std::int32_t>(i);
    }
  }
  for (vertex_t& u : sets.members) {
    u = data.local.position(u);
  }
  std::span<const std::uint8_t> held;
  if (sets.ends.size() >= bounded_sets) {
    start_family(prepared, data, data.family);
    holders_of_sets(prepared, data, data.family, sets, data.held);
    held = data.held;
  }
  const bool settled = sets.settled;
  settle_seed_sets(sets, std::span<const std::int32_t>(data.identity.data(), size), size,
                   settle_row_bytes, data.settle, held);
  for (vertex_t& u : sets.members) {
    u = data.vertex[static_cast<std::size_t>(u)];
  }
  // The settle numbers the rows' vertices only when it settles the sets here.
  if (sets.settled && !settled) {
    for (vertex_t& u : sets.row_vertices) {
      u = data.vertex[static_cast<std::size_t>(u)];
    }
  }
}

}  // namespace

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
    const bool hereditary = prepared.thresholds.hereditary;
    // A seed's sets in found order are tested against the seed's own kept sets here, on the
    // searching thread, part by part; the commit then asks only the earlier seeds' sets.
    SeedParts seed_parts{
        .prepared = prepared, .data = data, .sets = sets, .stop = stop, .stream = stream};
    SeedStream parts;
    StopHook poll;
    if (stream) {
      parts = [&seed_parts](SeedSets& part) { return seed_parts.hand_over(part); };
      poll = [&seed_parts] { return seed_parts.poll(); };
    }
    StreamLimits limits = workspace.stream_limits;
    limits.nodes = std::min(limits.nodes, std::max<std::int64_t>(limits.work / data.size, 1));
    search_subproblem(prepared, data, sets, stream ? static_cast<const StopHook&>(poll) : stop,
                      parts, limits);
    // Settled here, the sets ask the commit, which takes the seeds one at a time, only about
    // earlier seeds' sets. At gamma 1 no set holds another.
    if (sets.complete && !hereditary && !sets.found_order) {
      settle_in_positions(prepared, data, sets);
    }
    // The search kept the prepared graph's vertices; the sets go out as G's. The two numberings
    // have the same order, so each set stays seed first, then ascending.
    prepared.to_graph_vertices(sets.members);
    if (sets.found_order) {
      // The parts handed over left the subproblem's vertices of G here; the filter sets them.
      sets.row_vertices.clear();
      if (sets.complete) {
        seed_parts.filter(sets);
      }
    } else {
      prepared.to_graph_vertices(sets.row_vertices);
    }
  }
  data.local.clear();
  data.size = 0;
}

Summary run_fast_search(const graph::Graph& G, const Params& params,
                        std::span<const vertex_t> queries, SetSink sink, const StopHook& stop,
                        StreamLimits limits, SeedProgress progress) {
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
  if (progress) {
    progress(0, prepared.seeds.size());
  }
  for (std::size_t i = 0; i < prepared.seeds.size(); ++i) {
    if (stop && stop()) {
      summary.stopped = true;
      break;
    }
    search_seed(prepared, i, workspace, sets, stop, stream);
    // A stopped seed's counters count the work done; none of its buffered sets is written.
    add_work_counters(summary.counters, sets.counters);
    if (!sets.complete) {
      summary.stopped = true;
      break;
    }
    summary.counters.written += commit_seed(committer, sets, sink);
    if (progress) {
      progress(i + 1, prepared.seeds.size());
    }
  }
  return summary;
}

}  // namespace fast
