// A probe on the system allocator of the velmo tests. The test program is linked with the
// allocator's entry points wrapped (-Wl,--wrap=malloc,--wrap=free), so that every allocation of
// the library passes through here: a test can make a chosen allocation fail as the system would
// (null, errno ENOMEM), and can record which sizes are asked for and which blocks are released.
#pragma once

#include <cstddef>
#include <vector>

namespace velmo_test {

// Makes the allocation `nth` calls from now fail (1: the next one).
void fail_allocation(int nth);

// Makes every later allocation of more than `bytes` fail.
void fail_allocations_above(std::size_t bytes);

// Starts recording the sizes asked of the allocator and the blocks released, in order.
void start_recording();

struct Recording {
  std::vector<std::size_t> allocation_sizes;
  std::vector<const void*> released;
};

// Stops recording and returns what was recorded since `start_recording`.
[[nodiscard]] Recording stop_recording();

// A program that ends on a failure releases nothing by design; in sanitizer builds this keeps the
// leak checker of a death test's child from reporting what the dying program still holds.
void allow_leaks_at_exit();

}  // namespace velmo_test
