// The classic search's query vertices as the items of an ordered run.
//
// Why the bytes are the sequential run's. The sequential run searches query vertex i (the seed
// q) with an index of every set written before: the earlier seeds' and q's own so far. The
// search reads the index only through check_maximality, whose tested set (members and
// candidates) always holds q at position 0; so only the written sets that hold q can change an
// answer, and with it a branch, an exchange of positions, a line or a counter of seed i. And
// only which sets those are matters, not their order or number. Everything else a seed's search
// reads is fixed before the run: the graph, the parameters, the query marks, and the seed-done
// marks, which are the query vertices before i in file order. So seed i, searched with an index
// of its own that holds first the earlier seeds' sets that hold q and then q's sets as it finds
// them, writes the sequential run's lines in the sequential order and counts the same counts.
//
// Those earlier sets are known beforehand: the fast search (an exact search of the same
// problem, run first on every thread) finds the family of all sets, and the sequential run
// writes each set from the first of its query vertices in file order. Every seed is then
// searched at once with its predicted earlier sets. Seeds are committed in query order, and the
// prediction is checked there: when seed i's turn comes, the sets that hold q among those
// committed are exactly its earlier sets; if they are not the predicted ones (the two searches
// disagree, or the fast one could not run), the committing thread searches seed i again with
// the committed ones, which is the sequential search itself. So the bytes never depend on the
// fast search being right; only the speed does.
//
// Three simpler schemes fall short. Searching each seed with an index of its own sets only and
// writing each set that no set written before contains gives the same sets, but not always in
// the same order: a branch that the sequential run cuts early at an earlier seed's set leaves
// the candidates' positions in another order than the full search of that branch, and the order
// decides ties in the choice of the next candidate (0.7 % of the random test instances differ
// in the order of lines or of members). Waiting for the earlier seeds' commits instead is exact
// but chains the seeds: on yeast-biogrid at gamma 1, a hub waits for most of its neighbours.
// Searching each seed with the sets committed when it starts, and again at its commit when a set
// committed since holds it, is exact too, and few seeds go stale; but those few are the long
// seeds of the dense groups, searched while a long neighbour holds the commit point, so that the
// second searches on the committing thread took a third of the work on planted-mid and half on
// snap-ca-GrQc. Nor does waiting only for the earlier seeds that can reach a seed (those whose
// candidates, once seeded, hold its vertex) pay: few seeds have one in flight, but on planted-mid
// the members of a dense group each reach the next, and that chain alone is a sixth of the
// sequential work (on snap-ca-GrQc, five sixths); predicting such a seed's sets on demand by the
// fast search of its subproblem in file order costs nearly as much as its classic search, so the
// chain stays, where the prediction of the whole family in the fast search's own order is cheap.
#include "parallel/classic_parallel.hpp"

#include <chrono>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

#include "common/failure.hpp"
#include "common/set_sink.hpp"
#include "common/stop_signals.hpp"
#include "enumerator/encoding.hpp"
#include "enumerator/progress_line.hpp"
#include "enumerator/seed_searcher.hpp"
#include "parallel/committed_sets.hpp"
#include "parallel/fast_parallel.hpp"
#include "parallel/predicted_sets.hpp"
#include "parallel/run_fingerprint.hpp"
#include "parallel/thread_option.hpp"

namespace parallel {
namespace {

using korvex::RunControl;
using korvex::StopReason;

// An item's result holds the seed's record (korvex::encode_seed_record), then whether it found
// its predicted own sets (own_unchecked when its search had no prediction at hand: on the
// processes other than 0, and in the committing thread's searches).
constexpr std::size_t own_sets_at = korvex::seed_record_words;
constexpr std::int64_t own_unchecked = 0;
constexpr std::int64_t own_as_predicted = 1;
constexpr std::int64_t own_not_as_predicted = 2;

// Replaces the words of result by record's, then own (one of the values above).
void encode_result(const korvex::SeedRecord& record, std::int64_t own, ItemResult& result) {
  korvex::encode_seed_record(record, result.counters);
  result.counters.push_back(own);
}

// The most bytes of sets the prediction holds; past them it is given up.
constexpr std::size_t prediction_bytes = std::size_t{256} << 20;
// The bytes of sets a seed's search keeps before it hands them over as a part of its result.
constexpr std::size_t part_bytes = std::size_t{16} << 20;

// What a seed's search watches: the run's stop requests and the stop signals, polled every few
// thousand steps on the search's own thread. On the committing thread it runs the run's own
// poll too (progress, time limit), which only that thread calls. Each poll then calls on_poll.
struct WatchedControl {
  RunControl control;
  RunControl* run = nullptr;
  bool committing = false;
  void (*on_poll)(void* context) = nullptr;
  void* on_poll_context = nullptr;

