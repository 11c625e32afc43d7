// libFuzzer target for the label converter: the input is the raw graph file. ranlo's weighted
// graph file, key file and summary must be exactly those of a plain map-based conversion (labels
// numbered in order of first appearance, a 2-column line weighing 1); a line of other than 2 or
// 3 tokens must be refused with one line of message, status 1, and no output file created. A
// mismatch aborts, so that the fuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "common/block_reader.hpp"
#include "common/failure.hpp"
#include "converter/ranlo.hpp"

namespace {

struct Converted {
  std::string graph;
  std::string key;
  std::string summary;
};

// The conversion by the format's definition, or none when a line holds a wrong token count.
std::optional<Converted> convert(std::string_view text) {
  std::map<std::string, int, std::less<>> numbers;
  std::vector<std::string_view> labels;
  std::string edges;
  int records = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0; i < line.size();) {
      if (common::is_space(line[i])) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && !common::is_space(line[j])) {
        ++j;
      }
      tokens.push_back(line.substr(i, j - i));
      i = j;
    }
    if (tokens.empty()) {
      continue;
    }
    if (tokens.size() > 3 || tokens.size() < 2) {
      return std::nullopt;
    }
    for (std::size_t t = 0; t < 2; ++t) {
      if (numbers.emplace(std::string(tokens[t]), static_cast<int>(labels.size())).second) {
        labels.push_back(tokens[t]);
      }
    }
    edges += std::to_string(numbers.find(tokens[0])->second) + " " +
             std::to_string(numbers.find(tokens[1])->second) + " ";
    edges += tokens.size() == 3 ? tokens[2] : std::string_view("1");
    edges += '\n';
    ++records;
  }
  Converted c;
  c.graph = std::to_string(labels.size()) + " " + std::to_string(records) + "\n" + edges;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    c.key += std::to_string(i) + " ";
    c.key += labels[i];
    c.key += '\n';
  }
  c.summary = std::to_string(labels.size()) + " vertices, " + std::to_string(records) + " edges\n";
  return c;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "ranlo_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.starts_with("\x1f\x8b")) {
    return 0;  // gzip data, decompressed before it is converted: not the plain conversion
  }
  const std::string stem = "/tmp/ranlo_fuzz_" + std::to_string(::getpid());
  const std::string in = stem + "_raw";
  const std::string out = stem + "_graph";
  const std::string key = stem + "_key";
  std::ofstream(in, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::remove(out);
  std::filesystem::remove(key);
  std::FILE* summary = std::tmpfile();
  check(summary != nullptr, "no temporary file");
  const std::optional<Converted> expected = convert(text);
  try {
    const std::vector<std::string> args = {"ranlo", in, out, key};
    check(ranlo::run(args, summary) == 0, "a complete run with a status other than 0");
    check(expected.has_value(), "a line of a wrong token count was accepted");
    std::rewind(summary);
    char line[128] = {};
    check(std::fgets(line, sizeof line, summary) != nullptr && expected->summary == line,
          "summary differs");
    check(read_file(out) == expected->graph, "weighted graph file differs");
    check(read_file(key) == expected->key, "key file differs");
  } catch (const common::Failure& f) {
    check(!expected.has_value(), f.message().c_str());
    check(f.status() == 1, "refused with a status other than 1");
    check(f.message().find('\n') == f.message().size() - 1, "the message is not one line");
    check(!std::filesystem::exists(out) && !std::filesystem::exists(key),
          "an output was created for a refused input");
  }
  std::fclose(summary);
  return 0;
}
