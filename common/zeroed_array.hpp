// Owning handles for large zero-filled arrays. The memory comes as fresh anonymous pages from
// the system, which are zero without being written, so an array pays only for the pages that
// are touched: a bit matrix or an index that stays mostly empty costs little real memory.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace common {

// Zero-filled bytes mapped from the system; move-only; released when the handle goes.
class ZeroedBytes {
 public:
  ZeroedBytes() = default;
  ZeroedBytes(const ZeroedBytes&) = delete;
  ZeroedBytes& operator=(const ZeroedBytes&) = delete;
  ZeroedBytes(ZeroedBytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  ZeroedBytes& operator=(ZeroedBytes&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~ZeroedBytes() { release(); }

  // Replaces the content by size zero bytes. Returns false, with errno set (ENOMEM), when the
  // memory cannot be had; the handle is then empty. A size of 0 is no failure.
  [[nodiscard]] bool allocate(std::size_t size);
  void release() noexcept;

  [[nodiscard]] void* data() const noexcept { return data_; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// An array of count zero-initialised values of a trivial type T, on ZeroedBytes.
template <class T>
requires std::is_trivial_v<T>
class ZeroedArray {
 public:
  ZeroedArray() = default;
  ZeroedArray(const ZeroedArray&) = delete;
  ZeroedArray& operator=(const ZeroedArray&) = delete;
  ZeroedArray(ZeroedArray&& other) noexcept
      : bytes_(std::move(other.bytes_)), count_(std::exchange(other.count_, 0)) {}
  ZeroedArray& operator=(ZeroedArray&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    count_ = std::exchange(other.count_, 0);
    return *this;
  }
  ~ZeroedArray() = default;

  // See ZeroedBytes::allocate; false also when count * sizeof(T) overflows.
  [[nodiscard]] bool allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
      errno_overflow();
      return false;
    }
    count_ = 0;
    if (!bytes_.allocate(count * sizeof(T))) {
      return false;
    }
    count_ = count;
    return true;
  }
  void release() noexcept {
    bytes_.release();
    count_ = 0;
  }

  [[nodiscard]] T* data() const noexcept { return static_cast<T*>(bytes_.data()); }
  [[nodiscard]] std::size_t size() const noexcept { return count_; }
  [[nodiscard]] T& operator[](std::size_t i) const noexcept { return data()[i]; }

 private:
  static void errno_overflow() noexcept;

  ZeroedBytes bytes_;
  std::size_t count_ = 0;
};

// Sets errno to ENOMEM; kept out of line so the header needs no <cerrno>.
void set_errno_out_of_memory() noexcept;

template <class T>
requires std::is_trivial_v<T>
void ZeroedArray<T>::errno_overflow() noexcept { set_errno_out_of_memory(); }

// The machine's physical memory in bytes (0 when it cannot be told), for refusing at once a
// structure that cannot fit instead of allocating until the system ends the process.
[[nodiscard]] std::size_t physical_memory_bytes() noexcept;

// The memory this process may use in bytes: the smaller of its address-space limit (RLIMIT_AS)
// and its control group's memory limit (memory.max), SIZE_MAX when neither is set. Structures
// whose size the input decides are checked against it before they are allocated.
[[nodiscard]] std::size_t memory_limit_bytes() noexcept;

}  // namespace common
