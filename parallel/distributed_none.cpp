// The ordered run of a build without MPI: one process, whatever launched it.
#include <cstdio>
#include <cstdlib>

#include "parallel/distributed_run.hpp"

namespace parallel {

bool has_mpi() noexcept { return false; }

bool started_by_mpirun() noexcept {
  return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr || std::getenv("PMIX_RANK") != nullptr ||
         std::getenv("PMI_SIZE") != nullptr;
}

ProcessSession::ProcessSession(int& /*argc*/, char**& /*argv*/) {}

ProcessSession::~ProcessSession() = default;

void ProcessSession::abort(int status) const {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}

std::size_t run_distributed(const ProcessWorld& /*world*/, std::size_t num_items,
                            std::uint64_t /*fingerprint*/, int threads, WindowLimits limits,
                            const OrderedRun& run, std::atomic<int>& stop) {
  return run_in_order(num_items, threads, limits, run, stop);
}

}  // namespace parallel
