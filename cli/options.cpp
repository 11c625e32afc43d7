// Parsing of korvex's named options with CLI11. Every value is taken as text and checked here,
// so that each refusal names its option and says what it accepts.
#include "cli/options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

#include <CLI/CLI.hpp>

#include "common/edit_distance.hpp"
#include "common/failure.hpp"
#include "readers/input_source.hpp"

namespace cli {

namespace {

// The options as CLI11 fills them: text, checked afterwards.
struct RawOptions {
  std::string graph;
  std::string gamma;
  std::string mu;
  std::vector<std::string> queries;
  std::vector<std::string> query_files;
  bool all = false;
  std::string min_size;
  // A lone "-" stands for standard output. An empty --output value is turned into "-" as well, in
  // checked.
  std::string output = "-";
  std::string threads;
  std::string max_results;
  std::string time_limit;
  // The defaults of this and the other named choices are written as the words a user would type,
  // so an absent option passes through the same table lookup in checked as a given one. A default
  // that is missing from its table would make every run without that option fail.
  std::string format = "labels";
  std::string engine = "fast";
  std::string input_format = "auto";
  std::string header = "auto";
  std::string columns;
  bool quiet = false;
  bool stats = false;
  // The long names of the options given, so that an empty value ("--min-size ''") is refused
  // as a value, not taken for an absent option.
  std::vector<std::string> given;
  // The name is the long one without its dashes, as CLI11 stores it: has("min-size"), not
  // has("--min-size"). The list is filled by parse_options after CLI11 has parsed the words, so
  // before that the answer is false for every name.
  [[nodiscard]] bool has(std::string_view name) const {
    return std::find(given.begin(), given.end(), name) != given.end();
  }
  std::string report;
  std::string report_limit;
  std::string edges;
  bool report_given = false;  // --report or --edges was given, its value empty or not
  bool edges_given = false;
};

// Used both to construct the App and inside configure, so parsing and help show the same sentence.
constexpr const char* description =
    "korvex finds the maximal (mu, gamma)-quasi-cliques around query vertices of an undirected "
    "graph: dense groups of vertices that contain a query vertex.";

// Printed below the list of options as it stands. The names, ranges and defaults quoted here are
// plain text, tied to nothing in the code, so a change to a table or a limit in checked has to be
// repeated here and in the option descriptions of configure.
constexpr const char* footer = R"(What gamma and mu mean:
  A group S is written when every member is adjacent to at least gamma x (|S| - 1)
  of the other members, at least mu x |S| of its members are query vertices, it has
  at least --min-size members, and no larger such group contains it.
  gamma 1 asks for cliques; gamma 0.5 lets every member miss half of the others.
  The comparison allows 1e-10: a member needs gamma x (|S| - 1) - 1e-10 neighbours,
  so a gamma of 0.6666666666666667 behaves as 2/3.
  mu bounds the size of a group: a group with q query vertices has at most q / mu
  members. Around single query proteins, mu 0.04 allows groups of up to 25 members
  (the bundled example finds 81 groups of 5 to 24 proteins around six proteins),
  mu 0.2 of up to 5; with mu 1 every member must be a query vertex. With --all every
  vertex is a query vertex, mu does not bind and need not be given.

Example:
  korvex --gamma 0.9 --mu 0.04 --min-size 5 --query YDL140C --query YFR004W network.tsv
  writes, one group per line, the maximal groups of 5 to 25 proteins around YDL140C or
  YFR004W in which every protein interacts with at least 90% of the others.

Input (--input-format auto detects it from the content):
  numbered   the numbered graph file: "n m", then m lines "u v" of vertex numbers 0..n-1
  edges      an edge list: one edge per line, two vertex names (any text without blanks,
             or ids, kept as names) and an optional weight, which is read and ignored;
             columns separated by tabs or blanks; lines starting with # or % are comments;
             the first line is a header when --header yes, or under --header auto when its
             third column is no number, or its two names are column titles ("gene_a gene_b",
             "source target") found on no other line; any other first line is an edge.
             --columns A,B[,W] chooses the names' and the weight's columns of a wider table,
             by number from 1 or by title in the header line.
  sif        SIF: "node relation node [node ...]" or a lone "node" per line; detected when
             the lines cannot be an edge list and their middle column is a few words.
  A file may be gzip-compressed; GRAPH "-" reads standard input.

Output (--format):
  numbers    vertex numbers as the classic command line writes them (for an edge list,
             its vertices numbered from 0 in order of first appearance)
  labels     the vertices' names, separated by blanks (the default)
  tsv        a header line, then the group's number (from 1), size, density (edges /
             possible edges), its query members and all its members
  jsonl      {"group":K,"size":N,"density":D,"query":[...],"members":[...]} per line
  graphml    one GraphML document, written at the end: the groups' induced subgraphs,
             each vertex with its name, a query flag and its groups, each edge with its
             groups (Gephi, Cytoscape, networkx.read_graphml)
  cytoscape-json  the same graph as Cytoscape's JSON (networkx.cytoscape_graph)
  --report FILE writes beside the output one HTML page that draws the groups (offline,
  everything inside it), with at most --report-limit N groups (default 20000);
  --edges FILE writes "group u v" lines, one per edge inside each group.
  A query vertex of the group comes first. With the fast search (the default) it is the
  group's first query vertex in the search's seed order, the other members follow in
  increasing order, and each seed's groups come largest first; with --engine classic it is
  the group's first query vertex in query order, then the members in the order they joined.

Exit status:
  0 complete run, 1 failure (one message on standard error), 3 stopped by --max-results,
  4 stopped by --time-limit, 130 and 143 stopped by SIGINT and SIGTERM. A stopped run keeps
  every complete group in its output and says in its summary why it stopped.

Threads and processes:
  --threads N searches on N threads; the output is the same for every N. Under mpirun
  (mpirun -np R korvex ...) the R processes share the search, each on its own threads,
  and process 0 alone writes the output and the summary, the same output again; give
  the graph and the query files by their paths there, not "-".

The classic command line is still read, with the classic output and summary:
  korvex GRAPH GAMMA MU QUERY-FILE OUTPUT [MIN-SIZE]
  korvex [--engine fast] [--threads N] GRAPH GAMMA MU QUERY-FILE OUTPUT [MIN-SIZE]
  --threads N, given first, searches on N threads and writes the same bytes; --engine
  fast, given first, runs the fast search on the same arguments.
)";

