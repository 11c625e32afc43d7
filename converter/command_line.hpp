// ranlo's command line: the classic positional form, INPUT OUTPUT [KEY], read as it always was,
// and the named form (options, --help, --version), which comes down to the same three files.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter/ranlo.hpp"

namespace ranlo {

// What a command line asks for: the arguments of a conversion in the classic form (args[0] the
// program's name, then INPUT, OUTPUT and perhaps KEY, for ranlo::run), or the exit status of a
// command line handled already (help or version printed, named options refused with a message).
struct CommandLine {
  std::vector<std::string> args;
  std::optional<int> status;
  ReadRules rules;  // the named form skips comments and a header line, as korvex does
};

// Reads argv. Without an option it is taken as it is, so that a wrong count of words still gets
// the classic usage message from ranlo::run. With one it is parsed by the named rules:
//   ranlo [OPTIONS] INPUT [OUTPUT] [KEY]   with -o,--output FILE and -k,--key FILE in place of
//   the positional OUTPUT and KEY, --header auto|yes|no, -h,--help and --version; it reads the
//   input with korvex's comment and header rules.
[[nodiscard]] CommandLine read_command_line(std::span<const char* const> argv);

// The text of ranlo --help, with program as the invocation name.
[[nodiscard]] std::string help_text(const std::string& program);

}  // namespace ranlo
