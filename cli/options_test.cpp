// Tests of the named command line's parsing: which command lines are named, the values each
// option accepts, and the exact refusal of every value that is not wholly what it must be.
#include "cli/options.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/progress.hpp"
#include "common/failure.hpp"

namespace {

// Builds an argv with the program name at index 0, so the arguments start at index 1 as in main.
// The pointers refer into the caller's strings and copy nothing: the vector passed in must outlive
// the result and stay unchanged while it is used.
std::vector<const char*> words(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"korvex"};
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  return argv;
}

// For command lines that must be accepted. A refusal is not caught here: the Failure escapes and
// the framework reports it as a failed test.
cli::Options parsed(const std::vector<std::string>& arguments) {
  const std::vector<const char*> argv = words(arguments);
  // argv points into arguments, which live until the return; the Options handed back own their
  // strings and keep no pointer into either.
  const cli::Parsed result = cli::parse_options(argv);
  // EXPECT rather than ASSERT, as the fatal form cannot be used in a function that returns a
  // value. When no options are held, as after --help, the caller gets a default record and its own
  // comparisons go on without reading an empty optional.
  EXPECT_TRUE(result.options.has_value());
  return result.options.value_or(cli::Options{});
}

// The message of the refusal of arguments, "" when they are accepted.
std::string refusal(const std::vector<std::string>& arguments) {
  const std::vector<const char*> argv = words(arguments);
  // Only common::Failure counts as a refusal; an exception of another type passes through and
  // fails the test that called.
  try {
    (void)cli::parse_options(argv);
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.status(), 1);
    return f.message();
  }
  // Acceptance must differ from each expected message, and these are non-empty, so "" makes a
  // wrongly accepted command line fail the comparison.
  return "";
}

TEST(NamedForm, AnOptionSelectsIt) {
  // The near misses: "-3" is '-' before a digit and "-" stands alone, so neither counts as an
  // option. The last two rows open with the thread and engine options, in the separate and the "="
  // spelling, which are skipped before the search for an option begins.
  const std::vector<std::string> classic[] = {{"g", "0.5", "0.5", "q", "o"},
                                              {"g", "0.5", "0.5", "q", "o", "-3"},
                                              {"-", "x"},
                                              {"--threads", "4", "g", "0.5", "0.5", "q", "o"},
                                              {"--engine", "fast", "--threads=2", "g", "1", "1"}};
  for (const auto& arguments : classic) {
    EXPECT_FALSE(cli::is_named_form(words(arguments))) << arguments.size();
  }
  // {"g"} holds no option and is still named, while the two words {"-", "x"} above are classic.
  // "-g0.9" has its value attached to the letter, and in the last row --all decides once the
  // leading --threads 4 is passed over.
  const std::vector<std::string> named[] = {
      {"--help"}, {"-h"}, {"g", "--all"}, {"g"}, {"-g0.9", "g"}, {"--threads", "4", "--all", "g"}};
  // A bare korvex and korvex with one file get the named form's usage and messages.
  EXPECT_TRUE(cli::is_named_form(words({})));
  // arguments[0] can label a failure because no row is empty; the empty command line has its own
  // check above.
  for (const auto& arguments : named) {
    EXPECT_TRUE(cli::is_named_form(words(arguments))) << arguments[0];
  }
}