// Binds each option to a field of raw by reference, so raw must stay alive and in place until the
// parse is over. The numeric options are bound to strings, which keeps CLI11 from converting them
// or reporting on them: ranges and spelling are left to checked. parse_options and help_text both
// call this, so the help lists the same options that are parsed.
void configure(CLI::App& app, RawOptions& raw) {
  app.description(description);
  app.footer(footer);
  app.set_help_flag("-h,--help", "Print this help and exit");
  // The newline that ends version_text is cut off for the flag. What parse_options returns on
  // --version is taken from version_text again, newline included.
  app.set_version_flag("--version", version_text().substr(0, version_text().size() - 1),
                       "Print the version and exit");
  app.add_option("GRAPH", raw.graph,
                 "The graph: a numbered graph file or an edge list; - for standard input")
      ->required()
      ->type_name("FILE");
  // Not marked as required for CLI11, although the description says so: check_densities refuses
  // its absence with a message that also explains what gamma means. The same goes for --mu, whose
  // need depends on --all.
  app.add_option("-g,--gamma", raw.gamma,
                 "Least share of the other members each member is adjacent to, 0.5 to 1 (required)")
      ->type_name("G");
  app.add_option(
         "-m,--mu", raw.mu,
         "Least share of query vertices in a group, above 0 and at most 1 (required unless --all)")
      ->type_name("M");
  app.add_option("-q,--query", raw.queries,
                 "A query vertex: its name, or its number in a numbered graph file; repeatable")
      ->type_name("V");
  app.add_option("--query-file", raw.query_files,
                 "A file of query vertices, one per line (# starts a comment); repeatable")
      ->type_name("FILE");
  app.add_flag("--all", raw.all, "Every vertex is a query vertex");
  app.add_option("--min-size", raw.min_size,
                 "Smallest group written, a positive whole number (default 1)")
      ->type_name("N");
  app.add_option("-o,--output", raw.output, "Where the groups go; - or absent: standard output")
      ->type_name("FILE");
  app.add_option("--format", raw.format,
                 "numbers, labels (default), tsv, jsonl, graphml or cytoscape-json")
      ->type_name("FORMAT");
  app.add_option("--input-format", raw.input_format, "auto (default), numbered, edges or sif")
      ->type_name("FORMAT");
  app.add_option("--columns", raw.columns,
                 "An edge list's columns of the two names and an optional weight, A,B or A,B,W: "
                 "numbers from 1 or titles of its header line")
      ->type_name("A,B[,W]");
  app.add_option("--header", raw.header,
                 "Whether an edge list's first line is a header: auto (default), yes or no")
      ->type_name("WHEN");
  app.add_option("--max-results", raw.max_results, "Stop once N groups are written")
      ->type_name("N");
  app.add_option("--time-limit", raw.time_limit, "Stop after S seconds of search")->type_name("S");
  app.add_option("--threads", raw.threads, "Search threads, a positive whole number")
      ->type_name("N");
  app.add_option("--engine", raw.engine, "The search: fast (default) or classic")
      ->type_name("NAME");
  app.add_flag("--quiet", raw.quiet, "No progress line and no summary");
  app.add_flag("--stats", raw.stats,
               "The classic run summary (counters and cycles) in place of the human one");
  // The report and the edge lines.
  app.add_option("--report", raw.report, "Also write an HTML page that draws the groups")
      ->type_name("FILE");
  app.add_option("--report-limit", raw.report_limit,
                 "The most groups the report holds, a positive whole number (default 20000)")
      ->type_name("N");
  app.add_option("--edges", raw.edges, "Also write a line group, u, v per edge inside a group")
      ->type_name("FILE");
  // This loop must run before the next one, since it would otherwise set the two repeatable
  // options back to Throw. The policy also serves as a mark: check_option_words lets an option be
  // repeated when its policy is TakeAll and refuses a second use of any other.
  for (CLI::Option* option : app.get_options()) {
    option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
  // Each --query and --query-file takes exactly one value, so that the graph file after them is
  // never read as one more query.
  for (const char* name : {"--query", "--query-file"}) {
    app.get_option(name)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
  }
}

// The value of text if it is wholly a finite decimal number (an optional sign, digits, a point,
// an exponent), else none.
std::optional<double> real_value(std::string_view text) {
  // std::from_chars reads no leading plus, so one is removed: "+0.9" is read as "0.9". In "+-5"
  // the plus stays, which makes the conversion fail; without that test the text would pass as -5.
  // A lone "+" stays too and is refused.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
    text.remove_prefix(1);
  }
  double value = 0;
  // Three kinds of text get past a plain conversion and are caught below: "0.9x" stops early, so
  // end is not the end of the text; "inf" and "nan" convert without an error, hence the test for a
  // finite value; "1e999" is reported as out of range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The value of text if it is wholly a decimal whole number of type T that is at least 1.
template <class T>
std::optional<T> positive_value(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
    text.remove_prefix(1);
  }
  T value = 0;
  // The range of T is the upper limit: for a 32-bit T, "3000000000" comes back as an out-of-range
  // error and is refused instead of wrapping. "2.5" stops at the point and fails the test of end,
  // while "0" and "-3" convert and fail the test against 1.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1) {
    return std::nullopt;
  }
  return value;
}

