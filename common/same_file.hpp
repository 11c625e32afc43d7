// The check that an output path does not name one of a program's inputs, by device and inode,
// so that a symlink, a hard link or another spelling of the path is caught as well. Opening an
// input for writing would empty it before it is read, or overwrite it with the result.
#pragma once

#include <string>

namespace common {

// True when a and b name the same file: both exist and have the same device and inode, or
// neither exists and they name the same entry of the same directory. A path that cannot be
// looked up for another reason names no file that could be lost.
[[nodiscard]] bool same_file(const std::string& a, const std::string& b);

// Raises Failure(1) when the output path names the same regular file as the input path:
//   <output_role> "<output>" is the same file as <input_role> "<input>"\n
// Devices and pipes (/dev/stdout, /dev/null) may be named twice: writing to them destroys no
// file. Call it before the output is opened.
void refuse_same_file(const std::string& output, const char* output_role, const std::string& input,
                      const char* input_role);

}  // namespace common
