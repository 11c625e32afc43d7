// The ordered run over the processes of an MPI job. Only each process's main thread calls MPI.
// Process 0 commits; between its commits it answers the other processes: requests for items
// (answered with the item and its input while its window has room), results (moved into the
// window) and interruptions. Every other process keeps slightly more items than it has
// threads, searches them and sends each result back; a long item's sets go in parts while it is
// searched, each sent once process 0 has committed the one before (as the threads of one process
// hand their parts over), so that a stop or a limit is met inside the item and the sending
// process keeps at most one part per thread. At the end, or at a stop or failure,
// process 0 sends every other process a stop, receives and drops whatever they still send, and
// waits for each one's goodbye, so that no process leaves a message unreceived.
#include "parallel/distributed_run.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <mpi.h>

#include "common/failure.hpp"
#include "common/stop_signals.hpp"
#include "parallel/worker_pool.hpp"

namespace parallel {
namespace {

// Message tags. A packet (an item's input or result) is a header followed by its data
// messages, all from one sender's main thread, so they arrive in the order sent.
enum Tag : int {
  tag_request = 1,  // another process wants this many more items
  tag_item,         // header of an item's input packet (process 0 to another)
  tag_item_data,
  tag_result,  // header of an item's result packet (to process 0)
  tag_result_data,
  tag_no_more,     // every item has been handed out
  tag_stop,        // end the run
  tag_interrupt,   // another process received a stop signal (its number)
  tag_goodbye,     // the last message of a process other than 0
  tag_part_taken,  // the part of this item that process 0 received was committed (the item)
  tag_due,         // this item is the next to commit (the item)
};

// Vertex entries per data message, so that a count always fits MPI's int.
constexpr std::size_t chunk_entries = std::size_t{1} << 26;

// The header of a packet: item, counters, ends, vertices, failure status (0: none), the bytes
// of the failure message, row vertices, row words, and whether the result is a part of the
// item's (ItemResult::part).
constexpr int header_words = 9;
using Header = std::array<std::uint64_t, header_words>;

void check_mpi(int code, const char* what) {
  if (code != MPI_SUCCESS) {
    common::fail(1, "MPI failure in %s (error %d)\n", what, code);
  }
}

template <class T>
MPI_Datatype datatype_of() {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    return MPI_INT32_T;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return MPI_INT64_T;
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return MPI_UINT64_T;
  } else {
    return MPI_CHAR;
  }
}

template <class T>
void receive_array(std::vector<T>& data, std::uint64_t size, int source, int tag) {
  data.resize(size);
  for (std::size_t begin = 0; begin < data.size(); begin += chunk_entries) {
    const std::size_t count = std::min(chunk_entries, data.size() - begin);
    check_mpi(MPI_Recv(data.data() + begin, static_cast<int>(count), datatype_of<T>(), source, tag,
                       MPI_COMM_WORLD, MPI_STATUS_IGNORE),
              "MPI_Recv");
  }
}

// The message and status of a failure, to send it to process 0.
std::pair<std::string, int> describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const common::Failure& f) {
    return {f.message(), f.status() == 0 ? 1 : f.status()};
  } catch (const std::bad_alloc&) {
    return {"Out of memory\n", 1};
  } catch (const std::exception& e) {
    return {std::string(e.what()) + "\n", 1};
  } catch (...) {
    return {"Unknown failure\n", 1};
  }
}

// Packets on their way out. Every packet is sent without waiting for its receiver (two
// processes that both send a large packet to each other would otherwise wait for each other
// forever); a packet's buffers live here until all its messages are delivered.
class Outbox {
 public:
  Outbox() = default;
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;
  Outbox(Outbox&&) = delete;
  Outbox& operator=(Outbox&&) = delete;
  // Waits for every packet to be delivered; the receivers must still be receiving.
  ~Outbox() { finish(); }

