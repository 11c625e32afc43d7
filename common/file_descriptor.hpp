// A file descriptor owned by a record, for readers that read a file by offsets (pread) on
// several threads.
#pragma once

#include <unistd.h>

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

}  // namespace common