  WatchedControl(RunControl& run_control, bool on_committing_thread)
      : run(&run_control), committing(on_committing_thread) {
    control.poll = [](void* context) {
      auto* self = static_cast<WatchedControl*>(context);
      if (self->committing && self->run->poll != nullptr) {
        self->run->poll(self->run->context);
      }
      if (const StopReason reason = korvex::stop_reason(*self->run); reason != StopReason::none) {
        korvex::request_stop(self->control, reason);
      } else if (common::stop_signal() != 0) {
        korvex::request_stop(self->control, StopReason::interrupted);
      }
      if (self->on_poll != nullptr) {
        self->on_poll(self->on_poll_context);
      }
    };
    control.context = this;
  }
  WatchedControl(const WatchedControl&) = delete;
  WatchedControl& operator=(const WatchedControl&) = delete;
  WatchedControl(WatchedControl&&) = delete;
  WatchedControl& operator=(WatchedControl&&) = delete;
  ~WatchedControl() = default;
};

// One thread's search of seeds: a korvex::SeedSearcher of its own over the run's input, whose
// sets the search keeps in the item's result. With the run's prediction at hand it also compares
// each seed's sets with the predicted ones, so that the committing thread need not. Where the
// driver takes parts, a seed hands its sets over as it finds them while it is the next to commit
// (at its polls), and whenever they pass part_bytes: so the output of a long seed grows while it
// is searched, and a limit on the sets written is met inside it. The committing thread's own
// search (committing) writes each set through the run's sink as it finds it, as the sequential
// run does, and keeps it in the result too.
class SeedSearch : public ItemSearch {
 public:
  SeedSearch(korvex::Run& run, const PredictedSets* predicted, bool committing = false)
      : run_(run),
        watched_(run.control, committing),
        searcher_(run.input, run.query, watched_.control, {&SeedSearch::keep_set, this}),
        predicted_(predicted),
        direct_(committing) {
    watched_.on_poll = &SeedSearch::offer_part;
    watched_.on_poll_context = this;
  }

  // Searches seed item with its earlier sets (the earlier seeds' sets that hold it) as written
  // before it: read from the prediction when the search has it, else the sets of input.
  void search(std::size_t item, const ItemResult& input, ItemResult& result) override {
    korvex::PriorSets prior;
    if (predicted_ != nullptr && predicted_->valid()) {
      predicted_->earlier_sets(run_.query, item, picked_);
      prior = korvex::PriorSets{.vertices = predicted_->sets().vertices,
                                .ends = predicted_->sets().ends,
                                .picked = picked_};
    } else {
      picked_.resize(input.num_sets());
      std::iota(picked_.begin(), picked_.end(), std::uint64_t{0});
      prior = korvex::PriorSets{.vertices = input.vertices, .ends = input.ends, .picked = picked_};
    }
    result_ = &result;
    item_ = item;
    handed_parts_ = false;
    const korvex::SeedRecord record = searcher_.search(item, prior);
    encode_result(record, own_unchecked, result);
    if (record.complete && !handed_parts_ && predicted_ != nullptr && predicted_->valid()) {
      result.counters[own_sets_at] = predicted_->own_sets_are(item, result, comparison_)
                                         ? own_as_predicted
                                         : own_not_as_predicted;
    }
    result_ = nullptr;
  }

