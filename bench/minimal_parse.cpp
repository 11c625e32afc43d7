// The floor of reading a graph file: a minimal parse-and-store loop to set the readers against.
// The file is mapped, cut at line ends into one part per thread, and each thread turns its lines
// into pairs of 32-bit numbers stored in a vector of its own ('#' lines skipped, every other line
// taken as its first two decimal tokens). No checks, no names, no repeats left out, no lists:
// what any reader of the file must at least do. Prints the best of three runs.
//
//   minimal_parse THREADS FILE
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/bench_support.hpp"

namespace {

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Parses the lines of text into pairs.
void parse(std::string_view text, Pairs& pairs) {
  pairs.clear();
  pairs.reserve(text.size() / 12);
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (p < end) {
    if (*p == '#') {
      p = std::find(p, end, '\n') + 1;
      continue;
    }
    std::uint32_t u = 0;
    std::uint32_t v = 0;
    while (p < end && blank(*p)) {
      ++p;
    }
    p = std::from_chars(p, end, u).ptr;
    while (p < end && blank(*p)) {
      ++p;
    }
    p = std::from_chars(p, end, v).ptr;
    pairs.emplace_back(u, v);
    p = std::find(p, end, '\n') + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: minimal_parse THREADS FILE\n");
    return 1;
  }
  const int threads = std::atoi(argv[1]);
  const int fd = ::open(argv[2], O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) {
    std::perror(argv[2]);
    return 1;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  const std::string_view text(static_cast<const char*>(mapped), size);
  double best = 1e300;
  std::size_t stored = 0;
  for (int run = 0; run < 3; ++run) {
    std::vector<Pairs> parts(static_cast<std::size_t>(threads));
    const bench::Clock::time_point start = bench::Clock::now();
    std::vector<std::thread> workers;
    std::size_t begin = 0;
    for (int t = 0; t < threads; ++t) {
      std::size_t end = size * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads);
      while (end < size && text[end - 1] != '\n') {
        ++end;
      }
      end = std::max(end, begin);
      workers.emplace_back(parse, text.substr(begin, end - begin),
                           std::ref(parts[static_cast<std::size_t>(t)]));
      begin = end;
    }
    for (std::thread& worker : workers) {
      worker.join();
    }
    best = std::min(best, bench::seconds_since(start));
    stored = 0;
    for (const Pairs& part : parts) {
      stored += part.size();
    }
  }
  std::printf("%zu lines, %.3f s, %.0f MB/s\n", stored, best,
              static_cast<double>(size) / 1e6 / best);
  ::munmap(mapped, size);
  ::close(fd);
  return 0;
}
