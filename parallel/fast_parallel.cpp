// The fast search's seeds as the items of an ordered run. A seed's result carries its sets as
// the search found them and its counters, plus whether the search ran to its end. A seed past
// its StreamLimits hands its sets over in parts (on every thread of every process); together
// they hold what a result without parts would hold, in the same order.
#include "parallel/fast_parallel.hpp"

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "common/usable_cores.hpp"
#include "fast-search/encoding.hpp"
#include "parallel/batch_queue.hpp"
#include "parallel/run_fingerprint.hpp"
#include "parallel/thread_option.hpp"
#include "parallel/worker_pool.hpp"

namespace parallel {
namespace {

// An item's result is a seed's result as fast::encode_seed_result gives it.
// The most bytes of written sets that wait for the writing thread.
constexpr std::size_t batch_bytes = std::size_t{64} << 20;

// The work counters of an item's result (of a search the run did not commit) added to total.
void add_work(fast::Counters& total, const ItemResult& result) {
  fast::add_work_counters(total, fast::decode_counters(result.counters));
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
    handed_ = fast::Counters{};
    fast::search_seed(prepared_, item, workspace_, sets_, stop_,
                      parts == nullptr ? no_stream_ : stream_);
    fast::encode_seed_result(sets_, fast::counters_since(sets_.counters, handed_), result);
  }

 private:
  // A part goes with the seed's counters since the part taken before, and the seed's record
  // with the rest: together they are the seed's, and a run stopped after a part counts the work
  // done. A part the run did not take leaves its counters to the record.
  bool hand_over(fast::SeedSets& part) {
    fast::encode_seed_result(part, fast::counters_since(part.counters, handed_), *result_);
    const bool taken = parts->hand_over(item_);
    if (taken) {
      handed_ = part.counters;
    }
    result_->clear();
    return taken;
  }

  const fast::PreparedGraph& prepared_;
  const fast::StopHook& stop_;
  fast::Workspace workspace_;
  fast::SeedSets sets_;
  std::size_t item_ = 0;
  ItemResult* result_ = nullptr;
  fast::Counters handed_;  // the seed's counters handed over with its parts so far
  const fast::SeedStream stream_ = [this](fast::SeedSets& part) { return hand_over(part); };
  const fast::SeedStream no_stream_;
};

// Each searching thread's search of seeds, with a workspace of its own.
SearchFactory seed_searches(const fast::PreparedGraph& prepared, const fast::StopHook& stop,
                            fast::StreamLimits limits) {
  return [&prepared, &stop, limits](int) {
    return std::make_unique<FastSeedSearch>(prepared, stop, limits);
  };
}

// A batch holds the written sets of one or more commits (a seed's result or a part of it), each
// with a record in the batch's counters: the counters of the commit (fast::append_counters),
// whether it ends its item, whether the item's search ran to its end, and its number of sets.
constexpr std::size_t record_item_end_at = fast::counter_words;
constexpr std::size_t record_complete_at = record_item_end_at + 1;
constexpr std::size_t record_sets_at = record_complete_at + 1;
constexpr std::size_t record_size = record_sets_at + 1;
// A batch goes to the writing thread once it holds this many bytes or records, when a part is
// in it (its searcher waits), or when the commit waits for the next seed.
constexpr std::size_t batch_flush_bytes = std::size_t{256} << 10;
constexpr std::size_t batch_flush_records = 256;

// The commit of the seeds' results in seed order, through the containment index.
class SeedCommit {
 public:
  explicit SeedCommit(const fast::PreparedGraph& prepared, fast::vertex_t num_vertices)
      : prepared_(prepared) {
    fast::init_committer(committer_, num_vertices, prepared.thresholds);
  }

  // Commits the result (or part) of item to sink and adds its counters to counters; false when
  // the seed's search was stopped, so that nothing of it is written (its counters count what
  // its search did).
  bool commit(std::size_t item, const ItemResult& result, common::SetSink sink,
              fast::Counters& counters) {
    fast::SeedSets& sets = sets_;
    fast::decode_seed_result(result, sets);
    fast::add_work_counters(counters, sets.counters);
    if (!sets.complete) {
      return false;
    }
    sets.seed = prepared_.seeds[item];
    counters.written += fast::commit_seed(committer_, sets, sink);
    return true;
  }