TEST(ParseOptions, EveryOptionReachesTheRecord) {
  // The values differ from the record's defaults, such as min_size 5 against 1, threads 3 against
  // 0 and max_results 10 against -1, so a value parsed but never stored shows. --stats stands
  // right before the graph file to prove that a flag takes no value.
  const cli::Options o =
      parsed({"--gamma",      "0.9", "-m",           "0.04",    "--query",        "RPB2",
              "-q",           "7",   "--query-file", "f",       "--min-size",     "5",
              "-o",           "out", "--threads",    "3",       "--max-results",  "10",
              "--time-limit", "2.5", "--format",     "jsonl",   "--input-format", "edges",
              "--header",     "no",  "--engine",     "classic", "--stats",        "graph.tsv"});
  EXPECT_EQ(o.graph, "graph.tsv");
  // Exact equality is meant: "0.9" read as the nearest double is the same double as the literal.
  EXPECT_EQ(o.gamma, 0.9);
  // mu is optional, and an empty optional equals no number, so this checks both that it is set and
  // its value.
  EXPECT_EQ(o.mu, 0.04);
  // --query and -q feed one list in command-line order. "7" stays text; parsing does not turn it
  // into a vertex number.
  EXPECT_EQ(o.queries, (std::vector<std::string>{"RPB2", "7"}));
  EXPECT_EQ(o.query_files, (std::vector<std::string>{"f"}));
  EXPECT_EQ(o.min_size, 5);
  EXPECT_EQ(o.output, "out");
  EXPECT_EQ(o.threads, 3);
  EXPECT_EQ(o.max_results, 10);
  EXPECT_EQ(o.time_limit, 2.5);
  EXPECT_EQ(o.format, cli::OutputFormat::jsonl);
  // The words on the command line differ from the enumerators they select: "edges" gives
  // edge_list, and "no" for --header gives absent.
  EXPECT_EQ(o.read.format, readers::InputFormat::edge_list);
  EXPECT_EQ(o.read.header, readers::HeaderRule::absent);
  EXPECT_TRUE(o.stats);
  EXPECT_FALSE(o.quiet);
  const cli::Options sif = parsed({"--all", "--gamma=1", "--input-format", "sif", "g"});
  EXPECT_EQ(sif.read.format, readers::InputFormat::sif);
  // The list is split at its commas, and a column number is kept as text beside the column names.
  const cli::Options columns = parsed({"--all", "--gamma=1", "--columns", "gene_a,gene_b,3", "g"});
  EXPECT_EQ(columns.read.columns, (std::vector<std::string>{"gene_a", "gene_b", "3"}));

  // Each --query takes one value: a graph file named after it is the graph, not a query.
  const cli::Options last = parsed({"--gamma", "0.9", "--mu", "0.5", "--query", "a", "graph.tsv"});
  EXPECT_EQ(last.graph, "graph.tsv");
  EXPECT_EQ(last.queries, (std::vector<std::string>{"a"}));

  // "-" alone is accepted as the graph and not mistaken for an option.
  const cli::Options all = parsed({"--all", "--gamma=1", "-"});
  EXPECT_TRUE(all.all);
  EXPECT_FALSE(all.mu.has_value()) << "mu need not be given with --all";
  // This "-" is the default for the output, not the graph's "-" carried over.
  EXPECT_EQ(all.output, "-");
  EXPECT_EQ(all.format, cli::OutputFormat::labels);
  EXPECT_EQ(all.min_size, 1);
}