  // Starts sending the packet of item to dest (its header with tag, its data with tag + 1).
  // Nothing allocates once its first message is on its way: a failed allocation then (under a
  // memory limit) would free buffers that MPI still reads from. So the packet is kept in
  // pending_, with room for its requests, before the first send.
  void post(std::size_t item, ItemResult packet, int dest, int tag) {
    auto sending = std::make_unique<Sending>();
    sending->packet = std::move(packet);
    std::string message;
    int status = 0;
    if (sending->packet.failure != nullptr) {
      std::tie(message, status) = describe(sending->packet.failure);
    }
    sending->text.assign(message.begin(), message.end());
    const ItemResult& p = sending->packet;
    sending->header = {item,
                       p.counters.size(),
                       p.ends.size(),
                       p.vertices.size(),
                       static_cast<std::uint64_t>(status),
                       sending->text.size(),
                       p.row_vertices.size(),
                       p.rows.size(),
                       p.part ? 1U : 0U};
    const auto chunks = [](std::size_t size) { return (size + chunk_entries - 1) / chunk_entries; };
    sending->requests.reserve(1 + chunks(p.counters.size()) + chunks(p.ends.size()) +
                              chunks(p.vertices.size()) + chunks(sending->text.size()) +
                              chunks(p.row_vertices.size()) + chunks(p.rows.size()));
    Sending& kept = *pending_.emplace_back(std::move(sending));
    start(kept, kept.header.data(), header_words, MPI_UINT64_T, dest, tag);
    start_array(kept, kept.packet.counters, dest, tag + 1);
    start_array(kept, kept.packet.ends, dest, tag + 1);
    start_array(kept, kept.packet.vertices, dest, tag + 1);
    start_array(kept, kept.text, dest, tag + 1);
    start_array(kept, kept.packet.row_vertices, dest, tag + 1);
    start_array(kept, kept.packet.rows, dest, tag + 1);
  }

  // Forgets the packets delivered so far, in the order posted.
  void progress() {
    while (!pending_.empty()) {
      Sending& front = *pending_.front();
      int done = 0;
      check_mpi(MPI_Testall(static_cast<int>(front.requests.size()), front.requests.data(), &done,
                            MPI_STATUSES_IGNORE),
                "MPI_Testall");
      if (done == 0) {
        return;
      }
      pending_.pop_front();
    }
  }

  void finish() noexcept {
    for (const auto& sending : pending_) {
      MPI_Waitall(static_cast<int>(sending->requests.size()), sending->requests.data(),
                  MPI_STATUSES_IGNORE);
    }
    pending_.clear();
  }

 private:
  struct Sending {
    Header header{};
    ItemResult packet;
    std::vector<char> text;
    std::vector<MPI_Request> requests;  // reserved before the first send: never reallocated
  };

  // The request is kept with its buffers and completed by progress or finish, where the MPI
  // checker of the analyzer cannot follow it.
  // NOLINTBEGIN(clang-analyzer-optin.mpi.MPI-Checker)
  static void start(Sending& sending, const void* data, int count, MPI_Datatype type, int dest,
                    int tag) {
    MPI_Request request = MPI_REQUEST_NULL;
    check_mpi(MPI_Isend(data, count, type, dest, tag, MPI_COMM_WORLD, &request), "MPI_Isend");
    sending.requests.push_back(request);
  }
  // NOLINTEND(clang-analyzer-optin.mpi.MPI-Checker)

  template <class T>
  static void start_array(Sending& sending, const std::vector<T>& data, int dest, int tag) {
    for (std::size_t begin = 0; begin < data.size(); begin += chunk_entries) {
      const std::size_t count = std::min(chunk_entries, data.size() - begin);
      start(sending, data.data() + begin, static_cast<int>(count), datatype_of<T>(), dest, tag);
    }
  }

  std::deque<std::unique_ptr<Sending>> pending_;
};