 private:
  const fast::PreparedGraph& prepared_;
  // The commit drops the sets that sets written before contain, as the sequential run does.
  fast::Committer committer_;
  fast::SeedSets sets_;
};

// The run on the threads of one process: a thread of its own commits the seeds into batches of
// written sets, which this thread writes to the sink, polling stop after each seed written. A
// seed is stopped at exactly where the committing thread would have stopped it: the batches
// after the seed that stop stopped at are not written, but their records are counted, and so is
// the work of the searches that the stop ended before their commit (a last record).
fast::Summary run_on_threads(const fast::PreparedGraph& prepared, fast::vertex_t num_vertices,
                             int threads, WindowLimits limits, common::SetSink sink,
                             const fast::StopHook& stop, fast::StreamLimits stream_limits,
                             fast::SeedProgress progress) {
  std::atomic<int> run_stop{0};
  const fast::StopHook search_stop = [&] { return run_stop.load(std::memory_order_relaxed) != 0; };
  SeedCommit seed_commit(prepared, num_vertices);
  BatchQueue queue(batch_bytes);
  ItemResult batch;        // being filled on the committing thread
  bool committed = false;  // the commit ran since the last tick
  fast::Counters dropped;  // of the searches that ended without their commit
  bool any_dropped = false;
  // Sends the batch on; false when the writing thread has quit.
  const auto flush = [&] {
    if (batch.counters.empty()) {
      return true;
    }
    const bool taken = queue.push(std::move(batch));
    batch = queue.spare();
    return taken;
  };
  const OrderedRun run{
      .make_search = seed_searches(prepared, search_stop, stream_limits),
      .prepare = {},
      .commit =
          [&](std::size_t item, const ItemResult& result) {
            committed = true;
            fast::Counters counters;
            // Collects the written sets into the batch.
            const auto batch_sink = [&batch](std::span<const fast::vertex_t> members) {
              batch.add_set(members);
            };
            const std::size_t sets_before = batch.num_sets();
            const bool complete = seed_commit.commit(item, result, batch_sink, counters);
            fast::append_counters(counters, batch.counters);
            batch.counters.push_back(result.part ? 0 : 1);
            batch.counters.push_back(complete ? 1 : 0);
            batch.counters.push_back(static_cast<std::int64_t>(batch.num_sets() - sets_before));
            const bool full = result.part || !complete || batch.bytes() >= batch_flush_bytes ||
                              batch.counters.size() >= batch_flush_records * record_size;
            if ((full && !flush()) || !complete) {
              run_stop.store(1);
            }
          },
      // Called after each commit, and at least every tick_interval while the commit waits for
      // the next seed: then the batch goes.
      .tick =
          [&](std::size_t) {
            if (!std::exchange(committed, false) && !flush()) {
              run_stop.store(1);
            }
          },
      .drop =
          [&](std::size_t, const ItemResult& result) {
            add_work(dropped, result);
            any_dropped = true;
          }};
  // The record of the dropped searches' work: no sets, not complete.
  const auto add_dropped = [&] {
    if (!any_dropped) {
      return;
    }
    fast::append_counters(dropped, batch.counters);
    batch.counters.insert(batch.counters.end(), {0, 0, 0});
  };
  std::exception_ptr failure;
  const auto commit_seeds = [&] {
    try {
      (void)run_in_order(prepared.seeds.size(), threads, limits, run, run_stop);
      add_dropped();
      (void)flush();
    } catch (...) {
      failure = std::current_exception();
    }
    queue.close();
  };
  std::thread committing;
  try {
    committing = std::thread(commit_seeds);
  } catch (const std::system_error& e) {
    detail::fail_to_start_threads(e);
  }
  fast::Summary summary;
  std::size_t written_items = 0;
  if (progress) {
    progress(0, prepared.seeds.size());
  }
  // A stop was seen here or in a record: no more sets are written. This thread still takes the
  // batches until the committing thread closes the queue (the run stopped, so it soon does),
  // counting their records' work.
  bool stopped = false;
  const auto stop_writing = [&] {
    stopped = true;
    run_stop.store(1);
  };
  try {
    ItemResult taken;
    for (;;) {
      const BatchQueue::Next next = queue.pop(taken, tick_interval);
      if (next == BatchQueue::Next::closed) {
        break;
      }
      if (next == BatchQueue::Next::idle) {
        if (!stopped && stop && stop()) {
          stop_writing();
        }
        continue;
      }
      std::size_t k = 0;  // the next set of the batch
      for (std::size_t r = 0; r < taken.counters.size(); r += record_size) {
        const std::span<const std::int64_t> record(taken.counters.data() + r, record_size);
        const fast::Counters counters = fast::decode_counters(record);
        fast::add_work_counters(summary.counters, counters);
        if (stopped) {
          continue;
        }
        if (record[record_complete_at] == 0) {
          // The search was stopped inside this seed: nothing more of it is written.
          stop_writing();
          continue;
        }
        const auto end = k + static_cast<std::size_t>(record[record_sets_at]);
        for (; k < end; ++k) {
          sink(taken.set(k));
        }
        fast::add_output_counters(summary.counters, counters);
        if (record[record_item_end_at] != 0) {
          ++written_items;
          if (progress) {
            progress(written_items, prepared.seeds.size());
          }
        }
        // After a part too: a seed that hands over millions of sets is stopped inside.
        if (stop && stop()) {
          stop_writing();
        }
      }
    }
  } catch (...) {
    run_stop.store(stop_failed);
    queue.quit();
    committing.join();
    throw;
  }
  run_stop.store(1);
  queue.quit();
  committing.join();
  if (failure != nullptr && !stopped) {
    std::rethrow_exception(failure);
  }
  summary.stopped = written_items < prepared.seeds.size();
  return summary;
}

}  // namespace