// The option of app that word (--name, --name=value, -x or -xVALUE) names, or null.
const CLI::Option* option_named(const CLI::App& app, std::string_view word) {
  for (const CLI::Option* option : app.get_options()) {
    if (word.starts_with("--")) {
      // For "--mu=0.2" the equals sign is at 4, so two characters are taken, "mu". Without an
      // equals sign, find gives npos, and npos - 2 is still far longer than the word, so substr
      // takes the rest of it.
      const std::string_view name = word.substr(2, word.find('=') - 2);
      for (const std::string& long_name : option->get_lnames()) {
        if (name == long_name) {
          return option;
        }
      }
    } else {
      for (const std::string& short_name : option->get_snames()) {
        // Just the letter after the dash is compared, so "-m0.2" finds the same option as "-m".
        if (word.substr(1, 1) == short_name) {
          return option;
        }
      }
    }
  }
  // The positional GRAPH has neither long nor short names, so no word can lead to it here.
  return nullptr;
}

// "unknown option --gama; did you mean --gamma?": the long name closest to word, when one is
// close enough to be what was meant.
[[noreturn]] void refuse_unknown_option(const CLI::App& app, std::string_view word) {
  // The dashes stay in the name, and the candidates below are given theirs, so both sides are
  // compared in the same form. A value after an equals sign is left out, as it would only add to
  // the distance.
  const std::string_view name = word.substr(0, word.find('='));
  std::string best;
  // Starts one above the largest distance accepted, because the loop asks for a strictly smaller
  // one. "--gama" has 6 characters, 6 / 3 is 2, so the start is 3 and distances up to 2 count; a
  // name of 12 characters allows up to 4. On a tie the option that comes first in CLI11's list is
  // kept.
  std::size_t best_distance = std::max<std::size_t>(2, name.size() / 3) + 1;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& long_name : option->get_lnames()) {
      const std::size_t distance = common::edit_distance(name, "--" + long_name);
      if (distance < best_distance) {
        best_distance = distance;
        best = "--" + long_name;
      }
    }
  }
  const std::string shown = readers::shown(std::string(name));
  if (best.empty()) {
    common::fail(1, "unknown option %s (run 'korvex --help' for the options)\n", shown.c_str());
  }
  common::fail(1, "unknown option %s; did you mean %s?\n", shown.c_str(), best.c_str());
}

