// Construction and reporting of the project's failure type.
#include "common/failure.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace common {

namespace {

// The printf-style formatting of format and args.
std::string formatted(const char* format, std::va_list args) {
  // The measuring pass uses up args, so the writing pass needs its own copy, taken before the
  // first call.
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  // A negative length, vsnprintf's sign of an encoding error, yields an empty text just as zero
  // does.
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) {
    // The extra 1 makes room for the terminator, which lands on the string's own closing null;
    // without it the last character would be cut off.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace

void fail(int status, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = formatted(format, args);
  va_end(args);
  throw Failure(std::move(text), status);
}

void fail_allocation(int status, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = formatted(format, args);
  va_end(args);
  throw OutOfMemory(std::move(text), status);
}

void fail_system(int status, std::string_view prefix, int error_number) {
  std::string text(prefix);
  text += ": ";
  text += std::strerror(error_number);
  text += '\n';
  if (error_number == ENOMEM) {
    throw OutOfMemory(std::move(text), status);
  }
  throw Failure(std::move(text), status);
}

// errno is read here as an argument, before the other overload builds its string, since an
// allocation there could change it.
void fail_system(int status, std::string_view prefix) { fail_system(status, prefix, errno); }

int report(const Failure& failure) noexcept {
  return report_message(failure.message(), failure.status());
}

int report_message(std::string_view message, int status) noexcept {
  std::fflush(stdout);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
  return status;
}

void warn_on_standard_error(std::string_view text) noexcept {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

int print_text(std::string_view text) noexcept {
  // Cleared so that a value left by an earlier call is not reported as the cause of this failure.
  errno = 0;
  // A full count may only mean that the bytes were buffered; a full disk can first show in the
  // flush below.
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (written && std::fflush(stdout) == 0) {
    return 0;
  }
  // A failure that leaves errno at 0 is reported as a general input/output error instead of as
  // success.
  const int error_number = errno != 0 ? errno : EIO;
  std::clearerr(stdout);
  std::fprintf(stderr, "Error writing standard output: %s\n", std::strerror(error_number));
  return 1;
}

int report_out_of_memory() noexcept { return report_message(out_of_memory_message, 1); }

}  // namespace common