fast::Summary run_fast_parallel(const ProcessWorld& world, int threads, WindowLimits limits,
                                const graph::Graph& G, const fast::Params& params,
                                std::span<const fast::vertex_t> queries, common::SetSink sink,
                                const fast::StopHook& stop, fast::StreamLimits stream_limits,
                                std::optional<std::uint64_t> fingerprint,
                                fast::SeedProgress progress) {
  threads = useful_threads(threads, queries.size());
  if (world.size > 1) {
    // Said once per run: the classic search over processes comes here for its prediction alone.
    const std::string warning = binding_warning(world.rank, common::usable_cores(), threads);
    if (!warning.empty()) {
      std::fputs(warning.c_str(), stderr);
      std::fflush(stderr);
    }
  }
  const fast::PreparedGraph prepared = fast::prepare_graph(G, params, queries, threads);
  if (world.size <= 1) {
    return run_on_threads(prepared, G.num_vertices, threads, limits, sink, stop, stream_limits,
                          progress);
  }
  // Over several processes MPI is called from this thread alone, which therefore commits and
  // writes, polling stop after each commit.
  std::atomic<int> run_stop{0};
  // The searches stop when the run stops: a failure, process 0's word, or the caller's stop
  // hook, which is asked on the committing thread only (it need not be thread-safe).
  const fast::StopHook search_stop = [&] { return run_stop.load(std::memory_order_relaxed) != 0; };
  fast::Summary summary;
  SeedCommit seed_commit(prepared, G.num_vertices);
  const OrderedRun run{
      .make_search = seed_searches(prepared, search_stop, stream_limits),
      .prepare = {},
      .commit =
          [&](std::size_t item, const ItemResult& result) {
            if (!seed_commit.commit(item, result, sink, summary.counters)) {
              summary.stopped = true;
              run_stop.store(1);
              return;
            }
            if (!result.part && progress) {
              progress(item + 1, prepared.seeds.size());
            }
          },
      .tick =
          [&](std::size_t) {
            if (stop && stop()) {
              run_stop.store(1);
            }
          },
      // A stopped search's work, on this process or another one.
      .drop = [&](std::size_t, const ItemResult& result) { add_work(summary.counters, result); }};
  const std::size_t committed =
      run_distributed(world, prepared.seeds.size(),
                      fingerprint ? *fingerprint : fast_fingerprint(G, params, queries, threads),
                      threads, limits, run, run_stop);
  if (world.rank == 0 && committed < prepared.seeds.size()) {
    summary.stopped = true;
  }
  return summary;
}

}  // namespace parallel