// Refuses, before CLI11 reads them, an option word that names no option and an option of one
// value given more than once ("--min-size given twice"). The value after an option that takes
// one is skipped, so that "-q -x" queries the vertex "-x".
void check_option_words(const CLI::App& app, std::span<const std::string> words) {
  // Holds the options themselves, not the words, so "-m 0.2 --mu 0.3" is seen as the same option
  // given twice.
  std::vector<const CLI::Option*> seen;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // What follows a bare "--" is positional, whatever it looks like, so neither check applies to
    // it.
    if (word == "--") {
      return;
    }
    const bool is_long = word.starts_with("--");
    // The letter test lets "-", which stands for standard input, and words such as "-3" pass on to
    // CLI11 instead of being refused as unknown options.
    const bool is_short =
        !is_long && word.size() >= 2 && word[0] == '-' &&
        ((word[1] >= 'a' && word[1] <= 'z') || (word[1] >= 'A' && word[1] <= 'Z'));
    if (!is_long && !is_short) {
      continue;
    }
    const CLI::Option* option = option_named(app, word);
    if (option == nullptr) {
      refuse_unknown_option(app, word);
    }
    // Flags such as --all expect no value, so their minimum is 0 and the word after them is
    // examined in its own right.
    const bool takes_value = option->get_expected_min() > 0;
    // A short option can carry its value in the same word: "-m0.2" is longer than two characters,
    // so the next word is not its value and must not be skipped.
    const bool value_attached = is_long ? word.find('=') != std::string::npos : word.size() > 2;
    if (takes_value && !value_attached) {
      // If the value is missing at the end of the line, this steps past the last word and the loop
      // ends; the missing value is then left for CLI11 to report.
      ++i;
    }
    if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll) {
      continue;
    }
    if (std::find(seen.begin(), seen.end(), option) == seen.end()) {
      seen.push_back(option);
      continue;
    }
    // The long name is preferred, so a repeated "-m" is reported as "--mu given twice". The dashes
    // are put back because CLI11 stores names without them.
    const std::string name = option->get_lnames().empty() ? "-" + option->get_snames().front()
                                                          : "--" + option->get_lnames().front();
    common::fail(1, "%s given twice\n", name.c_str());
  }
}

