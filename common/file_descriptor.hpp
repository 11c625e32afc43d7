// A file descriptor owned by a record, and the reading of a block of a file by offsets (pread)
// on several threads, for readers that share out the reading of large files.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "common/failure.hpp"
#include "common/run_threads.hpp"

namespace common {

// A file descriptor, closed when the record goes; -1 while none is open.
struct FileDescriptor {
  int fd = -1;
  FileDescriptor() = default;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

// Reads block.size() bytes of file from offset into block, cut into parts parts that threads of
// their own read side by side. Returns the bytes read before the first part that came up short
// (the end of the file), block.size() when none did. A read error, the first in part order
// before that part, raises Failure(1) "Error reading \"<shown_name>\": <the system's message>".
[[nodiscard]] inline std::size_t read_parts(const FileDescriptor& file, std::uint64_t offset,
                                            std::span<char> block, int parts,
                                            const std::string& shown_name) {
  const auto count = static_cast<std::size_t>(parts);
  const auto part_begin = [&](std::size_t part) { return block.size() * part / count; };
  std::vector<std::size_t> got(count, 0);
  std::vector<int> errors(count, 0);
  run_threads(parts, [&](int t) {
    const auto part = static_cast<std::size_t>(t);
    const std::size_t end = part_begin(part + 1);
    std::size_t at = part_begin(part);
    while (at < end) {
      const ssize_t read =
          ::pread(file.fd, block.data() + at, end - at, static_cast<off_t>(offset + at));
      if (read < 0 && errno == EINTR) {
        continue;
      }
      if (read <= 0) {
        errors[part] = read < 0 ? errno : 0;
        break;
      }
      at += static_cast<std::size_t>(read);
    }
    got[part] = at - part_begin(part);
  });
  std::size_t total = 0;
  for (std::size_t part = 0; part < count; ++part) {
    if (errors[part] != 0) {
      fail_system(1, "Error reading \"" + shown_name + "\"", errors[part]);
    }
    total += got[part];
    if (got[part] < part_begin(part + 1) - part_begin(part)) {
      break;  // the end of the file
    }
  }
  return total;
}

}  // namespace common
