// ranlo's named command line over CLI11.
#include "converter/command_line.hpp"

#include <CLI/CLI.hpp>

#include "common/named_options.hpp"

namespace ranlo {
namespace {

// Turns ranlo's argv into either an argument vector with reading rules or an exit status that ends
// the run. An argv without named options passes through unchanged. Otherwise configure binds a
// Files record to a CLI11 parser, the parse fills it, and the checks after it merge the two ways
// of naming each output. The merged result takes the same positional shape as the classic form, so
// both forms leave here alike except for the rules. The help text is built through the same
// configure, so it describes the options that are really parsed.
constexpr const char* description =
    "ranlo turns an edge list whose vertices are text labels into a numbered weighted graph "
    "file: the labels are numbered from 0 in order of first appearance, and the key file, when "
    "asked for, gives the label of every number.";

constexpr const char* footer = R"(Files:
  INPUT    one edge per line: two labels and a weight, or two labels (weight 1),
           separated by blanks or tabs; blank lines are skipped; gzip data is
           decompressed; - reads standard input. In this form, as korvex reads an
           edge list, lines starting with # or % are comments, and a first line is
           a header when --header yes says so, or (auto) when its third column is
           no number over a number below, or its labels look like column titles
           ("gene_a gene_b", "source target") and appear on no other line.
  OUTPUT   the weighted graph file: "n m", then one line "u v weight" per edge.
  KEY      the key file: one line "number label" per vertex, in number order.
  The outputs are created only once the whole input has been read and checked, so a
  refused input leaves earlier outputs as they were; an output that is the input or
  the other output is refused.

Exit status:
  0 complete conversion, 1 failure (one message on standard error), 130 and 143
  stopped by SIGINT and SIGTERM.

The classic command line is read as always:
  ranlo INPUT OUTPUT [KEY]
)";

// Each output has one field for its positional and one for its option, so that giving both can be
// detected after the parse. An empty string means not given.
struct Files {
  std::string header = "auto";
  std::string input;
  std::string output_positional;
  std::string key_positional;
  std::string output;
  std::string key;
};

// The options keep references to the fields of files, so files must outlive every parse made with
// app.
void configure(CLI::App& app, Files& files) {
  app.description(description);
  app.footer(footer);
  common::add_standard_options(app, std::string("ranlo ") + KORVEX_VERSION);
  app.add_option("INPUT", files.input, "The labelled edge list")->required()->type_name("FILE");
  // Not marked required, because --output may supply the file instead; read_command_line checks
  // that one of them did.
  app.add_option("OUTPUT", files.output_positional, "The weighted graph file (or --output)")
      ->type_name("FILE");
  app.add_option("KEY", files.key_positional, "The key file (or --key)")->type_name("FILE");
  app.add_option("-o,--output", files.output, "The weighted graph file")->type_name("FILE");
  app.add_option("-k,--key", files.key, "The key file from numbers to labels")->type_name("FILE");
  app.add_option("--header", files.header,
                 "Whether the input's first line is a header: auto (default), yes or no")
      ->type_name("WHEN");
  // Must follow every add_option, since it reaches only options already registered, those of
  // add_standard_options included. A repeated option then fails the parse instead of one value
  // silently winning.
  for (CLI::Option* option : app.get_options()) {
    option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
}

}  // namespace

std::string help_text(const std::string& program) {
  CLI::App app("", program);
  Files files;
  configure(app, files);
  return app.help();
}

CommandLine read_command_line(std::span<const char* const> argv) {
  const std::string program = !argv.empty() && argv[0] != nullptr ? argv[0] : "ranlo";
  if (!common::has_option(argv)) {
    return {std::vector<std::string>(argv.begin(), argv.end()), std::nullopt, {}};
  }
  // The named form's usage and messages show the program's name, not the path it was run by.
  const std::string name = program.substr(program.rfind('/') + 1);
  CLI::App app("", name);
  Files files;
  configure(app, files);
  // A status here means the parse already settled the run, so files is not looked at.
  if (const std::optional<int> status = common::parse_named(app, argv)) {
    return {{}, status, {}};
  }
  const auto refuse = [&name](const std::string& what) {
    return CommandLine{
        {},
        common::report(common::Failure(name + ": " + what + "; see " + name + " --help\n", 1)),
        {}};
  };
  // Positionals fill in order whatever options are present: "ranlo in.txt names.txt --output
  // out.txt" puts names.txt in OUTPUT and is refused here, not taken as KEY.
  if (!files.output.empty() && !files.output_positional.empty()) {
    return refuse("the weighted graph file is given twice, as OUTPUT and as --output");
  }
  if (!files.key.empty() && !files.key_positional.empty()) {
    return refuse("the key file is given twice, as KEY and as --key");
  }
  const std::string output = files.output.empty() ? files.output_positional : files.output;
  const std::string key = files.key.empty() ? files.key_positional : files.key;
  if (output.empty()) {
    return refuse("no weighted graph file: give OUTPUT or --output");
  }
  // With auto, rules.header keeps the default of ReadRules.
  ReadRules rules{.comments_and_header = true};
  if (files.header == "yes") {
    rules.header = HeaderRule::present;
  } else if (files.header == "no") {
    rules.header = HeaderRule::absent;
  } else if (files.header != "auto") {
    return refuse("--header must be auto, yes or no, not \"" + files.header + "\"");
  }
  // Same order as the classic form, starting with the program as it was run, not the shortened
  // name.
  std::vector<std::string> args = {program, files.input, output};
  if (!key.empty()) {
    args.push_back(key);
  }
  return {std::move(args), std::nullopt, rules};
}

}  // namespace ranlo