// Gives messages of one form, such as: --mu must be a number above 0 and at most 1, not "2". It
// never returns, which lets functions with a result end in a call to it and lets callers use an
// optional's value after the check.
[[noreturn]] void refuse(const char* option, const std::string& text, const char* wanted) {
  common::fail(1, "%s must be %s, not \"%s\"\n", option, wanted, readers::shown(text).c_str());
}

// The caller picks T and with it the largest value taken: 32 bits for --min-size and --threads, 64
// bits for --max-results and --report-limit. A number too large for T gets the same message as a
// word that is no number.
template <class T>
T positive_option(const char* option, const std::string& text) {
  if (const std::optional<T> value = positive_value<T>(text)) {
    return *value;
  }
  refuse(option, text, "a positive whole number");
}

// Picks the entry of choices named text; refuses any other.
template <class T, std::size_t N>
T choice(const char* option, const std::string& text, const std::pair<const char*, T> (&choices)[N],
         const char* wanted) {
  // The comparison is exact, so "TSV" is refused where "tsv" is taken. No table has an empty name,
  // so an empty value is refused as well.
  for (const auto& [name, value] : choices) {
    if (text == name) {
      return value;
    }
  }
  refuse(option, text, wanted);
}

// Checks gamma before mu and stops at the first fault, so a command line that is wrong in both is
// told about gamma.
void check_densities(const RawOptions& raw, Options& options) {
  // Asks whether the option was given, not whether its text is empty: --gamma '' goes on to the
  // range check and is refused there with its value shown, instead of being called missing.
  if (!raw.has("gamma")) {
    common::fail(1,
                 "--gamma is required: the least share of the other members that each member "
                 "is adjacent to, from 0.5 to 1\n");
  }
  const std::optional<double> gamma = real_value(raw.gamma);
  // Both ends are allowed. The test for a missing value has to come first, since the other two
  // read the number.
  if (!gamma || *gamma < 0.5 || *gamma > 1) {
    refuse("--gamma", raw.gamma, "a number from 0.5 to 1");
  }
  options.gamma = *gamma;
  // A given mu is checked and kept even with --all. With --all and no --mu, options.mu stays
  // unset, which report_facts shows as "not given".
  if (raw.has("mu")) {
    const std::optional<double> mu = real_value(raw.mu);
    // Zero is refused and 1 is allowed: the size bound of q / mu members that the help describes
    // needs a mu above 0.
    if (!mu || *mu <= 0 || *mu > 1) {
      refuse("--mu", raw.mu, "a number above 0 and at most 1");
    }
    options.mu = *mu;
  } else if (!raw.all) {
    common::fail(1,
                 "--mu is required unless --all: the least share of query vertices in a "
                 "group, above 0 and at most 1\n");
  }
}

// Exactly one source of query vertices must be chosen, --all or a list. This looks at the options
// alone, before any file is read, so a query file that turns out to hold no names still passes
// here.
void check_queries(const RawOptions& raw) {
  const bool listed = !raw.queries.empty() || !raw.query_files.empty();
  if (raw.all && listed) {
    common::fail(1,
                 "--all makes every vertex a query vertex: give it without --query and "
                 "--query-file\n");
  }
  if (!raw.all && !listed) {
    common::fail(1, "No query vertices: give --query, --query-file or --all\n");
  }
  // Standard input is read once: a second reader of it would find it at its end, and read an
  // empty query file.
  const auto from_standard_input =
      std::count(raw.query_files.begin(), raw.query_files.end(), "-") + (raw.graph == "-" ? 1 : 0);
  if (from_standard_input > 1) {
    common::fail(1,
                 "Standard input can be read once: give \"-\" as the graph or as one query "
                 "file, not both or twice\n");
  }
}