 private:
  static void keep_set(void* context, std::span<const graph_enum_t> members) {
    auto* self = static_cast<SeedSearch*>(context);
    self->result_->add_set(members);
    if (self->direct_) {
      self->run_.search.sink(members);
    }
    if (self->parts != nullptr && self->result_->bytes() >= part_bytes) {
      self->hand_part();
    }
  }

  // At a poll: the sets kept so far go as a part when the seed is the next to commit.
  static void offer_part(void* context) {
    auto* self = static_cast<SeedSearch*>(context);
    if (self->parts != nullptr && self->result_ != nullptr && self->result_->num_sets() > 0 &&
        self->parts->due(self->item_)) {
      self->hand_part();
    }
  }

  // Hands the sets kept so far over as a part (no counters: the seed's result has them all),
  // then keeps the next ones afresh. A part the run did not take stops the search.
  void hand_part() {
    encode_result({.counters = {}, .prep_cycles = 0, .complete = true}, own_unchecked, *result_);
    handed_parts_ = true;
    const bool taken = parts->hand_over(item_);
    result_->clear();
    if (!taken) {
      korvex::request_stop(watched_.control, StopReason::interrupted);
    }
  }

  korvex::Run& run_;
  WatchedControl watched_;
  korvex::SeedSearcher searcher_;
  const PredictedSets* predicted_;
  bool direct_;  // the sets go through the run's sink as they are found
  FamilyComparison comparison_;
  std::vector<std::uint64_t> picked_;  // the numbers of the current seed's earlier sets
  ItemResult* result_ = nullptr;
  std::size_t item_ = 0;
  bool handed_parts_ = false;  // the current seed handed over a part
};

// The commit side: the check of a seed's predicted earlier sets against the committed ones,
// the second search of a seed whose prediction was wrong, and the writing.
class ClassicCommit {
 public:
  ClassicCommit(korvex::Run& run, PredictedSets predicted)
      : run_(run),
        predicted_(std::move(predicted)),
        committed_(run.input.G->num_vertices),
        again_(run, nullptr, true),
        prediction_holds_(predicted_.valid()) {}

  // The prediction the searches compare their sets with. Safe from any thread.
  [[nodiscard]] const PredictedSets& predicted() const noexcept { return predicted_; }

  // The input of item's search: its predicted earlier sets. Safe from any thread.
  void prepare(std::size_t item, ItemResult& input) const {
    predicted_.copy_earlier_sets(run_.query, item, input);
  }

  // Returns false when the run stops here (the seed's search was stopped, or the commit side
  // reached its limit). A part of a seed's result (result.part) is written at once when the
  // seed's search is exact (its earlier sets are the committed ones); otherwise the parts are
  // dropped and the committing thread searches the seed again at its end. A seed whose search
  // was stopped is counted, and nothing more of it is written.
  bool commit(std::size_t item, const ItemResult& result) {
    if (result.part) {
      return commit_part(item, result);
    }
    const bool had_parts = std::exchange(had_parts_, false);
    const bool complete = korvex::decode_seed_record(result.counters).complete;
    const ItemResult* exact = &result;
    bool written = false;  // exact's sets went through the sink as they were found
    if (complete && !prediction_holds_ &&
        (had_parts ? !parts_exact_ : !earlier_sets_as_predicted(item))) {
      redo_.clear();
      again_.search(item, actual_, redo_);
      exact = &redo_;
      written = true;
    }
    const korvex::SeedRecord record = korvex::decode_seed_record(exact->counters);
    korvex::add_counters(run_.search.counters, record.counters);
    run_.commit.clock.preptime += record.prep_cycles;
    if (!record.complete) {
      streamed_.clear();
      return false;
    }
    // Every set of the seed: with parts, the parts' sets (kept while the prediction holds) and
    // the result's.
    const ItemResult* own = exact;
    if (had_parts && prediction_holds_) {
      append_sets(*exact, streamed_);
      own = &streamed_;
    }
    const bool held = prediction_holds_;
    if (held) {
      // While every seed so far wrote its predicted sets, the committed sets that hold a later
      // seed are that seed's predicted earlier sets: checking each seed's own sets suffices.
      // Its search has mostly checked them already.
      const std::int64_t checked = had_parts ? own_unchecked : exact->counters[own_sets_at];
      prediction_holds_ = checked == own_unchecked
                              ? predicted_.own_sets_are(item, *own, comparison_)
                              : checked == own_as_predicted;
      if (!prediction_holds_) {
        // From here on the committed sets are read. Those of the seeds before this one are
        // their predicted own sets, which they wrote (as sets; the order does not matter).
        ItemResult before;
        for (std::size_t k = 0; k < item; ++k) {
          predicted_.copy_own_sets(k, before);
        }
        committed_.append(before);
      }
    }
    if (!written) {
      write_sets(*exact);
    }
    if (!prediction_holds_) {
      // The parts of a seed committed without the prediction are in committed_ already.
      committed_.append(held ? *own : *exact);
    }
    streamed_.clear();
    return korvex::stop_reason(run_.control) == StopReason::none;
  }