Header receive_header(int source, int tag) {
  Header header{};
  check_mpi(MPI_Recv(header.data(), header_words, MPI_UINT64_T, source, tag, MPI_COMM_WORLD,
                     MPI_STATUS_IGNORE),
            "MPI_Recv");
  return header;
}

// The data messages of the packet whose header was received.
void receive_body(ItemResult& packet, const Header& header, int source, int data_tag) {
  receive_array(packet.counters, header[1], source, data_tag);
  receive_array(packet.ends, header[2], source, data_tag);
  receive_array(packet.vertices, header[3], source, data_tag);
  std::vector<char> text;
  receive_array(text, header[5], source, data_tag);
  receive_array(packet.row_vertices, header[6], source, data_tag);
  receive_array(packet.rows, header[7], source, data_tag);
  packet.failure = nullptr;
  packet.part = header[8] != 0;
  if (header[4] != 0) {
    packet.failure = std::make_exception_ptr(
        common::Failure(std::string(text.begin(), text.end()), static_cast<int>(header[4])));
  }
}

// Receives the packet whose header message is waiting from source with tag; returns its item.
std::size_t receive_packet(ItemResult& packet, int source, int tag) {
  const Header header = receive_header(source, tag);
  receive_body(packet, header, source, tag + 1);
  return static_cast<std::size_t>(header[0]);
}

void send_signal(int dest, int tag, int value = 0) {
  check_mpi(MPI_Send(&value, 1, MPI_INT, dest, tag, MPI_COMM_WORLD), "MPI_Send");
}

int receive_signal(int source, int tag) {
  int value = 0;
  check_mpi(MPI_Recv(&value, 1, MPI_INT, source, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE),
            "MPI_Recv");
  return value;
}

// Process 0's side: the other processes' requests and results between commits.
class Dealer {
 public:
  Dealer(const ProcessWorld& world, CommitWindow& window, const OrderedRun& run,
         std::atomic<int>& stop, detail::RunFailure& failure)
      : world_(world),
        window_(window),
        run_(run),
        stop_(stop),
        failure_(failure),
        wanted_(static_cast<std::size_t>(world.size), 0),
        told_no_more_(static_cast<std::size_t>(world.size), false) {}
  Dealer(const Dealer&) = delete;
  Dealer& operator=(const Dealer&) = delete;
  Dealer(Dealer&&) = delete;
  Dealer& operator=(Dealer&&) = delete;
  // Stops every other process and waits for their goodbyes.
  ~Dealer() { shut_down(); }

