// Anonymous mappings for zero-filled arrays.
#include "common/zeroed_array.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace common {

// MAP_NORESERVE: the pages are reserved as they are touched, not all at once, so that a large
// sparse structure (an index after growth, a bit matrix) is not refused by the overcommit
// heuristic for pages it will never use.
bool ZeroedBytes::allocate(std::size_t size) {
  release();
  if (size == 0) {
    return true;
  }
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (data == MAP_FAILED) {
    errno = ENOMEM;
    return false;
  }
  data_ = data;
  size_ = size;
  return true;
}

void ZeroedBytes::release() noexcept {
  if (data_ != nullptr) {
    ::munmap(data_, size_);
  }
  data_ = nullptr;
  size_ = 0;
}

void set_errno_out_of_memory() noexcept { errno = ENOMEM; }

std::size_t physical_memory_bytes() noexcept {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) {
    return 0;
  }
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size);
}

std::size_t memory_limit_bytes() noexcept {
  std::size_t limit = SIZE_MAX;
  struct rlimit address_space {};
  if (::getrlimit(RLIMIT_AS, &address_space) == 0 && address_space.rlim_cur != RLIM_INFINITY) {
    limit = static_cast<std::size_t>(address_space.rlim_cur);
  }
  // cgroup v2: "max" or a number of bytes.
  if (std::FILE* file = std::fopen("/sys/fs/cgroup/memory.max", "r")) {
    unsigned long long bytes = 0;
    if (std::fscanf(file, "%llu", &bytes) == 1 && bytes < limit) {
      limit = static_cast<std::size_t>(bytes);
    }
    std::fclose(file);
  }
  return limit;
}

}  // namespace common
