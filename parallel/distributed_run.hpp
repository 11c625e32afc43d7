// An ordered run over several processes started by mpirun: every process searches items on its
// own worker threads; process 0 hands the items out one batch at a time as processes ask for
// them, keeps every result in its window and commits them in item order, as run_in_order does
// in one process. Built on MPI's C interface when the build has MPI; without it, or outside
// mpirun, the world is process 0 of 1.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "parallel/ordered_run.hpp"

namespace parallel {

// This process's place in the job.
struct ProcessWorld {
  int rank = 0;  // 0 commits and writes; the others search only
  int size = 1;
};

// A failure's message as process rank of a job of several processes writes it: its number and
// a colon in front ("2: Unable to open file ..."). The graph store's out-of-memory messages
// already start with a process number, 0 as a run of one process prints them ("0: Out of memory
// for adjacency hash table size N"); they get the real one in its place.
[[nodiscard]] inline std::string message_of_process(int rank, std::string_view message) {
  if (message.starts_with("0: ")) {
    message.remove_prefix(3);
  }
  return std::to_string(rank) + ": " + std::string(message);
}

// Whether this build can run over several processes.
[[nodiscard]] bool has_mpi() noexcept;

// Whether the process was started by mpirun (or another launcher of the same kind).
[[nodiscard]] bool started_by_mpirun() noexcept;

// MPI for the life of the object: initialised (with only the main thread calling MPI) when the
// build has MPI and the process was started by mpirun, finalised by the destructor; otherwise
// nothing happens and the world is process 0 of 1. Raises common::Failure(1) when MPI cannot
// be initialised.
class ProcessSession {
 public:
  ProcessSession(int& argc, char**& argv);
  ProcessSession(const ProcessSession&) = delete;
  ProcessSession& operator=(const ProcessSession&) = delete;
  ProcessSession(ProcessSession&&) = delete;
  ProcessSession& operator=(ProcessSession&&) = delete;
  // Finalises MPI when it was initialised (trivial only in a build without MPI).
  ~ProcessSession();  // NOLINT(performance-trivially-destructible)

  [[nodiscard]] const ProcessWorld& world() const noexcept { return world_; }
  // Ends every process of the job with status (its message already written); for a failure
  // outside the ordered run, which the other processes cannot learn of otherwise. Outside MPI
  // this is std::exit(status).
  [[noreturn]] void abort(int status) const;

 private:
  ProcessWorld world_;
  bool initialised_ = false;
};

// The line that process rank of a job writes on standard error when it runs more search threads
// than it may use cores (mpirun binds each process to cores of its own), or "" when it runs no
// more: "process 1 may use 1 core but runs 4 threads; mpirun binds each process to a core unless
// given --bind-to none".
[[nodiscard]] inline std::string binding_warning(int rank, int cores, int threads) {
  if (threads <= cores) {
    return "";
  }
  return "process " + std::to_string(rank) + " may use " + std::to_string(cores) +
         (cores == 1 ? " core" : " cores") + " but runs " + std::to_string(threads) +
         " threads; mpirun binds each process to a core unless given --bind-to none\n";
}

// run_in_order over every process of world: the same items, the same searches and the same
// commits in the same order, with commit and tick called on process 0 only. On the other
// processes make_search and the searches run as on process 0 and prepare is never called: each
// item's input is prepared on process 0 and sent with the item. A failure of a search on any
// process is raised on process 0 when its item is due, as run_in_order raises it; a stop or a
// failure on process 0 stops every process. Every process returns once process 0 is done: 0
// with the items committed, the others with 0. Every process of the job must call it.
// Before any item is handed out the processes compare num_items and fingerprint (what their
// searches read: see run_fingerprint.hpp); where one differs from process 0's, process 0 raises
// common::Failure(1) "Process R does not run the same search as process 0: ..." naming the first
// such process, and the others wait for the job to end, which process 0's failure does.
std::size_t run_distributed(const ProcessWorld& world, std::size_t num_items,
                            std::uint64_t fingerprint, int threads, WindowLimits limits,
                            const OrderedRun& run, std::atomic<int>& stop);

}  // namespace parallel