  // Handles every waiting message and hands out what it can; true when it did something.
  bool service() {
    outbox_.progress();
    bool did = answer_parts();
    for (int handled = 0; handled < 64; ++handled) {
      int flag = 0;
      MPI_Status status;
      check_mpi(MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status),
                "MPI_Iprobe");
      if (flag == 0) {
        break;
      }
      handle(status.MPI_SOURCE, status.MPI_TAG);
      did = true;
    }
    return hand_out() || did;
  }

 private:
  void handle(int source, int tag) {
    if (tag == tag_request) {
      wanted_[static_cast<std::size_t>(source)] +=
          static_cast<std::size_t>(receive_signal(source, tag));
    } else if (tag == tag_result) {
      // The header names the item, and so the slot that the rest of the packet goes to.
      const Header header = receive_header(source, tag);
      const auto item = static_cast<std::size_t>(header[0]);
      ItemResult& result = window_.result(item);
      receive_body(result, header, source, tag_result_data);
      if (result.part) {
        // Committed in turn; its sender sends the next part once told that this one was taken.
        result.part = false;
        window_.offer_part(item);
        parts_.emplace_back(item, source);
        return;
      }
      if (result.failure != nullptr) {
        // As a failure on a thread of this process: the run stops at once.
        failure_.keep(std::exchange(result.failure, nullptr), item);
        stop_.store(stop_failed);
        window_.stop();
        return;
      }
      window_.done(item);
    } else if (tag == tag_interrupt) {
      // As if this process had received the signal: its polls stop the run for it, and the
      // summary and the status name it.
      common::note_stop_signal(receive_signal(source, tag));
    } else {
      common::fail(1, "MPI: unexpected message %d from process %d\n", tag, source);
    }
  }

  bool hand_out() {
    bool did = false;
    for (int r = 1; r < world_.size; ++r) {
      std::size_t& wanted = wanted_[static_cast<std::size_t>(r)];
      while (wanted > 0) {
        const std::optional<std::size_t> item = window_.try_take();
        if (!item) {
          break;
        }
        input_.clear();
        try {
          if (run_.prepare) {
            run_.prepare(*item, input_);
          }
        } catch (...) {
          input_.failure = std::current_exception();
        }
        if (input_.failure != nullptr) {
          // The item fails here as it would have on the process that searches it.
          ItemResult& slot = window_.result(*item);
          slot.clear();
          slot.failure = input_.failure;
          window_.done(*item);
        } else {
          outbox_.post(*item, std::move(input_), r, tag_item);
          input_ = ItemResult{};
          remote_items_.emplace_back(*item, r);
        }
        --wanted;
        did = true;
      }
      if (wanted > 0 && window_.exhausted() && !told_no_more_[static_cast<std::size_t>(r)]) {
        send_signal(r, tag_no_more);
        told_no_more_[static_cast<std::size_t>(r)] = true;
        wanted = 0;
        did = true;
      }
    }
    return did;
  }

  // Tells the senders of the parts committed since the last call, and the process that searches
  // the next item to commit that it is due (so that it hands over what it found at once).
  bool answer_parts() {
    bool did = false;
    for (std::size_t k = 0; k < parts_.size();) {
      if (window_.part_back(parts_[k].first)) {
        send_signal(parts_[k].second, tag_part_taken, static_cast<int>(parts_[k].first));
        parts_[k] = parts_.back();
        parts_.pop_back();
        did = true;
      } else {
        ++k;
      }
    }
    const std::size_t next = window_.commit_point();
    while (!remote_items_.empty() && remote_items_.front().first < next) {
      remote_items_.pop_front();
    }
    if (!remote_items_.empty() && remote_items_.front().first == next && told_due_ != next) {
      send_signal(remote_items_.front().second, tag_due, static_cast<int>(next));
      told_due_ = next;
      did = true;
    }
    return did;
  }

  void shut_down() noexcept {
    try {
      for (int r = 1; r < world_.size; ++r) {
        send_signal(r, tag_stop);
      }
      ItemResult scratch;
      for (int remaining = world_.size - 1; remaining > 0;) {
        MPI_Status status;
        check_mpi(MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &status), "MPI_Probe");
        if (status.MPI_TAG == tag_result) {
          const std::size_t item = receive_packet(scratch, status.MPI_SOURCE, tag_result);
          if (run_.drop && !scratch.part && scratch.failure == nullptr) {
            run_.drop(item, scratch);  // a stopped search's work, for the counters
          }
        } else {
          (void)receive_signal(status.MPI_SOURCE, status.MPI_TAG);
          remaining -= status.MPI_TAG == tag_goodbye ? 1 : 0;
        }
      }
    } catch (...) {
      // The job cannot be ended in order: end it at once.
      std::fputs("MPI: the processes could not be stopped in order\n", stderr);
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
  }

  const ProcessWorld& world_;
  CommitWindow& window_;
  const OrderedRun& run_;
  std::atomic<int>& stop_;
  detail::RunFailure& failure_;
  std::vector<std::size_t> wanted_;
  std::vector<bool> told_no_more_;
  ItemResult input_;
  Outbox outbox_;  // item packets on their way out
  // Parts from other processes offered to the commit: item and sender.
  std::vector<std::pair<std::size_t, int>> parts_;
  // The items handed out to other processes and not committed, in item order, with their process.
  std::deque<std::pair<std::size_t, int>> remote_items_;
  std::size_t told_due_ = std::numeric_limits<std::size_t>::max();
};

