// tarnic's command line: the classic form, one clique file, read as it always was, and the named
// form (--help, --version, --threads), which comes down to the same file.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "checker/korvex_output.hpp"

namespace tarnic {

// What a command line asks for: the clique file to check, or the exit status of a command line
// handled already (help or version printed, the usage for a wrong count of words in the classic
// form, named options refused with a message).
struct CommandLine {
  std::string path;
  std::optional<int> status;
  int threads = 1;  // threads of the containment tests
  FileFormat format = FileFormat::automatic;
};

// Reads argv. Without an option, exactly one word must follow the program's name; otherwise the
// usage line goes to standard output and the status is 1, as always, and the check runs on one
// thread. With an option it is parsed by the named rules: tarnic [OPTIONS] FILE, with -h,--help,
// --version, --threads N (default: every core this process may run on) and --format F (auto,
// numbers, labels, tsv or jsonl). Raises common::Failure(1) "--threads must be a positive whole
// number, not "X"" for any other N, and "--format must be ..." for any other F.
// Named options refused with a message are returned as status 1, as are wrong counts of words.
[[nodiscard]] CommandLine read_command_line(std::span<const char* const> argv);

}  // namespace tarnic
