// Opening and rewinding a clique file, and the messages for lines that are not in its format.
#include "checker/clique_file.hpp"

#include <sys/stat.h>

#include "common/failure.hpp"

namespace tarnic {

// The count is reset before the open, so one CliqueFile can be opened again on another path and
// number its lines from 1.
void open_clique_file(CliqueFile& file, const std::string& path) {
  file.line = 0;
  if (!file.in.open(path)) {
    common::fail_system(1, "Unable to open clique file \"" + path + "\"");
  }
  // The passes read the file again from its start: a pipe or a FIFO (anything but a regular
  // file) is read once, into memory.
  struct stat info {};
  // A failed stat is treated like a pipe: the content is held in memory, so later passes do not
  // depend on what the path is.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    file.in.read_whole();
  }
}

void rewind_clique_file(CliqueFile& file) {
  file.in.rewind();
  file.line = 0;
}

void fail_line(const CliqueFile& file, LineFault fault, char byte) {
  const long long line = static_cast<long long>(file.line) + 1;
  const char* const path = file.in.path().c_str();
  // No case needs a break, since common::fail raises instead of returning.
  switch (fault) {
    case LineFault::empty:
      common::fail(1, "Line %lld of clique file \"%s\" is empty\n", line, path);
    case LineFault::leading_blank:
      common::fail(1, "Line %lld of clique file \"%s\" starts with a blank\n", line, path);
    case LineFault::double_blank:
      common::fail(1, "Line %lld of clique file \"%s\" has two blanks in a row\n", line, path);
    case LineFault::trailing_blank:
      common::fail(1, "Line %lld of clique file \"%s\" ends with a blank\n", line, path);
    case LineFault::bad_character: {
      // Unsigned, so that 0xff prints as 0xff and not as a sign-extended negative. Visible ASCII
      // such as 'x' is shown as itself; a tab becomes 0x09, which keeps control bytes out of the
      // message.
      const auto code = static_cast<unsigned char>(byte);
      if (code > ' ' && code < 0x7f) {
        common::fail(1,
                     "Line %lld of clique file \"%s\" holds '%c', which is neither a digit, a "
                     "blank nor a line end\n",
                     line, path, byte);
      }
      common::fail(1,
                   "Line %lld of clique file \"%s\" holds the byte 0x%02x, which is neither a "
                   "digit, a blank nor a line end\n",
                   line, path, static_cast<unsigned>(code));
    }
    case LineFault::lone_return:
      common::fail(1,
                   "Line %lld of clique file \"%s\" holds a carriage return that is not followed "
                   "by a line feed\n",
                   line, path);
    case LineFault::number_too_large:
      common::fail(1, "Line %lld of clique file \"%s\" holds a vertex number larger than %lld\n",
                   line, path, static_cast<long long>(largest_vertex));
  }
  // Reached only by a value outside the enumerators; it keeps the [[noreturn]] promise.
  common::fail(1, "Line %lld of clique file \"%s\" is not in the clique file format\n", line, path);
}

}  // namespace tarnic
