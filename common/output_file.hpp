// A checked, buffered output file of lines: every write, the flush and the close are checked,
// and a failure raises Failure(1) in the system form naming the file, so that no program
// reports a complete run whose output was not written. The file knows where its last complete
// line ends: a failed write (a full disk, the file size limit) and an abandoned file (a failure
// or a stop elsewhere) are cut back to it, so that a file left behind never ends in part of a
// line. A full buffer is written out up to its last line feed, the rest kept for the next
// write, so that a process killed outright (SIGKILL: the out-of-memory killer, an MPI job ended
// because one of its processes failed) leaves complete lines too, unless a single line is longer
// than the buffer or the kill comes in the middle of a write.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace common {

class OutputFile {
 public:
  static constexpr std::size_t buffer_size = std::size_t{1} << 16;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  // Writes out what is buffered (a failure is ignored here: the run is already failing), cuts
  // the file back to its last complete line and closes it, so that the complete lines written
  // before a failure stay in the file.
  ~OutputFile();

  // How open() treats what the file holds. emptied: it is emptied at once. overwritten: it is
  // left as it is until the first write reaches the file, which writes over its bytes from the
  // start, and close() cuts the file to the bytes written: cheaper than emptying a file of
  // megabytes and writing into new blocks, for a writer that has all of its text ready before it
  // writes (an earlier file then stays whole when the writer fails first). Before that first
  // write the file's last 64 KiB (all of a shorter file) are cut off, so that a file left behind
  // by a failed write or a kill before close() ends neither where the new text ends nor where
  // the old one did; a failed write, or the object dropped before close(), cuts it to its last
  // complete line of the new text.
  enum class Opening { emptied, overwritten };
  // Creates or opens path for writing. Returns false, with errno set by the failed call, when it
  // cannot be opened. Emptied: a large regular file is emptied on a thread of its own while the
  // program goes on (freeing its blocks takes tens of milliseconds once they are on disk), and
  // nothing is written to it before that is done: a failure to empty it is a failed write.
  [[nodiscard]] bool open(const std::string& path, Opening opening = Opening::emptied);
  // Writes to a duplicate of the process's standard output, which is neither truncated nor
  // reopened (so output appended with >> stays appended); name is how messages call it.
  [[nodiscard]] bool open_standard_output(const std::string& name);
  [[nodiscard]] bool is_open() const noexcept { return fd_ >= 0; }

  void write(std::string_view text) {
    if (buffer_.size() - used_ < text.size()) {
      write_large(text);
      return;
    }
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
  }
  void put(char c) {
    if (used_ == buffer_.size()) {
      make_room(1);
    }
    buffer_[used_++] = c;
  }
  // Writes value in decimal, as "%d" or "%ld" would.
  template <std::integral T>
  void write_number(T value) {
    if (buffer_.size() - used_ < 24) {
      make_room(24);
    }
    const auto result =
        std::to_chars(buffer_.data() + used_, buffer_.data() + buffer_.size(), value);
    used_ = static_cast<std::size_t>(result.ptr - buffer_.data());
  }

  // Writes out everything buffered. A failed write cuts the file back to its last complete
  // line (when it is a regular file) and then raises the failure.
  void flush();
  // Flushes and closes; a failed close is a failed write.
  void close();

  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  // The bytes in the file, and the length of its complete lines (up to its last line feed).
  [[nodiscard]] std::uint64_t written() const noexcept { return written_; }
  [[nodiscard]] std::uint64_t complete() const noexcept { return complete_; }

 private:
  // Waits until the file has been emptied; raises a failure to empty it as a failed write when
  // report is set.
  void finish_emptying(bool report);
  // Writes out the buffer's complete lines, keeping the part of a line after them; writes out
  // everything when that leaves fewer than size bytes free.
  void make_room(std::size_t size);
  void write_large(std::string_view text);
  void write_all(const char* data, std::size_t size);
  void discard() noexcept;
  void cut_to_complete_lines() noexcept;
  // Overwritten: cuts off the old text's end before the first write (see Opening).
  void start_overwriting();

  int fd_ = -1;
  std::thread emptying_;    // empties the file just opened, when it is large
  int emptying_error_ = 0;  // errno of its failure, read once it is joined
  std::string path_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;   // bytes written to the file since it was opened
  std::uint64_t complete_ = 0;  // of those, the bytes up to and including the last line feed
  // Opened overwritten, a regular file: its size when opened, and whether writing began.
  bool overwritten_ = false;
  bool overwriting_ = false;
  std::uint64_t old_size_ = 0;
};

}  // namespace common