TEST(ParseOptions, StrictValuesAreRefusedNamingTheOption) {
  // Enough to satisfy the demands for query vertices, mu and a graph, so the refusal that comes
  // back is about the words a case adds.
  const std::vector<std::string> base = {"--all", "g"};
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Puts the extra words first: with({"--gamma", "abc"}) gives --gamma abc --all g. The parameter
  // is a copy, so base is the same for every case.
  const auto with = [&base](std::vector<std::string> extra) {
    extra.insert(extra.end(), base.begin(), base.end());
    return extra;
  };
  // Cases about another option also give a valid --gamma, or its absence could be reported
  // instead. 0.49 lies just under the range; "nan" must be caught although it is neither below 0.5
  // nor above 1 in a comparison; 99999999999 exceeds the 2147483647 that min_size can hold. A
  // repeat is found across spellings, as with -g and --gamma=1. --mu is checked even where --all
  // makes it optional.
  const Case cases[] = {
      {with({"--gamma", "abc"}), "--gamma must be a number from 0.5 to 1, not \"abc\"\n"},
      {with({"--gamma", "0.9x"}), "--gamma must be a number from 0.5 to 1, not \"0.9x\"\n"},
      {with({"--gamma", "0.49"}), "--gamma must be a number from 0.5 to 1, not \"0.49\"\n"},
      {with({"--gamma", "nan"}), "--gamma must be a number from 0.5 to 1, not \"nan\"\n"},
      {with({"--gamma", "0.9", "--mu", "0"}),
       "--mu must be a number above 0 and at most 1, not \"0\"\n"},
      {with({"--gamma", "0.9", "--mu", "1.5"}),
       "--mu must be a number above 0 and at most 1, not \"1.5\"\n"},
      {with({"--gamma", "0.9", "--min-size", "-3"}),
       "--min-size must be a positive whole number, not \"-3\"\n"},
      {with({"--gamma", "0.9", "--min-size", "0.5"}),
       "--min-size must be a positive whole number, not \"0.5\"\n"},
      {with({"--gamma", "0.9", "--min-size", "abc"}),
       "--min-size must be a positive whole number, not \"abc\"\n"},
      {with({"--gamma", "0.9", "--min-size", "8abc"}),
       "--min-size must be a positive whole number, not \"8abc\"\n"},
      {with({"--gamma", "0.9", "--min-size", "0"}),
       "--min-size must be a positive whole number, not \"0\"\n"},
      {with({"--gamma", "0.9", "--min-size", "99999999999"}),
       "--min-size must be a positive whole number, not \"99999999999\"\n"},
      {with({"--gamma", "0.9", "--max-results", "0"}),
       "--max-results must be a positive whole number, not \"0\"\n"},
      {with({"--gamma", "0.9", "--time-limit", "-1"}),
       "--time-limit must be a positive number of seconds, not \"-1\"\n"},
      {with({"--gamma", "0.9", "--threads", "two"}),
       "--threads must be a positive whole number, not \"two\"\n"},
      {with({"--gamma", "0.9", "--format", "csv"}),
       "--format must be numbers, labels, tsv, jsonl, graphml or cytoscape-json, not \"csv\"\n"},
      {with({"--gamma", "0.9", "--report", "r.html", "--report-limit", "0"}),
       "--report-limit must be a positive whole number, not \"0\"\n"},
      {with({"--gamma", "0.9", "--report-limit", "5"}),
       "--report-limit bounds the report: give it with --report FILE\n"},
      {with({"--gamma", "0.9", "--report", ""}), "--report must be a file name, not \"\"\n"},
      {with({"--gamma", "0.9", "--edges", ""}), "--edges must be a file name, not \"\"\n"},
      {with({"--gamma", "0.9", "--edges", "-"}),
       "--edges needs a file name: standard output is the groups' (--output)\n"},
      {with({"--gamma", "0.9", "--input-format", "snap"}),
       "--input-format must be auto, numbered, edges or sif, not \"snap\"\n"},
      {with({"--gamma", "0.9", "--columns", "2"}),
       "--columns must be two or three columns, A,B or A,B,W (the names' and the weight's), not "
       "\"2\"\n"},
      {with({"--gamma", "0.9", "--engine", "quick"}),
       "--engine must be classic or fast, not \"quick\"\n"},
      {with({"--gamma", "0.9", "--gamma", "1"}), "--gamma given twice\n"},
      {with({"-g", "0.9", "--gamma=1"}), "--gamma given twice\n"},
      {with({"--gamma", "0.9", "--min-size", "2", "--min-size", "3"}), "--min-size given twice\n"},
      {with({"--gama", "0.9"}), "unknown option --gama; did you mean --gamma?\n"},
      {with({"--gamma", "0.9", "--min_size=3"}),
       "unknown option --min_size; did you mean --min-size?\n"},
      {with({"--gamma", "0.9", "--treads", "2"}),
       "unknown option --treads; did you mean --threads?\n"},
      {with({"--gamma", "0.9", "--colour", "red"}),
       "unknown option --colour (run 'korvex --help' for the options)\n"},
      {with({"--gamma", "0.9", "-z"}), "unknown option -z (run 'korvex --help' for the options)\n"},
      // An empty value is a value, and no number.
      {with({"--gamma", ""}), "--gamma must be a number from 0.5 to 1, not \"\"\n"},
      {with({"--gamma", "0.9", "--mu", ""}),
       "--mu must be a number above 0 and at most 1, not \"\"\n"},
      {with({"--gamma", "0.9", "--max-results", ""}),
       "--max-results must be a positive whole number, not \"\"\n"},
      {with({"--gamma", "0.9", "--time-limit", ""}),
       "--time-limit must be a positive number of seconds, not \"\"\n"},
      {with({"--gamma", "0.9", "--threads", ""}),
       "--threads must be a positive whole number, not \"\"\n"},
      {with({"--gamma", "0.9", "--min-size", ""}),
       "--min-size must be a positive whole number, not \"\"\n"},
      {with({"--gamma", "0.9", "--min-size="}),
       "--min-size must be a positive whole number, not \"\"\n"},
      {{"--gamma", "0.9", "--query", "a", "g"},
       "--mu is required unless --all: the least share of query vertices in a group, above 0 "
       "and at most 1\n"},
      {{"--gamma", "0.9", "--mu", "0.5", "g"},
       "No query vertices: give --query, --query-file or --all\n"},
      {{"--gamma", "0.9", "--mu", "0.5", "--query-file", "-", "-"},
       "Standard input can be read once: give \"-\" as the graph or as one query file, not both "
       "or twice\n"},
      {{"--gamma", "0.9", "--mu", "0.5", "--query-file", "-", "--query-file", "-", "g"},
       "Standard input can be read once: give \"-\" as the graph or as one query file, not both "
       "or twice\n"},
      {with({"--gamma", "0.9", "--query", "a"}),
       "--all makes every vertex a query vertex: give it without --query and --query-file\n"},
      {base,
       "--gamma is required: the least share of the other members that each member is adjacent "
       "to, from 0.5 to 1\n"},
      {{"--all", "--gamma", "1"}, "GRAPH is required (run 'korvex --help' for the options)\n"},
      {{"--all", "--gamma", "1", "g", "h", "i"},
       "The following arguments were not expected: h i (run 'korvex --help' for the options)\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.arguments) {
      shown += word + " ";
    }
    // Compares the whole message, final newline included, and prints the command line on a
    // mismatch.
    EXPECT_EQ(refusal(c.arguments), c.message) << shown;
  }
  // Only the option's name is looked for here, with the unknown option placed after the valid
  // ones.
  EXPECT_NE(refusal({"--gamma", "0.9", "--all", "--colour", "g"}).find("--colour"),
            std::string::npos);
  // The value of an option may look like one.
  EXPECT_EQ(refusal({"--gamma", "0.9", "--mu", "1", "-q", "-x", "--query", "--y"}),
            "GRAPH is required (run 'korvex --help' for the options)\n");
}