// --report, --report-limit and --edges: files other than the output and each other.
void check_report_options(const RawOptions& raw, Options& options) {
  // Just the texts are judged here. Whether two different paths lead to the same file is settled
  // by check_side_files in the run, once the inputs have been read.
  options.report = raw.report;
  options.edges = raw.edges;
  // The first entry is spelled as a std::tuple so that the list has a type; the second is
  // converted to it. The texts are copied, which leaves raw untouched.
  for (const auto& [option, path, given] : {std::tuple{"--report", raw.report, raw.report_given},
                                            {"--edges", raw.edges, raw.edges_given}}) {
    // The path is empty both when the option is absent and when its value is empty, so the
    // separate flag is needed to tell the two apart.
    if (given && path.empty()) {
      refuse(option, path, "a file name");
    }
    if (path == "-") {
      common::fail(1, "%s needs a file name: standard output is the groups' (--output)\n", option);
    }
  }
  if (!raw.report_limit.empty()) {
    // open_side_files reads the limit when there is a report, so a limit alone would have no
    // effect; it is refused instead of being silently ignored.
    if (raw.report.empty()) {
      common::fail(1, "--report-limit bounds the report: give it with --report FILE\n");
    }
    options.report_limit = positive_option<std::int64_t>("--report-limit", raw.report_limit);
  }
}

// Turns the texts into typed options. The first refusal ends the call, so the order of the checks
// decides which message appears when several options are wrong: gamma and mu, the queries, then
// the rest. A field whose option was not given keeps the default that Options gives it.
Options checked(const RawOptions& raw) {
  Options options;
  options.graph = raw.graph;
  check_densities(raw, options);
  check_queries(raw);
  options.queries = raw.queries;
  options.query_files = raw.query_files;
  options.all = raw.all;
  // Asking has, here and for the next three options, sends an empty value to the number check,
  // where it is refused by name, while an absent option leaves the default alone.
  if (raw.has("min-size")) {
    options.min_size = positive_option<std::int32_t>("--min-size", raw.min_size);
  }
  options.output = raw.output.empty() ? "-" : raw.output;
  if (raw.has("threads")) {
    options.threads = positive_option<std::int32_t>("--threads", raw.threads);
  }
  if (raw.has("max-results")) {
    options.max_results = positive_option<std::int64_t>("--max-results", raw.max_results);
  }
  if (raw.has("time-limit")) {
    // Fractions are accepted, so "0.5" is half a second. Zero must be refused here because
    // run_named sets a deadline just for limits above 0 and would otherwise run without one.
    const std::optional<double> seconds = real_value(raw.time_limit);
    if (!seconds || *seconds <= 0) {
      refuse("--time-limit", raw.time_limit, "a positive number of seconds");
    }
    options.time_limit = *seconds;
  }
  // A new format needs an entry here, its name in the message below, and its name in the texts of
  // configure and the footer. The same holds for the tables that follow.
  static constexpr std::pair<const char*, OutputFormat> formats[] = {
      {"numbers", OutputFormat::numbers}, {"labels", OutputFormat::labels},
      {"tsv", OutputFormat::tsv},         {"jsonl", OutputFormat::jsonl},
      {"graphml", OutputFormat::graphml}, {"cytoscape-json", OutputFormat::cytoscape_json}};
  options.format = choice("--format", raw.format, formats,
                          "numbers, labels, tsv, jsonl, graphml or cytoscape-json");
  static constexpr std::pair<const char*, Engine> engines[] = {{"classic", Engine::classic},
                                                               {"fast", Engine::fast}};
  options.engine = choice("--engine", raw.engine, engines, "classic or fast");
  static constexpr std::pair<const char*, readers::InputFormat> inputs[] = {
      {"auto", readers::InputFormat::automatic},
      {"numbered", readers::InputFormat::numbered},
      {"edges", readers::InputFormat::edge_list},
      {"sif", readers::InputFormat::sif}};
  options.read.format =
      choice("--input-format", raw.input_format, inputs, "auto, numbered, edges or sif");
  if (!raw.columns.empty()) {
    options.read.columns = readers::parse_columns(raw.columns);
  }
  static constexpr std::pair<const char*, readers::HeaderRule> headers[] = {
      {"auto", readers::HeaderRule::automatic},
      {"yes", readers::HeaderRule::present},
      {"no", readers::HeaderRule::absent}};
  options.read.header = choice("--header", raw.header, headers, "auto, yes or no");
  options.quiet = raw.quiet;
  options.stats = raw.stats;
  check_report_options(raw, options);
  return options;
}

