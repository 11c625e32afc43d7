// Checks the ordered run over the processes of an MPI job (started by mpirun_local.sh): items
// searched anywhere, with inputs prepared on process 0, are committed in item order on process
// 0 with the right sets, counters and inputs; a failing search stops the run, is raised on
// process 0 after a prefix of the items and every process then ends. Exits 0 when every check held.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "common/failure.hpp"
#include "parallel/distributed_run.hpp"

namespace {

using parallel::graph_enum_t;
using parallel::ItemResult;

// Item k gets the input set {k}; its result is k % 4 sets, set j holding j + 1 copies of
// k + input, and one counter of value k. Item failing_item fails.
class CheckSearch : public parallel::ItemSearch {
 public:
  CheckSearch(int rank, std::size_t failing_item) : rank_(rank), failing_item_(failing_item) {}
  void search(std::size_t item, const ItemResult& input, ItemResult& result) override {
    if (item == failing_item_) {
      common::fail(3, "item %zu failed on process %d\n", item, rank_);
    }
    if (item % 7 == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const graph_enum_t value = static_cast<graph_enum_t>(item) + input.set(0)[0];
    for (std::size_t j = 0; j < item % 4; ++j) {
      const std::vector<graph_enum_t> members(j + 1, value);
      result.add_set(members);
    }
    result.counters = {static_cast<std::int64_t>(item)};
  }

 private:
  int rank_;
  std::size_t failing_item_;
};

int failures = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): test program

void check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what.c_str());
    ++failures;
  }
}

// One run of items; failing_item beyond the items means none fails. Returns the commits.
std::size_t run(const parallel::ProcessWorld& world, std::size_t items, std::size_t failing_item,
                std::string& failure_text) {
  std::size_t commits = 0;
  std::atomic<int> stop{0};
  const parallel::OrderedRun ordered{
      .make_search = [&](int) { return std::make_unique<CheckSearch>(world.rank, failing_item); },
      .prepare =
          [&](std::size_t item, ItemResult& input) {
            check(world.rank == 0, "prepare runs on process 0");
            const graph_enum_t one = static_cast<graph_enum_t>(item) * 3;
            input.add_set(std::span<const graph_enum_t>(&one, 1));
          },
      .commit =
          [&](std::size_t item, const ItemResult& result) {
            check(world.rank == 0, "commit runs on process 0");
            check(item == commits, "item " + std::to_string(item) + " in order");
            check(result.num_sets() == item % 4, "sets of item " + std::to_string(item));
            for (std::size_t j = 0; j < result.num_sets(); ++j) {
              check(result.set(j).size() == j + 1 &&
                        result.set(j)[0] == static_cast<graph_enum_t>(item * 4),
                    "set " + std::to_string(j) + " of item " + std::to_string(item));
            }
            check(result.counters.size() == 1 &&
                      result.counters[0] == static_cast<std::int64_t>(item),
                  "counter of item " + std::to_string(item));
            ++commits;
          },
      .tick = {},
      .drop = {}};
  try {
    (void)parallel::run_distributed(world, items, 1, 2, {.items = 16, .bytes = 256}, ordered, stop);
  } catch (const common::Failure& f) {
    failure_text = f.message();
  }
  return commits;
}

}  // namespace

int main(int argc, char** argv) {
  parallel::ProcessSession session(argc, argv);
  const parallel::ProcessWorld& world = session.world();
  check(world.size >= 2, "started on several processes");
  std::string failure;
  const std::size_t commits = run(world, 5000, 1U << 30, failure);
  if (world.rank == 0) {
    check(commits == 5000, "every item committed, got " + std::to_string(commits));
    check(failure.empty(), "no failure, got " + failure);
  }
  failure.clear();
  const std::size_t before_failure = run(world, 2000, 777, failure);
  if (world.rank == 0) {
    // The failure stops the run at once: the items committed are a prefix before it.
    check(before_failure <= 777,
          "at most 777 items before the failure, got " + std::to_string(before_failure));
    check(failure.rfind("item 777 failed on process ", 0) == 0, "the failure, got " + failure);
  }
  if (world.rank == 0 && failures == 0) {
    std::printf("distributed run over %d processes: every check held\n", world.size);
  }
  return failures == 0 ? 0 : 1;
}