// Every process gives process 0 its item count and fingerprint; process 0 tells every process
// the first one whose pair differs from its own (0: none). Then process 0 fails, naming it, and
// the others wait in a barrier that process 0 never reaches: its failure ends the job.
void agree_on_run(const ProcessWorld& world, std::size_t num_items, std::uint64_t fingerprint) {
  const std::array<std::uint64_t, 2> mine{num_items, fingerprint};
  std::vector<std::uint64_t> all(world.rank == 0 ? 2 * static_cast<std::size_t>(world.size) : 0);
  check_mpi(
      MPI_Gather(mine.data(), 2, MPI_UINT64_T, all.data(), 2, MPI_UINT64_T, 0, MPI_COMM_WORLD),
      "MPI_Gather");
  int differing = 0;
  if (world.rank == 0) {
    for (int r = 1; r < world.size && differing == 0; ++r) {
      const std::size_t at = 2 * static_cast<std::size_t>(r);
      differing = all[at] != mine[0] || all[at + 1] != mine[1] ? r : 0;
    }
  }
  check_mpi(MPI_Bcast(&differing, 1, MPI_INT, 0, MPI_COMM_WORLD), "MPI_Bcast");
  if (differing == 0) {
    return;
  }
  if (world.rank == 0) {
    common::fail(1,
                 "Process %d does not run the same search as process 0: its graph, its query "
                 "vertices or its parameters differ\n",
                 differing);
  }
  check_mpi(MPI_Barrier(MPI_COMM_WORLD), "MPI_Barrier");
  common::fail(1, "MPI: process 0 went on after the processes disagreed\n");
}

std::size_t run_on_first(const ProcessWorld& world, std::size_t num_items, int threads,
                         WindowLimits limits, const OrderedRun& run, std::atomic<int>& stop) {
  CommitWindow window(num_items, limits);
  detail::RunFailure run_failure;
  std::size_t committed = 0;
  {
    Dealer dealer(world, window, run, stop, run_failure);
    const detail::Workers workers(window, std::max(threads, 1), run, stop, run_failure);
    committed =
        detail::commit_in_order(window, num_items, run, stop, [&] { return dealer.service(); });
  }
  if (const std::exception_ptr failure = run_failure.get()) {
    std::rethrow_exception(failure);
  }
  if (run.drop) {
    window.for_each_uncommitted(run.drop);
  }
  return committed;
}

// The items a process other than 0 holds: those waiting to be searched, with their inputs, and
// the results waiting to be sent.
struct Inbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<std::size_t, ItemResult>> items;
  std::deque<std::pair<std::size_t, ItemResult>> results;
  std::size_t searching = 0;
  bool no_more = false;
  bool stopping = false;
  std::exception_ptr failure;            // a worker failed outside an item's search
  std::vector<std::size_t> parts_taken;  // items whose part sent last process 0 has committed
  // The item that process 0 commits next, when this process searches it.
  std::atomic<std::size_t> due{std::numeric_limits<std::size_t>::max()};
};

// A worker's parts on a process other than 0: each goes to the main thread, which sends it to
// process 0, and the search waits until process 0 has committed it, as on process 0's threads.
class RemoteParts : public PartChannel {
 public:
  explicit RemoteParts(Inbox& inbox) : inbox_(inbox) {}

  // The result slot of the item being searched.
  ItemResult* result = nullptr;

  bool hand_over(std::size_t item) override {
    std::unique_lock lock(inbox_.mutex);
    inbox_.results.emplace_back(item, std::move(*result));
    inbox_.results.back().second.part = true;
    inbox_.changed.notify_all();
    inbox_.changed.wait(lock, [&] {
      return inbox_.stopping || std::find(inbox_.parts_taken.begin(), inbox_.parts_taken.end(),
                                          item) != inbox_.parts_taken.end();
    });
    const auto at = std::find(inbox_.parts_taken.begin(), inbox_.parts_taken.end(), item);
    if (at == inbox_.parts_taken.end()) {
      return false;
    }
    inbox_.parts_taken.erase(at);
    return true;
  }

