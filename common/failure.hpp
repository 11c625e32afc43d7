// The one failure type of the programs korvex, tarnic and ranlo and of their internal libraries:
// the exact text a failure prints and the exit status the program ends with. Each program's
// main catches it, writes the text to standard error (see report) and exits with the status.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace common {

// A failure on its way to main. The text is complete as printed, line end included.
class Failure : public std::exception {
 public:
  Failure(std::string message, int status) : message_(std::move(message)), status_(status) {}

  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }
  [[nodiscard]] const std::string& message() const noexcept { return message_; }
  [[nodiscard]] int status() const noexcept { return status_; }

 private:
  std::string message_;
  int status_;
};

// A failure to allocate memory: a Failure like any other for the programs, told apart by its
// type for front ends that answer it in their own terms (Python's MemoryError).
class OutOfMemory : public Failure {
 public:
  using Failure::Failure;
};

// Raises a Failure with the printf-style formatting of format and its arguments as its text.
[[noreturn]] void fail(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// As fail, for an allocation that failed: raises an OutOfMemory.
[[noreturn]] void fail_allocation(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Raises a Failure in the system form: prefix, ": ", the system's text for error_number, "\n";
// an OutOfMemory when error_number is ENOMEM.
[[noreturn]] void fail_system(int status, std::string_view prefix, int error_number);

// As above with the current errno; call it directly after the failed call, before anything
// else can change errno.
[[noreturn]] void fail_system(int status, std::string_view prefix);

// Where a library's warnings go: a step that notes something and goes on (a record it skips)
// hands the note, complete as printed, line end included, to the sink its caller gave, and
// prints nothing itself. An empty sink drops the notes.
using WarningSink = std::function<void(std::string_view text)>;

// Writes text to standard error at once: the programs' sink, which shows each warning where it
// arises among the program's other messages.
void warn_on_standard_error(std::string_view text) noexcept;

// Writes the failure's text to standard error and returns its status, for `return report(f);`
// in a main.
[[nodiscard]] int report(const Failure& failure) noexcept;

// Writes message to standard error in one piece (standard output flushed first, so that the two
// keep their order on a terminal) and returns status: report's work for a message of the
// caller's own making.
[[nodiscard]] int report_message(std::string_view message, int status) noexcept;

// Writes text to standard output and flushes it, for --help and --version. Returns 0, or, when
// the text cannot be written (a closed or full standard output), reports "Error writing standard
// output: <system's text>" on standard error and returns 1.
[[nodiscard]] int print_text(std::string_view text) noexcept;

// The text of an allocation failure that no step reported in its own words.
inline constexpr std::string_view out_of_memory_message =
    "Error allocating memory: Cannot allocate memory\n";

// Writes out_of_memory_message to standard error and returns status 1, for a main's last catch
// of std::bad_alloc, so that running out of memory is a message and never an abort. It
// allocates nothing.
[[nodiscard]] int report_out_of_memory() noexcept;

}  // namespace common
