// tarnic's third pass on worker threads: the calling thread reads the lines in blocks into a ring
// of slots, the workers take the blocks in order and find each line's container in the shared,
// unchanging index, and the calling thread writes the answers block by block in line order, so
// that the report is the one of a single thread whatever the timing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "checker/tarnic.hpp"
#include "common/failure.hpp"

namespace tarnic {
namespace {

// Lines per block: enough to make a hand-over rare next to the tests, few enough to spread a
// file of some thousand lines over every worker.
constexpr int block_lines = 256;
// Blocks per worker that may be read or answered ahead of the block being written.
constexpr int slots_per_worker = 4;
// How often a wait for an answer looks at the stop signal.
constexpr std::chrono::milliseconds stop_poll{20};

// The lines of one block and, once a worker is done with it, their answers. Invariant: line k of
// the block holds vertices[ends[k - 1] .. ends[k]) (from 0 for k = 0) and is line first + k of the
// file; answers[k] is its container or none.
struct Slot {
  int first = 0;
  std::vector<graph_enum_t> vertices;
  std::vector<std::size_t> ends;
  std::vector<std::int64_t> answers;
  std::exception_ptr failure;  // what the worker raised instead of answering
  bool done = false;
};

// The ring and its counters, guarded by mutex: blocks [0, read) are in the ring or written,
// [0, taken) are taken by workers, [0, written) are written; read - written <= slots.size().
struct Ring {
  explicit Ring(std::size_t slot_count) : slots(slot_count) {}

  std::vector<Slot> slots;
  std::mutex mutex;
  std::condition_variable work;    // a block was read, or the run stops
  std::condition_variable answer;  // a block was answered
  int read = 0;
  int taken = 0;
  int written = 0;
  bool stopping = false;
  std::atomic<bool> abandon{false};  // the writer has stopped: answers are no longer wanted

  [[nodiscard]] Slot& slot_of(int block) {
    return slots[static_cast<std::size_t>(block) % slots.size()];
  }
};

// Answers every line of slot, skipping the line itself, unless the run is abandoned.
void answer_block(const Checker& checker, Ring& ring, Slot& slot) {
  slot.answers.assign(slot.ends.size(), none);
  std::size_t begin = 0;
  for (std::size_t k = 0; k < slot.ends.size(); ++k) {
    if (ring.abandon.load(std::memory_order_relaxed)) {
      return;
    }
    const std::span<const graph_enum_t> line(slot.vertices.data() + begin, slot.ends[k] - begin);
    slot.answers[k] =
        containment::find_container(checker.index, line, slot.first + std::int64_t(k));
    begin = slot.ends[k];
  }
}

// A worker: takes the next block read, answers it and hands it back, until the run stops.
void work(const Checker& checker, Ring& ring) {
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock lock(ring.mutex);
      ring.work.wait(lock, [&ring] { return ring.stopping || ring.taken < ring.read; });
      if (ring.stopping) {
        return;
      }
      slot = &ring.slot_of(ring.taken++);
    }
    try {
      answer_block(checker, ring, *slot);
    } catch (...) {
      slot->failure = std::current_exception();
    }
    {
      const std::lock_guard lock(ring.mutex);
      slot->done = true;
    }
    ring.answer.notify_one();
  }
}

// The worker threads; stopping them (on leaving, whatever the way) joins every one.
class Workers {
 public:
  Workers(const Checker& checker, Ring& ring, int count) : ring_(ring) {
    try {
      for (int i = 0; i < count; ++i) {
        threads_.emplace_back(work, std::cref(checker), std::ref(ring));
      }
    } catch (const std::system_error& e) {
      if (threads_.empty()) {
        common::fail_system(1, "Unable to start the checking threads", e.code().value());
      }
      // Fewer workers than asked give the same report.
    }
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  Workers(Workers&&) = delete;
  Workers& operator=(Workers&&) = delete;
  ~Workers() {
    ring_.abandon.store(true, std::memory_order_relaxed);
    {
      const std::lock_guard lock(ring_.mutex);
      ring_.stopping = true;
    }
    ring_.work.notify_all();
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

 private:
  Ring& ring_;
  std::vector<std::thread> threads_;
};

// Reads the next block of lines from the file into slot (the writer's thread; no worker holds
// the slot).
void read_block(Checker& checker, int block, Slot& slot) {
  slot.first = block * block_lines;
  slot.vertices.clear();
  slot.ends.clear();
  slot.done = false;
  slot.failure = nullptr;
  const int last = std::min(checker.num_cliques, slot.first + block_lines);
  for (int i = slot.first; i < last; ++i) {
    if (!read_clique(checker)) {
      fail_changed(checker);
    }
    stop_if_signalled(checker);
    slot.vertices.insert(slot.vertices.end(), checker.clique.begin(),
                         checker.clique.begin() + checker.clique_size);
    slot.ends.push_back(slot.vertices.size());
  }
}

// Waits until the worker is done with slot, looking at the stop signal meanwhile.
void wait_for_answers(const Checker& checker, Ring& ring, const Slot& slot) {
  std::unique_lock lock(ring.mutex);
  while (!ring.answer.wait_for(lock, stop_poll, [&slot] { return slot.done; })) {
    lock.unlock();
    stop_if_signalled(checker);
    lock.lock();
  }
}

// Writes the report lines of an answered slot, one stop check per line as the single thread does.
void write_block(const Checker& checker, const Slot& slot, std::FILE* report) {
  if (slot.failure) {
    std::rethrow_exception(slot.failure);
  }
  for (std::size_t k = 0; k < slot.answers.size(); ++k) {
    stop_if_signalled(checker);
    if (slot.answers[k] != none) {
      report_container(report, slot.first + static_cast<int>(k), slot.answers[k]);
    }
  }
}

}  // namespace

void test_cliques_threaded(Checker& checker, std::FILE* report) {
  rewind_clique_file(checker.file);
  const int blocks =
      static_cast<int>((std::int64_t{checker.num_cliques} + block_lines - 1) / block_lines);
  const int workers = std::max(1, std::min(checker.threads, blocks));
  Ring ring(static_cast<std::size_t>(workers) * slots_per_worker);
  const Workers threads(checker, ring, workers);
  const int ahead = static_cast<int>(ring.slots.size());
  while (ring.written < blocks) {
    // The writer alone changes read and written, so it may look at them unlocked.
    if (ring.read < blocks && ring.read - ring.written < ahead) {
      read_block(checker, ring.read, ring.slot_of(ring.read));
      {
        const std::lock_guard lock(ring.mutex);
        ++ring.read;
      }
      ring.work.notify_one();
      continue;
    }
    Slot& slot = ring.slot_of(ring.written);
    wait_for_answers(checker, ring, slot);
    write_block(checker, slot, report);
    const std::lock_guard lock(ring.mutex);
    ++ring.written;
  }
  finish_report(report);
}

}  // namespace tarnic
