// The human run summary.
#include "cli/summary.hpp"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>

#include <sys/resource.h>

#include "common/stop_signals.hpp"
#include "readers/input_source.hpp"

namespace cli {

namespace {

// The input's path and header line are shown with their control bytes but the tab as \xNN, so
// that neither can send a terminal sequence to the screen.
void print_input(const RunFacts& facts, std::FILE* stream) {
  // facts.input and facts.options start out null in RunFacts and are followed without a test, so
  // both must be set before a summary is printed.
  const readers::InputReport& in = *facts.input;
  std::fprintf(stream, "Input:    %s, %s%s, %d vertices, %" PRId64 " edges\n",
               readers::escaped_keeping_tabs(facts.source).c_str(),
               in.compressed ? "compressed " : "", readers::format_name(in.format), facts.vertices,
               facts.edges);
  // An empty string leaves its line out. The ten spaces match the width of the "Input:    " label,
  // so the text stands under the path.
  if (!in.detection.empty()) {
    std::fprintf(stream, "          %s\n", in.detection.c_str());
  }
  if (!in.header.empty()) {
    std::fprintf(stream, "          its first line was read as a header: %s\n",
                 readers::escaped_keeping_tabs(in.header).c_str());
  }
  if (!in.header_doubt.empty()) {
    std::fprintf(stream,
                 "          its first line was read as an edge, though its names are on no "
                 "other line: %s\n"
                 "          (if it is a header, give --header yes)\n",
                 readers::escaped_keeping_tabs(in.header_doubt).c_str());
  }
  // Either count above zero brings the line, with both numbers on it: 3 repeated edges and no
  // self-loop give "3 repeated edges (also reversed) and 0 self-loops left out".
  if (in.repeated_edges > 0 || in.self_loops > 0) {
    std::fprintf(stream,
                 "          %" PRId64 " repeated edges (also reversed) and %" PRId64
                 " self-loops left out\n",
                 in.repeated_edges, in.self_loops);
  }
}

void print_parameters(const RunFacts& facts, std::FILE* stream) {
  const Options& o = *facts.options;
  if (!o.mu) {
    std::fprintf(stream,
                 "Search:   gamma %g, min size %d, every one of the %" PRId64
                 " vertices a query vertex\n",
                 o.gamma, o.min_size, facts.queries);
    // Leaving here keeps *o.mu below from being read when it is unset; the size cap and the query
    // file notes are skipped with it.
    return;
  }
  const double mu = *o.mu;
  std::fprintf(stream, "Search:   gamma %g, mu %g, min size %d, %" PRId64 " query vertices%s\n",
               o.gamma, mu, o.min_size, facts.queries, o.all ? " (all)" : "");
  // A group needs at least a share mu of query vertices, so q of them allow q / mu members: 4 for
  // a single one at mu 0.25. The quotient is printed unrounded, 3.33333 at mu 0.3, where such a
  // group can hold 3. At mu 1 the cap is q itself, and with --all every vertex is a query vertex,
  // so the note would tell nothing.
  if (!o.all && mu < 1) {
    std::fprintf(stream,
                 "          mu %g: a group with q query vertices has at most q / %g members "
                 "(%g with one)\n",
                 mu, mu, 1 / mu);
  }
  // A file of numbers can read either way: say when its first entry was taken for a count.
  for (const readers::QueryFileReport& file : facts.query_files) {
    // A count of 0 still marks a count-first file; a negative one means that the first entry was
    // not taken for a count.
    if (file.count >= 0) {
      std::fprintf(stream,
                   "          query file \"%s\" was read in the count-first form: its first "
                   "entry, %" PRId64 ", is the count of the entries after it, not a query vertex\n",
                   readers::escaped_keeping_tabs(file.source).c_str(), file.count);
    }
  }
}

void print_ending(const RunFacts& facts, std::FILE* stream) {
  const Options& o = *facts.options;
  // This text ends the line, so the messages below stop at their last %s without a newline of
  // their own.
  constexpr const char* kept = "; the output holds every group found until then\n";
  switch (facts.ending) {
    // These two endings add no line. Without a default label, a compiler that checks switches over
    // enums can point here when a StopReason is added.
    case common::StopReason::none:
    case common::StopReason::failed:
      return;
    case common::StopReason::max_results:
      std::fprintf(stream, "Stopped:  --max-results %" PRId64 " reached%s", o.max_results, kept);
      return;
    case common::StopReason::time_limit:
      std::fprintf(stream, "Stopped:  --time-limit %g s reached%s", o.time_limit, kept);
      return;
    case common::StopReason::interrupted:
      std::fprintf(stream, "Stopped:  interrupted by %s%s",
                   common::signal_name(facts.signal_number), kept);
      return;
  }
}

// One line per pruning rule: what it tests, and how often it removed candidates or ended a
// branch.
void print_pruning(const korvex::Counters& k, std::FILE* stream) {
  std::fprintf(stream,
               "Search steps: %" PRId64 " branches, %" PRId64 " vertices added, %" PRId64
               " removal passes\n",
               k.enumcount, k.addcount, k.remcount);
  std::fprintf(stream, "Pruning rules:\n");
  // A rule that never removes candidates, or never ends a branch, shows only the other count.
  constexpr std::int64_t none = -1;
  // Labels are padded to 58 characters so that the counts line up; a longer label would push its
  // counts to the right. A count of 0 is still printed, as -1 alone hides a column.
  const auto rule = [stream](const char* words, std::int64_t removed, std::int64_t ended) {
    std::fprintf(stream, "  %-58s", words);
    if (removed != none) {
      std::fprintf(stream, " %10" PRId64 " candidates removed", removed);
    }
    if (ended != none) {
      // The comma is for a row with both counts, as in "12 candidates removed, 3 branches ended".
      // Without the first count, the second takes its column.
      std::fprintf(stream, "%s %10" PRId64 " branches ended", removed != none ? "," : "", ended);
    }
    std::fprintf(stream, "\n");
  };
  // Candidates removed come first, branches ended second. Both have the same type, so swapped
  // arguments would compile and print false rows.
  rule("too few neighbours possible (degree bound):", k.dvcand, k.dvbound);
  rule("too few query vertices possible (query bound):", none, k.ebound);
  rule("degree and query share, weighted by mu:", k.gvcand, k.gvbound);
  rule("query share and degree, weighted by gamma:", k.mvcand, k.mvbound);
  rule("a member one step from its degree bound:", k.cdvcand, none);
  rule("the group one step from its query bound:", k.cecand, none);
  rule("a member one step from its bound weighted by mu:", k.cgvcand, none);
  rule("a member one step from its bound weighted by gamma:", k.cmvcand, none);
  rule("more than two hops from the vertex just added:", k.d2cand, none);
  rule("too few neighbours for any group, at seeding:", k.lowdegcand, none);
}

// Where the report and the edge lines went.
void print_side_files(const RunFacts& facts, const ResultWriter& writer, std::FILE* stream) {
  const Options& o = *facts.options;
  if (writer.report_groups != nullptr) {
    const report::BackgroundGroupGraph& shown = *writer.report_groups;
    std::fprintf(stream, "Report:   %s, %" PRId64 " groups", readers::escaped(o.report).c_str(),
                 shown.kept());
    // With 100 groups kept of 250 under a limit of 100, this adds "(the first of 250,
    // --report-limit 100)". The newline is printed separately so that this part can join the line.
    if (shown.kept() < shown.total()) {
      std::fprintf(stream, " (the first of %" PRId64 ", --report-limit %" PRId64 ")", shown.total(),
                   o.report_limit);
    }
    std::fprintf(stream, "\n");
  }
  if (writer.edges != nullptr) {
    std::fprintf(stream, "Edges:    %s, a line per edge inside a group\n",
                 readers::escaped(o.edges).c_str());
  }
}

}  // namespace

std::int64_t peak_memory_bytes() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) {
    return 0;
  }
  // Linux gives ru_maxrss in units of 1024 bytes. The cast comes first so that the product is
  // formed in 64 bits: 2000 units make 2048000 bytes, shown in the summary as 2.0 MB.
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

