// The conventions that the programs' named command lines share, over CLI11: a command line is in
// the named form when it holds an option (a word that starts with '-', other than "-" itself),
// and in the classic positional form otherwise, which keeps its own rules; --help and --version
// print on standard output and end with status 0; a refused command line is one line on
// standard error with status 1. Header only: the programs that include it link CLI11.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "common/excerpt.hpp"
#include "common/failure.hpp"

namespace common {

// True when argv (argv[0] the program's name) holds an option, so that it is read in the named
// form. A file whose name starts with '-' is named ./-name in the classic form.
[[nodiscard]] inline bool has_option(std::span<const char* const> argv) {
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string_view word = argv[i] != nullptr ? argv[i] : "";
    if (word.size() > 1 && word.front() == '-') {
      return true;
    }
  }
  return false;
}

// Sets the options that every program has: -h,--help and --version, whose text is version.
inline void add_standard_options(CLI::App& app, const std::string& version) {
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.set_version_flag("--version", version, "Print the version and exit");
}

// Parses argv with app. Returns none when the command line is to be run, or the exit status of
// one that is handled here: the help or the version printed (0, or 1 when standard output cannot
// take it), or a refusal as one line, "<program>: <what is wrong>; see <program> --help\n" (1).
[[nodiscard]] inline std::optional<int> parse_named(CLI::App& app,
                                                    std::span<const char* const> argv) {
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    return print_text(app.help());
  } catch (const CLI::CallForVersion&) {
    return print_text(app.version() + "\n");
  } catch (const CLI::ParseError& e) {
    const std::string& name = app.get_name();
    std::string what = e.what();
    while (!what.empty() && what.back() == '\n') {
      what.pop_back();
    }
    // The text may quote the user's words: escaped, and cut where a line would grow too long.
    constexpr std::size_t longest_shown = 200;
    const Failure failure(
        name + ": " + excerpt(what, longest_shown) + "; see " + name + " --help\n", 1);
    return report(failure);
  }
  return std::nullopt;
}

}  // namespace common