  [[nodiscard]] bool due(std::size_t item) override {
    return inbox_.due.load(std::memory_order_relaxed) == item;
  }

 private:
  Inbox& inbox_;
};

void search_items_or_raise(int worker, Inbox& inbox, const OrderedRun& run) {
  const std::unique_ptr<ItemSearch> search = run.make_search(worker);
  RemoteParts parts(inbox);
  search->parts = &parts;
  for (;;) {
    std::pair<std::size_t, ItemResult> work;
    {
      std::unique_lock lock(inbox.mutex);
      inbox.changed.wait(lock,
                         [&] { return inbox.stopping || !inbox.items.empty() || inbox.no_more; });
      if (inbox.stopping || inbox.items.empty()) {
        return;
      }
      work = std::move(inbox.items.front());
      inbox.items.pop_front();
      ++inbox.searching;
    }
    ItemResult result;
    parts.result = &result;
    detail::search_item(*search, {}, work.first, work.second, result);
    const bool failed = result.failure != nullptr;
    {
      const std::lock_guard lock(inbox.mutex);
      --inbox.searching;
      inbox.results.emplace_back(work.first, std::move(result));
    }
    inbox.changed.notify_all();
    if (failed) {
      return;
    }
  }
}

// A worker of a process other than 0. A failure outside the items' searches (making the search,
// keeping a result) ends the job from the main thread; a search's failure goes to process 0 in
// its result, and the worker stops there (process 0 then stops the job).
void search_items(int worker, Inbox& inbox, const OrderedRun& run) noexcept {
  try {
    search_items_or_raise(worker, inbox, run);
  } catch (...) {
    const std::lock_guard lock(inbox.mutex);
    if (inbox.failure == nullptr) {
      inbox.failure = std::current_exception();
    }
    inbox.changed.notify_all();
  }
}