void print_human_summary(const RunFacts& facts, const ResultWriter& writer, std::FILE* stream) {
  // One of three openings starts the line, and the time and memory below finish it. The empty run
  // is tested first because smallest and largest describe no group then.
  if (writer.written == 0) {
    std::fprintf(stream, "korvex:   no group written to %s", facts.output.c_str());
  } else if (writer.smallest == writer.largest) {
    std::fprintf(stream, "korvex:   %" PRId64 " groups of %d written to %s", writer.written,
                 writer.smallest, facts.output.c_str());
  } else {
    std::fprintf(stream, "korvex:   %" PRId64 " groups of %d to %d written to %s", writer.written,
                 writer.smallest, writer.largest, facts.output.c_str());
  }
  std::fprintf(stream, " in %.2f s, peak memory %.1f MB\n", facts.seconds,
               static_cast<double>(peak_memory_bytes()) / 1e6);
  print_ending(facts, stream);
  if (const std::optional<std::string> note =
          mu_cap_note(writer.mu_cap, writer.written, writer.mu)) {
    std::fprintf(stream, "Size cap: %s\n", note->c_str());
  }
  print_side_files(facts, writer, stream);
  print_input(facts, stream);
  print_parameters(facts, stream);
  // The two counter sets are tested apart: a null pointer leaves its block out, and with both null
  // the summary ends after the parameters.
  if (facts.classic != nullptr) {
    print_pruning(*facts.classic, stream);
  }
  if (facts.fast != nullptr) {
    const fast::Counters& c = *facts.fast;
    std::fprintf(stream,
                 "Fast search: %" PRId64 " query vertices searched, %" PRId64
                 " vertices in their two-hop subproblems, %" PRId64 " search nodes\n",
                 c.seeds, c.candidates, c.nodes);
  }
}

}  // namespace cli