// A time limit beyond the clock's range never comes; a near one is the plain sum.
TEST(SaturatingDeadline, ALimitBeyondTheClocksRangeIsTheClocksEnd) {
  // Read once, so that both sides of each comparison start from the same instant.
  const cli::run_clock::time_point now = cli::run_clock::now();
  // A signed 64-bit count of nanoseconds ends near 9.22e9 seconds, so on such a clock 9.3e9 is
  // just too long. For 1e300 and infinity the limit has to be caught before conversion, since
  // turning an out-of-range floating value into an integer is undefined.
  for (const double seconds : {1e10, 9.3e9, 1e300, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(cli::saturating_deadline(now, seconds), cli::run_clock::time_point::max()) << seconds;
  }
  // 2.5 is exact in binary, so the sum can be compared for equality.
  EXPECT_EQ(cli::saturating_deadline(now, 2.5), now + std::chrono::milliseconds(2500));
  // 1e9 seconds is about 31.7 years, and 30 years of 365 days are 946080000 seconds: a long limit
  // within the range must not be cut short.
  EXPECT_GT(cli::saturating_deadline(now, 1e9), now + std::chrono::hours(24 * 365 * 30));
}

// --threads or --engine fast after the positional arguments makes the command line a named one,
// which refuses the five or six arguments: the refusal then says where the two go.
TEST(ParseOptions, PositionalArgumentsWithALateThreadOptionAreToldTheOrder) {
  const std::string hint =
      "In the positional command line --threads N and --engine fast come first: korvex "
      "[--engine fast] [--threads N] <input graph file> <gamma> <mu> <query vertex file> "
      "<output file> [<min clique size>]\n";
  // The options follow a positional argument, so they are not skipped as leading ones. The third
  // row has one in front and one behind, the fourth has it in the middle and ends in a negative
  // minimum size. Without the options each row leaves five or six arguments.
  const std::vector<std::string> late[] = {
      {"g", "0.9", "0.5", "q", "o", "--threads", "4"},
      {"g", "0.9", "0.5", "q", "o", "10", "--threads=4"},
      {"--threads", "4", "g", "0.9", "0.5", "q", "o", "--engine", "fast"},
      {"g", "--engine", "fast", "0.9", "0.5", "q", "o", "-3"}};
  // The named form takes "g" as the graph and lists the other four; --threads has consumed its
  // "4". No --gamma is given either, so surplus arguments must be reported before a missing gamma.
  EXPECT_EQ(refusal(late[0]),
            "The following arguments were not expected: 0.9 0.5 q o (run 'korvex --help' for the "
            "options)\n" +
                hint);
  for (const auto& arguments : late) {
    const std::string message = refusal(arguments);
    // The listed words vary from row to row, so only the ending is compared, which also fixes the
    // hint as the last thing printed.
    EXPECT_TRUE(message.ends_with(" (run 'korvex --help' for the options)\n" + hint)) << message;
  }
  // Not the positional form: four arguments, or a named option among them.
  for (const auto& arguments :
       {std::vector<std::string>{"g", "0.9", "q", "o", "--threads", "4"},
        std::vector<std::string>{"g", "0.9", "0.5", "q", "o", "--threads", "4", "--quiet"}}) {
    // "positional" occurs in the hint and serves as its mark. The first row is one argument short;
    // the second has five, but --quiet does not belong to the classic form.
    EXPECT_EQ(refusal(arguments).find("positional"), std::string::npos) << arguments.size();
  }
}

TEST(ParseOptions, HelpExplainsGammaAndMuWithAnExample) {
  // Named, not passed as a temporary, because argv points into these strings and is used in a
  // later statement.
  const std::vector<std::string> help_arguments = {"--help"};
  const std::vector<const char*> argv = words(help_arguments);
  const cli::Parsed help = cli::parse_options(argv);
  // --help alone is accepted although graph and gamma are absent: the text is returned and no run
  // is described.
  EXPECT_FALSE(help.options.has_value());
  for (const char* part :
       {"--gamma",           "--mu",      "--query-file",  "--all",          "--min-size",
        "--output",          "--threads", "--max-results", "--time-limit",   "--format",
        "--quiet",           "--stats",   "--version",     "--input-format", "--engine",
        "gamma x (|S| - 1)", "q / mu",    "Example:",      "1e-10",          "Exit status"}) {
    EXPECT_NE(help.text.find(part), std::string::npos) << part;
  }
  const std::vector<std::string> version_arguments = {"--version"};
  const std::vector<const char*> version_argv = words(version_arguments);
  // Compared with version_text() and not a literal, so a new version number needs no change here.
  EXPECT_EQ(cli::parse_options(version_argv).text, cli::version_text());
}

}  // namespace
