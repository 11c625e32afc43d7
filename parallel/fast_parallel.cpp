// The fast search's seeds as the items of an ordered run. A seed's result carries its sets as
// the search found them and its counters, plus whether the search ran to its end. A seed past
// its StreamLimits hands its sets over in parts where the driver takes parts (the threads of
// process 0); elsewhere its result holds them all, in the same order.
#include "fast_parallel.hpp"

#include <array>
#include <atomic>
#include <memory>

namespace parallel {
namespace {

// The counters of a seed in an item's result, in this order, then the completion flag, the
// settled flag and the found-order flag, then per set whether an earlier seed's set may hold it.
constexpr std::size_t num_counters = 5;
constexpr std::size_t complete_at = num_counters;
constexpr std::size_t settled_at = complete_at + 1;  // whether the search settled the seed's sets
constexpr std::size_t found_order_at = settled_at + 1;  // the sets are in the order found
constexpr std::size_t earlier_at = found_order_at + 1;

std::array<std::int64_t, num_counters> counters_of(const fast::Counters& c) {
  return {c.seeds, c.nodes, c.candidates, c.found, c.written};
}

void add_counters(fast::Counters& total, std::span<const std::int64_t> c) {
  total.seeds += c[0];
  total.nodes += c[1];
  total.candidates += c[2];
  total.found += c[3];
}

// One thread's search of seeds, with its own workspace.
class FastSeedSearch : public ItemSearch {
 public:
  FastSeedSearch(const fast::PreparedGraph& prepared, const fast::StopHook& stop,
                 fast::StreamLimits limits)
      : prepared_(prepared), stop_(stop) {
    workspace_.stream_limits = limits;
  }

  void search(std::size_t item, const ItemResult& /*input*/, ItemResult& result) override {
    item_ = item;
    result_ = &result;
    fast::search_seed(prepared_, item, workspace_, sets_, stop_,
                      parts == nullptr ? no_stream_ : stream_);
    fill(sets_, sets_.counters, result);
  }

 private:
  // A part goes with zero counters: the seed's record counts them all.
  bool hand_over(fast::SeedSets& part) {
    fill(part, fast::Counters{}, *result_);
    const bool taken = parts->hand_over(item_);
    result_->clear();
    return taken;
  }

  static void fill(const fast::SeedSets& sets, const fast::Counters& counters,
                   ItemResult& result) {
    result.vertices.assign(sets.members.begin(), sets.members.end());
    result.ends.assign(sets.ends.begin(), sets.ends.end());
    result.row_vertices.assign(sets.row_vertices.begin(), sets.row_vertices.end());
    result.rows.assign(sets.rows.begin(), sets.rows.end());
    const auto values = counters_of(counters);
    result.counters.assign(values.begin(), values.end());
    result.counters.push_back(sets.complete ? 1 : 0);
    result.counters.push_back(sets.settled ? 1 : 0);
    result.counters.push_back(sets.found_order ? 1 : 0);
    result.counters.insert(result.counters.end(), sets.earlier.begin(), sets.earlier.end());
  }

  const fast::PreparedGraph& prepared_;
  const fast::StopHook& stop_;
  fast::Workspace workspace_;
  fast::SeedSets sets_;
  std::size_t item_ = 0;
  ItemResult* result_ = nullptr;
  const fast::SeedStream stream_ = [this](fast::SeedSets& part) { return hand_over(part); };
  const fast::SeedStream no_stream_;
};

}  // namespace

fast::Summary run_fast_parallel(const ProcessWorld& world, int threads, WindowLimits limits,
                                const graph::Graph& G, const fast::Params& params,
                                std::span<const fast::vertex_t> queries, fast::SetSink& sink,
                                const fast::StopHook& stop, fast::StreamLimits stream_limits) {
  const fast::PreparedGraph prepared = fast::prepare_graph(G, params, queries);
  std::atomic<int> run_stop{0};
  // The searches stop when the run stops: a failure, process 0's word, or the caller's stop
  // hook, which is asked on the committing thread only (it need not be thread-safe).
  const fast::StopHook search_stop = [&] { return run_stop.load(std::memory_order_relaxed) != 0; };
  fast::Summary summary;
  // The commit drops the sets that sets written before contain, as the sequential run does.
  fast::Committer committer;
  fast::init_committer(committer, G.num_vertices, prepared.thresholds);
  fast::SeedSets committed_sets;
  const OrderedRun run{
      .make_search =
          [&](int) {
            return std::make_unique<FastSeedSearch>(prepared, search_stop, stream_limits);
          },
      .prepare = {},
      .commit =
          [&](std::size_t item, const ItemResult& result) {
            if (result.counters[complete_at] == 0) {
              // The search was stopped inside this seed: nothing of it is written.
              summary.stopped = true;
              run_stop.store(1);
              return;
            }
            add_counters(summary.counters, result.counters);
            committed_sets.seed = prepared.seeds[item];
            committed_sets.members.assign(result.vertices.begin(), result.vertices.end());
            committed_sets.ends.assign(result.ends.begin(), result.ends.end());
            committed_sets.row_vertices.assign(result.row_vertices.begin(),
                                               result.row_vertices.end());
            committed_sets.rows.assign(result.rows.begin(), result.rows.end());
            committed_sets.settled = result.counters[settled_at] != 0;
            committed_sets.found_order = result.counters[found_order_at] != 0;
            committed_sets.earlier.assign(result.counters.begin() + earlier_at,
                                          result.counters.end());
            summary.counters.written += fast::commit_seed(committer, committed_sets, sink);
          },
      .tick =
          [&](std::size_t) {
            if (stop && stop()) {
              run_stop.store(1);
            }
          }};
  const std::size_t committed =
      run_distributed(world, prepared.seeds.size(), threads, limits, run, run_stop);
  if (world.rank == 0 && committed < prepared.seeds.size()) {
    summary.stopped = true;
  }
  return summary;
}

fast::PositionalRunner fast_runner(const ProcessWorld& world, int threads) {
  return {.search =
              [world, threads](const graph::Graph& G, const fast::Params& params,
                               std::span<const fast::vertex_t> queries, fast::SetSink& sink,
                               const fast::StopHook& stop) {
                return run_fast_parallel(world, threads, WindowLimits{}, G, params, queries, sink,
                                         stop);
              },
          .writes_output = world.rank == 0};
}

}  // namespace parallel
