// tarnic's named command line over CLI11.
#include "checker/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

#include "checker/tarnic.hpp"
#include "common/excerpt.hpp"
#include "common/failure.hpp"
#include "common/named_options.hpp"
#include "common/usable_cores.hpp"

namespace tarnic {
namespace {

// Turns argv into a CommandLine along one of two paths. Without an option, exactly one word is
// accepted as the path, and threads and format keep the struct's defaults. With an option, CLI11
// parses argv into strings, which thread_count and file_format convert only after parse_named has
// returned no status. A returned status means the command line is already dealt with, and path is
// then empty.
constexpr const char* description =
    "tarnic checks a korvex output file: it reports every quasi-clique in it that is a subset "
    "of another one of the same file, naming the lowest-numbered container.";

constexpr const char* footer = R"(The file:
  FILE   korvex's output, - for standard input: one quasi-clique per line, vertex
         numbers separated by single blanks, each line ended by a line feed. Line
         k (from 1) is quasi-clique #k. A line out of this format is refused with
         its number. korvex's other formats are read too, detected from the first
         line or given with --format: labels (names separated by single blanks),
         tsv (after its header line, group k on line k + 1) and jsonl.

Report, on standard output, one line per contained quasi-clique, in line order:
  Mu, gamma-quasi-clique #I is a subset of #J
  (J the lowest-numbered other line holding every vertex of line I). Nothing is
  printed for a file of maximal quasi-cliques; the whole file is read and checked
  before the first report line.

Threads:
  --threads N runs the containment tests on N threads (default: every core this
  process may run on; the classic command line uses one). The report is the same
  for every N.

Exit status:
  0 complete check (whatever it reports), 1 failure (one message on standard error).

The classic command line is read as always:
  tarnic FILE
)";

int thread_count(const std::string& text) {
  int value = 0;
  // from_chars skips no blanks and takes no plus sign, and it stops at the first byte that is no
  // digit. So "4x" leaves end at the x and is refused, "0" parses but falls below 1, and a number
  // too large for int comes back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1) {
    common::fail(1, "--threads must be a positive whole number, not \"%s\"\n",
                 common::excerpt(text).c_str());
  }
  return value;
}

FileFormat file_format(const std::string& text) {
  static constexpr std::pair<const char*, FileFormat> formats[] = {{"auto", FileFormat::automatic},
                                                                   {"numbers", FileFormat::numbers},
                                                                   {"labels", FileFormat::labels},
                                                                   {"tsv", FileFormat::tsv},
                                                                   {"jsonl", FileFormat::jsonl}};
  // The match is exact and case-sensitive, so "TSV" is refused. A text that matches no entry ends
  // in common::fail, which raises, so no value has to be returned after the loop.
  for (const auto& [name, format] : formats) {
    if (text == name) {
      return format;
    }
  }
  common::fail(1, "--format must be auto, numbers, labels, tsv or jsonl, not \"%s\"\n",
               common::excerpt(text).c_str());
}

}  // namespace

CommandLine read_command_line(std::span<const char* const> argv) {
  // A null argv[0] must not reach the std::string constructor, hence the fallback name.
  const std::string program = !argv.empty() && argv[0] != nullptr ? argv[0] : "tarnic";
  if (!common::has_option(argv)) {
    // argv counts the program's name too, so size 2 means one word.
    if (argv.size() != 2) {
      // The usage goes to standard output; failures go to standard error.
      static_cast<void>(common::print_text(usage_text(program)));
      return {"", 1};
    }
    // The format stays automatic here, so the classic form also detects labels, tsv and jsonl
    // files.
    return {argv[1], std::nullopt};
  }
  // The named form's usage and messages show the program's name, not the path it was run by.
  const std::string name = program.substr(program.rfind('/') + 1);
  CLI::App app(description, name);
  app.footer(footer);
  common::add_standard_options(app, std::string("tarnic ") + KORVEX_VERSION);
  std::string path;
  // Kept as text so that thread_count judges the value and words the message. CLI11 writes through
  // a reference to it, so it must outlive the parse.
  std::string threads;
  app.add_option("FILE", path, "The clique file, korvex's output")->required()->type_name("FILE");
  const CLI::Option* threads_option =
      app.add_option("--threads", threads,
                     "Threads of the containment tests, a positive whole number (default: every "
                     "core this process may run on)")
          ->type_name("N");
  // Without --format this initial value reaches file_format and gives FileFormat::automatic.
  std::string format = "auto";
  app.add_option("--format", format,
                 "The file's format: auto (default, from its first line), numbers, labels, tsv "
                 "or jsonl")
      ->type_name("F");
  if (const std::optional<int> status = common::parse_named(app, argv)) {
    return {"", status};
  }
  // Braced initializers are evaluated left to right, so with both values bad the --threads message
  // is the one raised. count() tells a missing option from a given one, and only a missing one
  // falls back to usable_cores.
  return {path, std::nullopt,
          threads_option->count() > 0 ? thread_count(threads) : common::usable_cores(),
          file_format(format)};
}

}  // namespace tarnic
