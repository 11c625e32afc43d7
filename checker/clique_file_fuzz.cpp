// libFuzzer target for the clique file reader and the whole check of tarnic: the input is the
// clique file. A file in the format must be accepted and its report must be exactly the
// brute-force one (every line contained in another, with the lowest-numbered container); a file
// out of the format must be refused with one line of message and status 1. A mismatch aborts.
// Files with vertex numbers above 100000 are only read, not checked, so that the index stays
// within the fuzzer's memory limit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "checker/tarnic.hpp"
#include "common/failure.hpp"

namespace {

constexpr std::int64_t largest_checked_vertex = 100000;

// The lines of a file in the clique file format, or none when it is not in the format: lines of
// decimal numbers up to 2^31 - 1 separated by single blanks, each ended by a line feed (a
// carriage return may come before it), the last line perhaps without one.
std::optional<std::vector<std::vector<std::int64_t>>> parse(std::string_view text) {
  std::vector<std::vector<std::int64_t>> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    std::vector<std::int64_t> numbers;
    std::int64_t value = -1;
    for (const char c : line) {
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
        if (value > INT32_MAX) {
          return std::nullopt;
        }
      } else if (c == ' ' && value >= 0) {
        numbers.push_back(value);
        value = -1;
      } else {
        return std::nullopt;
      }
    }
    if (value < 0) {
      return std::nullopt;  // empty, or ends with a blank
    }
    numbers.push_back(value);
    lines.push_back(std::move(numbers));
  }
  return lines;
}

// The report of a check, line i (from 1) contained in the lowest-numbered other line j.
std::string brute_force_report(const std::vector<std::vector<std::int64_t>>& lines) {
  std::vector<std::set<std::int64_t>> sets;
  for (const auto& line : lines) {
    sets.emplace_back(line.begin(), line.end());
  }
  std::string report;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    for (std::size_t j = 0; j < sets.size(); ++j) {
      if (j != i && std::includes(sets[j].begin(), sets[j].end(), sets[i].begin(), sets[i].end())) {
        report += "Mu, gamma-quasi-clique #" + std::to_string(i + 1) + " is a subset of #" +
                  std::to_string(j + 1) + "\n";
        break;
      }
    }
  }
  return report;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "clique_file_fuzz: %s\n", what);
    std::abort();
  }
}

std::string read_stream(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    text += static_cast<char>(c);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = parse(text);
  std::int64_t largest = 0;
  for (const auto& line : lines.value_or(std::vector<std::vector<std::int64_t>>{})) {
    largest = std::max(largest, *std::max_element(line.begin(), line.end()));
  }
  const std::string path = "/tmp/clique_file_fuzz_" + std::to_string(::getpid());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  std::FILE* report = std::tmpfile();
  check(report != nullptr, "no temporary file");
  try {
    tarnic::Checker checker;
    checker.format = tarnic::FileFormat::numbers;  // the clique file rules, not korvex's others
    if (lines && largest > largest_checked_vertex) {
      // Only the first pass: the format is checked, the index is not built.
      tarnic::open_clique_file(checker.file, path);
      tarnic::size_cliques(checker);
    } else {
      tarnic::check_clique_file(checker, path, report);
      check(lines.has_value(), "a file out of the format was accepted");
      check(read_stream(report) == brute_force_report(*lines),
            "report differs from the brute-force one");
    }
  } catch (const common::Failure& f) {
    check(!lines.has_value(), f.message().c_str());
    const std::string& message = f.message();
    check(f.status() == 1, "refused with a status other than 1");
    check(!message.empty() && message.find('\n') == message.size() - 1,
          "the message is not one line");
  }
  std::fclose(report);
  return 0;
}