// The program's name without its directory, as the help text shows it.
std::string program_name(std::span<const char* const> argv) {
  // An empty argv or a null first entry gives "korvex". Otherwise what follows the last slash is
  // kept: "/usr/bin/korvex" becomes "korvex".
  const std::string_view path = !argv.empty() && argv[0] != nullptr ? argv[0] : "korvex";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The number of words at argv[i] that are one of the positional forms' own options: 1 for
// --threads=N, 2 for --threads N and --engine fast, 0 for any other word.
std::size_t positional_option_at(std::span<const char* const> argv, std::size_t i) {
  // An index past the end, or a null entry, reads as an empty word and gives 0. Callers rely on
  // this to stop, since the steps of 2 may carry them beyond the last word.
  const std::string_view word = i < argv.size() && argv[i] != nullptr ? argv[i] : "";
  const std::string_view next = i + 1 < argv.size() && argv[i + 1] != nullptr ? argv[i + 1] : "";
  if (word.starts_with("--threads=")) {
    return 1;
  }
  // The conditional covers the whole condition before it. "--threads" counts as 2 even with no
  // word after it, whereas "--engine classic" counts as 0 and so is treated as an option of the
  // named form.
  return word == "--threads" || (word == "--engine" && next == "fast") ? 2 : 0;
}

// Whether word is an option of the named form: --name, or - and a letter (-3 is a number).
bool is_option(std::string_view word) {
  // A bare "--" counts as an option too, while a single "-" does not, so standard input can be
  // named in the positional form.
  return word.starts_with("--") ||
         (word.size() >= 2 && word[0] == '-' &&
          ((word[1] >= 'a' && word[1] <= 'z') || (word[1] >= 'A' && word[1] <= 'Z')));
}

// Whether argv is the positional command line with --threads N or --engine fast given after its
// first argument, where only the named form takes options: what is left without them is five or
// six arguments, none of them an option.
bool misplaced_positional_option(std::span<const char* const> argv) {
  // Counts the words that are neither options nor their values. For "korvex g.txt 0.9 0.04 q.txt
  // out.txt --threads 4" it has reached 5 when --threads is met, so the option is misplaced and
  // the result is true. With --threads 4 in front, the count is still 0 at that point and the
  // result is false.
  std::size_t left = 0;
  bool misplaced = false;
  for (std::size_t i = 1; i < argv.size();) {
    if (const std::size_t words = positional_option_at(argv, i); words > 0) {
      misplaced = misplaced || left > 0;
      i += words;
      continue;
    }
    // Any other option shows that the named form was meant, so the hint about the positional order
    // would mislead.
    if (is_option(argv[i] != nullptr ? argv[i] : "")) {
      return false;
    }
    ++left;
    ++i;
  }
  return misplaced && (left == 5 || left == 6);
}

}  // namespace

// Tells the two command lines apart by the look of their words, without parsing values. "korvex
// --threads 4 g.txt 0.9 0.04 q.txt out.txt" is positional; with --threads 4 moved to the end it is
// taken as the named form, where parse_options fails and adds a hint about the order.
bool is_named_form(std::span<const char* const> argv) {
  // A bare korvex, or korvex and one file, is far from the positional form's five or six
  // arguments: the named form's usage and messages help there.
  if (argv.size() <= 1 || (argv.size() == 2 && argv[1] != nullptr && !is_option(argv[1]))) {
    return true;
  }
  // The positional forms may start with --threads N (or --threads=N) and --engine fast.
  std::size_t first = 1;
  // Ends at the first word that is not one of the two leading options, or past the last word,
  // where positional_option_at gives 0.
  while (const std::size_t words = positional_option_at(argv, first)) {
    first += words;
  }
  for (std::size_t i = first; i < argv.size(); ++i) {
    if (is_option(argv[i] != nullptr ? argv[i] : "")) {
      return true;
    }
  }
  return false;
}

