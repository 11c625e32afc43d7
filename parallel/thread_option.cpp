// --threads on the classic command line.
#include "parallel/thread_option.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "common/excerpt.hpp"
#include "common/failure.hpp"

namespace parallel {

int parse_thread_count(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) {
    common::fail(1, "--threads must be a positive whole number, not \"%s\"\n",
                 common::excerpt(text).c_str());
  }
  return value;
}

int useful_threads(int threads, std::size_t items) {
  const int by_items = static_cast<int>(std::min<std::size_t>(items, most_threads));
  return std::max(1, std::min(threads, by_items));
}

ThreadOption take_thread_option(std::span<const char* const> args) {
  ThreadOption option;
  option.args.assign(args.begin(), args.end());
  std::size_t at = 1;
  if (at + 1 < option.args.size() && std::string_view(option.args[at]) == "--engine") {
    at += 2;
  }
  if (at >= option.args.size()) {
    return option;
  }
  const std::string_view word = option.args[at];
  if (word == "--threads") {
    option.threads = parse_thread_count(at + 1 < option.args.size() ? option.args[at + 1] : "");
    option.args.erase(
        option.args.begin() + static_cast<std::ptrdiff_t>(at),
        option.args.begin() + static_cast<std::ptrdiff_t>(std::min(at + 2, option.args.size())));
  } else if (word.rfind("--threads=", 0) == 0) {
    option.threads = parse_thread_count(word.substr(10));
    option.args.erase(option.args.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return option;
}

}  // namespace parallel
