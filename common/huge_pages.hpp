// An allocator for large arrays that are read at random (hash tables: the converter's label
// table, the readers' name table): allocations of 2 MiB or more are aligned to huge
// pages and marked for the kernel to back with them, where it does so on request, so that random
// reads miss the address translation caches far less often. Smaller allocations are ordinary ones.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

#include <sys/mman.h>

namespace common {

template <typename T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr std::size_t huge_page = std::size_t{2} << 20;

  // Huge pages for large allocations; at least the alignment of T (and of operator new) for
  // all others.
  static constexpr std::align_val_t alignment_for(std::size_t bytes) noexcept {
    return std::align_val_t{
        bytes >= huge_page ? huge_page
                           : std::max(alignof(T), std::size_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__})};
  }

  HugePageAllocator() = default;
  template <typename U>
  explicit HugePageAllocator(const HugePageAllocator<U>& /*other*/) noexcept {}

  [[nodiscard]] T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    const std::size_t bytes = count * sizeof(T);
    void* memory = ::operator new(bytes, alignment_for(bytes));
    if (bytes >= huge_page) {
      // Only a hint: without huge pages the memory is as good, only slower to read at random.
      ::madvise(memory, bytes, MADV_HUGEPAGE);
    }
    return static_cast<T*>(memory);
  }

  void deallocate(T* memory, std::size_t count) noexcept {
    ::operator delete(memory, alignment_for(count * sizeof(T)));
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

}  // namespace common
