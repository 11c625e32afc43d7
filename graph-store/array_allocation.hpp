// Allocation of the graph store's large working and side arrays. A failed allocation is reported
// to the caller, with errno set, instead of thrown, so that each caller raises its own message.
#pragma once

#include <cerrno>
#include <cstddef>
#include <memory>
#include <new>

namespace graph {

// An uninitialised array of count values, or null with errno = ENOMEM when it cannot be had.
template <class T>
[[nodiscard]] std::unique_ptr<T[]> allocate_array(std::size_t count) noexcept {
  try {
    return std::make_unique_for_overwrite<T[]>(count);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return nullptr;
  }
}

}  // namespace graph
