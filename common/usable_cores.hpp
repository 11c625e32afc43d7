// The number of processors this process may run on, the default of every thread count.
#pragma once

#include <sched.h>

namespace common {

// The processors in this process's affinity mask (sched_getaffinity), at least 1.
[[nodiscard]] inline int usable_cores() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

}  // namespace common