 private:
  // Whether item's earlier sets (the committed sets that hold it, copied into actual_) are its
  // predicted ones.
  bool earlier_sets_as_predicted(std::size_t item) {
    actual_.clear();
    (void)committed_.copy_sets_holding(run_.query[item], actual_);
    predicted_input_.clear();
    prepare(item, predicted_input_);
    return comparison_.same(actual_, predicted_input_);
  }

  bool commit_part(std::size_t item, const ItemResult& part) {
    if (!had_parts_) {
      had_parts_ = true;
      parts_exact_ = prediction_holds_ || earlier_sets_as_predicted(item);
    }
    if (!parts_exact_) {
      return true;
    }
    if (prediction_holds_) {
      append_sets(part, streamed_);
    } else {
      committed_.append(part);
    }
    write_sets(part);
    return korvex::stop_reason(run_.control) == StopReason::none;
  }

  // Through the run's sink, as the sequential run writes them (commit_qc for a run of the
  // command line), so that whatever receives the sequential run's sets receives these.
  void write_sets(const ItemResult& sets) const {
    const common::SetSink sink = run_.search.sink;
    for (std::size_t k = 0; k < sets.num_sets(); ++k) {
      sink(sets.set(k));
    }
  }

  static void append_sets(const ItemResult& from, ItemResult& to) {
    for (std::size_t k = 0; k < from.num_sets(); ++k) {
      to.add_set(from.set(k));
    }
  }