// Splits and checks the words, lets CLI11 sort them into raw, notes which options were given, and
// passes raw to checked. The result holds either the options and an empty text, or no options and
// the help or version text to print. Every refusal leaves through common::fail.
Parsed parse_options(std::span<const char* const> argv) {
  const std::string program = program_name(argv);
  CLI::App app(description, program);
  RawOptions raw;
  configure(app, raw);
  if (argv.size() <= 1) {
    common::fail(1,
                 "Usage: %s [OPTIONS] GRAPH\n"
                 "  for example: %s --gamma 0.9 --mu 0.01 --min-size 5 --query NAME network.tsv\n"
                 "Run '%s --help' for every option.\n",
                 program.c_str(), program.c_str(), program.c_str());
  }
  // --name=value is split in two, as CLI11 splits it, but also when the value is empty, which
  // CLI11 would take for a missing value and fill from the next word.
  std::vector<std::string> words;
  bool after_end = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string word = argv[i] != nullptr ? argv[i] : "";
    // The first equals sign divides the word, so "--output=a=b" gives "--output" and "a=b".
    const std::size_t equals = word.find('=');
    after_end = after_end || word == "--";
    // "--min-size=" becomes "--min-size" and an empty word, which checked can then refuse by name.
    // After a bare "--" words stay whole, so a file called "--a=b" can still be given.
    if (!after_end && word.starts_with("--") && equals != std::string::npos) {
      words.push_back(word.substr(0, equals));
      words.push_back(word.substr(equals + 1));
    } else {
      words.push_back(word);
    }
  }
  // When help is asked for, the word check is skipped, so that a misspelt option on the same line
  // is not refused before CLI11 sees the request.
  if (std::find(words.begin(), words.end(), "--help") == words.end() &&
      std::find(words.begin(), words.end(), "-h") == words.end()) {
    check_option_words(app, words);
  }
  std::reverse(words.begin(), words.end());
  try {
    app.parse(words);  // CLI11 takes the words in reverse order
    raw.report_given = app.count("--report") > 0;
    raw.edges_given = app.count("--edges") > 0;
  } catch (const CLI::CallForHelp&) {
    // The help and version exceptions derive from CLI::ParseError, so their handlers must stand
    // before its handler; otherwise a request for help would end as a failure with status 1.
    return {std::nullopt, help_text(program)};
  } catch (const CLI::CallForVersion&) {
    return {std::nullopt, version_text()};
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
      // CLI11 lists the extra arguments last one first; they are named here in the order given.
      const std::vector<std::string> extras = app.remaining();
      what = extras.size() > 1 ? "The following arguments were not expected:"
                               : "The following argument was not expected:";
      for (const std::string& extra : extras) {
        what += " " + extra;
      }
    }
    // Five positional arguments followed by --threads N are read as the named form, where GRAPH
    // takes the first and the other four are unexpected. That message alone would not tell the
    // user that moving the option to the front is enough, so this text is added in that case and
    // is empty in others.
    const std::string positional =
        misplaced_positional_option(argv)
            ? "In the positional command line --threads N and --engine fast come first: " +
                  program +
                  " [--engine fast] [--threads N] <input graph file> <gamma> <mu> <query vertex "
                  "file> <output file> [<min clique size>]\n"
            : "";
    common::fail(1, "%s (run '%s --help' for the options)\n%s", readers::escaped(what).c_str(),
                 program.c_str(), positional.c_str());
  }
  // Must run after the parse and before checked, which asks raw.has. An option given with an empty
  // value still has a count above 0 and is listed. GRAPH has no long name and is left out.
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() > 0 && !option->get_lnames().empty()) {
      raw.given.push_back(option->get_lnames().front());
    }
  }
  return {checked(raw), ""};
}

// Builds a fresh App, so the help can be had without parsing anything. The local raw merely gives
// configure something to bind to, and its values are dropped.
std::string help_text(const std::string& program) {
  CLI::App app(description, program);
  RawOptions raw;
  configure(app, raw);
  return app.help();
}

// Ends in a newline, so that it can be printed as it is; configure cuts that newline off for the
// flag.
std::string version_text() { return std::string("korvex ") + KORVEX_VERSION + "\n"; }

// Takes the program's name without its directory, which hint_after_usage strips before the call.
// The closing newline is part of the text because fputs adds none.
std::string classic_hint(const std::string& program) {
  return "Run '" + program + " --help' for the named options (korvex [options] GRAPH).\n";
}

}  // namespace cli
