// The wrapped allocator entry points of the velmo tests and the probe state they consult.
#include "vertex-sets/allocation_probe.hpp"

#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern "C" {
void* __real_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)
void __real_free(void* memory);         // NOLINT(bugprone-reserved-identifier)
void* __wrap_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)
void __wrap_free(void* memory);         // NOLINT(bugprone-reserved-identifier)
}

namespace {

// Recording goes to fixed arrays: the wrappers must not allocate.
constexpr std::size_t record_capacity = 256;

struct ProbeState {
  int allocations_until_failure = 0;
  std::size_t largest_allowed = std::numeric_limits<std::size_t>::max();
  bool recording = false;
  std::array<std::size_t, record_capacity> sizes{};
  std::size_t size_count = 0;
  std::array<const void*, record_capacity> released{};
  std::size_t released_count = 0;
};

// The wrappers are called from the C library's entry points, so their state cannot be passed in.
ProbeState probe;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

extern "C" void* __wrap_malloc(std::size_t size) {  // NOLINT(bugprone-reserved-identifier)
  if (probe.recording && probe.size_count < record_capacity) {
    probe.sizes[probe.size_count++] = size;
  }
  const bool chosen = probe.allocations_until_failure > 0 && --probe.allocations_until_failure == 0;
  if (chosen || size > probe.largest_allowed) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_malloc(size);
}

extern "C" void __wrap_free(void* memory) {  // NOLINT(bugprone-reserved-identifier)
  if (probe.recording && probe.released_count < record_capacity) {
    probe.released[probe.released_count++] = memory;
  }
  __real_free(memory);
}

namespace velmo_test {

void fail_allocation(int nth) { probe.allocations_until_failure = nth; }

void fail_allocations_above(std::size_t bytes) { probe.largest_allowed = bytes; }

void start_recording() {
  probe.size_count = 0;
  probe.released_count = 0;
  probe.recording = true;
}

Recording stop_recording() {
  probe.recording = false;
  Recording recording;
  recording.allocation_sizes.assign(probe.sizes.begin(), probe.sizes.begin() + probe.size_count);
  recording.released.assign(probe.released.begin(), probe.released.begin() + probe.released_count);
  return recording;
}

void allow_leaks_at_exit() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

}  // namespace velmo_test