std::size_t run_on_other(int threads, const OrderedRun& run, std::atomic<int>& stop) {
  Inbox inbox;
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  try {
    for (int w = 0; w < threads; ++w) {
      workers.emplace_back(search_items, w, std::ref(inbox), std::cref(run));
    }
  } catch (const std::system_error& e) {
    // As on process 0: the threads that started search every item; without one the run
    // cannot go on.
    if (workers.empty()) {
      detail::fail_to_start_threads(e);
    }
  } catch (...) {
    {
      const std::lock_guard lock(inbox.mutex);
      inbox.stopping = true;
    }
    inbox.changed.notify_all();
    for (std::thread& t : workers) {
      t.join();
    }
    throw;
  }
  const std::size_t target = workers.size() + 1;
  Outbox outbox;          // result packets on their way to process 0
  std::size_t asked = 0;  // items asked for and not yet received
  bool told_interrupt = false;
  for (bool stopping = false; !stopping;) {
    bool did = false;
    std::size_t held = 0;
    std::deque<std::pair<std::size_t, ItemResult>> results;
    {
      const std::lock_guard lock(inbox.mutex);
      held = inbox.items.size() + inbox.searching;
      results.swap(inbox.results);
      if (inbox.failure != nullptr) {
        // Process 0 cannot learn of this through an item: the job ends here.
        const auto [message, status] = describe(inbox.failure);
        std::fputs(message.c_str(), stderr);
        std::fflush(stderr);
        MPI_Abort(MPI_COMM_WORLD, status);
      }
    }
    outbox.progress();
    for (auto& [item, result] : results) {
      outbox.post(item, std::move(result), 0, tag_result);
      did = true;
    }
    if (!inbox.no_more && held + asked < target) {
      send_signal(0, tag_request, static_cast<int>(target - held - asked));
      asked = target - held;
      did = true;
    }
    // A stop signal that reached this process (and not the whole job) stops the job: process
    // 0 hears of it within a millisecond and stops every process.
    if (const int signal_number = common::stop_signal(); signal_number != 0 && !told_interrupt) {
      send_signal(0, tag_interrupt, signal_number);
      told_interrupt = true;
    }
    for (;;) {
      int flag = 0;
      MPI_Status status;
      check_mpi(MPI_Iprobe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status), "MPI_Iprobe");
      if (flag == 0) {
        break;
      }
      did = true;
      if (status.MPI_TAG == tag_item) {
        ItemResult input;
        const std::size_t item = receive_packet(input, 0, tag_item);
        const std::lock_guard lock(inbox.mutex);
        inbox.items.emplace_back(item, std::move(input));
        asked -= asked > 0 ? 1 : 0;
      } else {
        const int value = receive_signal(0, status.MPI_TAG);
        const std::lock_guard lock(inbox.mutex);
        if (status.MPI_TAG == tag_part_taken) {
          inbox.parts_taken.push_back(static_cast<std::size_t>(value));
        } else if (status.MPI_TAG == tag_due) {
          inbox.due.store(static_cast<std::size_t>(value), std::memory_order_relaxed);
        } else if (status.MPI_TAG == tag_no_more) {
          inbox.no_more = true;
          asked = 0;
        } else {
          inbox.stopping = true;
          stopping = true;
        }
      }
    }
    inbox.changed.notify_all();
    if (!did && !stopping) {
      std::unique_lock lock(inbox.mutex);
      inbox.changed.wait_for(lock, std::chrono::milliseconds(1),
                             [&] { return !inbox.results.empty() || inbox.failure != nullptr; });
    }
  }
  // The searches still running end at their next check of stop; what they find is dropped.
  int expected = 0;
  stop.compare_exchange_strong(expected, 1);
  for (std::thread& t : workers) {
    t.join();
  }
  outbox.finish();  // process 0 receives (and drops) what is still on its way
  send_signal(0, tag_goodbye);
  return 0;
}

}  // namespace

bool has_mpi() noexcept { return true; }

bool started_by_mpirun() noexcept {
  return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr || std::getenv("PMIX_RANK") != nullptr ||
         std::getenv("PMI_SIZE") != nullptr;
}

ProcessSession::ProcessSession(int& argc, char**& argv) {
  if (!started_by_mpirun()) {
    return;
  }
  int provided = 0;
  check_mpi(MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided), "MPI_Init_thread");
  initialised_ = true;
  // MPI's errors come back to check_mpi, which fails with its message and status 1 (ending the
  // job as every failure of a process does), instead of ending the job with MPI's own error code.
  check_mpi(MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN), "MPI_Comm_set_errhandler");
  check_mpi(MPI_Comm_rank(MPI_COMM_WORLD, &world_.rank), "MPI_Comm_rank");
  check_mpi(MPI_Comm_size(MPI_COMM_WORLD, &world_.size), "MPI_Comm_size");
}

ProcessSession::~ProcessSession() {
  if (initialised_) {
    MPI_Finalize();
  }
}

void ProcessSession::abort(int status) const {
  std::fflush(stdout);
  std::fflush(stderr);
  if (initialised_) {
    MPI_Abort(MPI_COMM_WORLD, status);
  }
  std::exit(status);
}

std::size_t run_distributed(const ProcessWorld& world, std::size_t num_items,
                            std::uint64_t fingerprint, int threads, WindowLimits limits,
                            const OrderedRun& run, std::atomic<int>& stop) {
  if (world.size <= 1) {
    return run_in_order(num_items, threads, limits, run, stop);
  }
  agree_on_run(world, num_items, fingerprint);
  if (world.rank == 0) {
    return run_on_first(world, num_items, threads, limits, run, stop);
  }
  return run_on_other(std::max(threads, 1), run, stop);
}

}  // namespace parallel
