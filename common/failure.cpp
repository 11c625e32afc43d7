// Construction and reporting of the project's failure type.
#include "failure.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace common {

void fail(int status, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) {
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  throw Failure(std::move(text), status);
}

void fail_system(int status, std::string_view prefix, int error_number) {
  std::string text(prefix);
  text += ": ";
  text += std::strerror(error_number);
  text += '\n';
  throw Failure(std::move(text), status);
}

void fail_system(int status, std::string_view prefix) { fail_system(status, prefix, errno); }

int report(const Failure& failure) noexcept {
  std::fflush(stdout);
  std::fwrite(failure.message().data(), 1, failure.message().size(), stderr);
  std::fflush(stderr);
  return failure.status();
}

}  // namespace common