  korvex::Run& run_;
  const PredictedSets predicted_;
  CommittedSets committed_;  // kept from the first seed whose sets were not as predicted
  SeedSearch again_;         // the committing thread's own search, for wrongly predicted seeds
  ItemResult actual_;
  ItemResult predicted_input_;
  ItemResult redo_;
  ItemResult streamed_;  // the parts of the seed being committed, while the prediction holds
  FamilyComparison comparison_;
  bool prediction_holds_;     // every seed committed so far wrote its predicted sets
  bool had_parts_ = false;    // a part of the seed being committed was taken
  bool parts_exact_ = false;  // its parts were written: its search had the committed sets
};

// The family of the run's sets by the fast search on every thread and process, on process 0;
// empty on the others, when the fast search was stopped or, in one process, failed, and when
// the prediction's tables do not fit in memory (every seed is then searched again at its
// commit, as the sequential run searches it). Over several
// processes a failure ends the job, as any failure of a process does: a process that failed
// before its part of the prediction's ordered run would otherwise take the other processes'
// messages of that run for those of the classic one, and they its.
PredictedSets predict_sets(korvex::Run& run, const ProcessWorld& world, int threads,
                           std::uint64_t fingerprint) {
  const fast::Params params{
      .gamma = run.input.gamma, .mu = run.input.mu, .min_size = run.input.min_qc_size};
  ItemResult sets;
  const auto collect = [&sets](std::span<const fast::vertex_t> members) { sets.add_set(members); };
  try {
    const fast::Summary summary = run_fast_parallel(
        world, threads, WindowLimits{}, *run.input.G, params, run.query, collect,
        [&run, &sets] {
          // The run's own poll (progress, time limit) runs during the prediction as well. The
          // prediction is given up past prediction_bytes, and past max_results sets in a run
          // that writes at most that many: a family of billions of sets is neither waited for
          // (nothing is written before the prediction ends) nor kept.
          if (run.control.poll != nullptr) {
            run.control.poll(run.control.context);
          }
          return korvex::stop_reason(run.control) != StopReason::none ||
                 common::stop_signal() != 0 || sets.bytes() > prediction_bytes ||
                 (run.control.max_results >= 0 &&
                  sets.num_sets() > static_cast<std::size_t>(run.control.max_results));
        },
        fast::StreamLimits{}, fingerprint);
    if (summary.stopped || world.rank != 0) {
      return {};
    }
  } catch (const common::Failure&) {
    if (world.size > 1) {
      throw;
    }
    return {};
  } catch (const std::bad_alloc&) {
    if (world.size > 1) {
      throw;
    }
    return {};
  }
  return {std::move(sets), run.query, run.input.G->num_vertices, threads};
}

// The ordered run of the seeds, with the prediction that predict() makes (after the progress
// line is drawn) on process 0.
template <class Predict>
StopReason run_seeds(korvex::Run& run, const ProcessWorld& world, std::uint64_t fingerprint,
                     int threads, std::FILE* progress, Predict predict) {
  korvex::switch_clock(run.commit.clock, &run.commit.clock.enumtime);
  const std::size_t total = run.query.size();
  korvex::ProgressLine line(world.rank == 0 ? progress : nullptr);
  korvex::draw_progress(line, 0, total, run.commit.num_qcs);
  PredictedSets predicted = predict();
  std::unique_ptr<ClassicCommit> commit;
  // Every search, the committing thread's own second ones included, keeps an index of its own.
  run.commit.index_written = false;
  if (world.rank == 0) {
    commit = std::make_unique<ClassicCommit>(run, std::move(predicted));
  }
  const OrderedRun ordered{
      .make_search =
          [&run, &commit](int) {
            return std::make_unique<SeedSearch>(run, commit ? &commit->predicted() : nullptr);
          },
      // The searches of process 0 read their earlier sets from the prediction; only the other
      // processes' need them sent.
      .prepare = world.size <= 1 ? PrepareInput{}
                                 : [&commit](std::size_t item,
                                             ItemResult& input) { commit->prepare(item, input); },
      .commit =
          [&](std::size_t item, const ItemResult& result) {
            if (!commit->commit(item, result)) {
              korvex::request_stop(run.control, korvex::stop_reason(run.control) == StopReason::none
                                                    ? StopReason::interrupted
                                                    : korvex::stop_reason(run.control));
            }
          },
      .tick =
          [&](std::size_t done) {
            // The run's own poll (progress, time limit) runs here, on the committing thread,
            // which is the only thread that calls it.
            run.commit.seeds_done = static_cast<std::int64_t>(done);
            if (run.control.poll != nullptr) {
              run.control.poll(run.control.context);
            }
            if (common::stop_signal() != 0) {
              korvex::request_stop(run.control, StopReason::interrupted);
            }
            korvex::update_progress(line, done, total, run.commit.num_qcs);
          },
      .drop = {}};
  // The run's own stop request is the ordered run's: a failure sets it to StopReason::failed.
  (void)run_distributed(world, total, fingerprint, threads, WindowLimits{}, ordered,
                        run.control.stop);
  return korvex::stop_reason(run.control);
}

}  // namespace

StopReason run_queries_parallel(korvex::Run& run, const ProcessWorld& world, int threads,
                                std::FILE* progress) {
  threads = useful_threads(threads, run.query.size());
  // The processes compare it before the prediction's run and again before the classic one.
  const std::uint64_t fingerprint =
      world.size > 1 ? classic_fingerprint(run.input, run.query, threads) : 0;
  return run_seeds(run, world, fingerprint, threads, progress,
                   [&] { return predict_sets(run, world, threads, fingerprint); });
}

StopReason run_queries_predicted(korvex::Run& run, int threads, ItemResult sets) {
  const ProcessWorld world;
  return run_seeds(run, world, 0, threads, nullptr, [&] {
    return PredictedSets(std::move(sets), run.query, run.input.G->num_vertices, threads);
  });
}

}  // namespace parallel
