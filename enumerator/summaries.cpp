// The end-of-run summaries of korvex: the quasi-clique count, the calls of the three main
// search operations, the cycles of the three phases and the firings of the pruning rules.
#include <cinttypes>

#include "common/stop_signals.hpp"
#include "enumerator/run_setup.hpp"

namespace korvex {

// The count comes from the commit side of the run and the call totals from its search side; both
// are only read. The width 8 is a minimum, so a ten-digit total such as 5000000000 prints whole
// and just pushes the text after it to the right.
void print_count_and_functions(const Run& run, std::FILE* stream) {
  const Counters& k = run.search.counters;
  std::fprintf(stream, "%" PRId64 " mu, gamma-quasi-cliques discovered!\n\n", run.commit.num_qcs);
  std::fprintf(stream,
               "Function summary\n-----------------\nEnumerate(): %8" PRId64
               " calls\nAdd():       %8" PRId64 " calls\nRemove():    %8" PRId64 " calls\n\n",
               k.enumcount, k.addcount, k.remcount);
}

void print_timing_and_heuristics(const Run& run, std::FILE* stream) {
  const Clock& clock = run.commit.clock;
  const Counters& k = run.search.counters;
  std::fprintf(stream, "Timing summary (1000 cycles)\n----------------------------\n");
  // Each of the three divisions drops at most 999 cycles, so for nonnegative totals the printed
  // total exceeds the sum of these lines by at most 2.
  std::fprintf(stream, "Initialization         %8" PRId64 "\n", clock.inittime / 1000);
  std::fprintf(stream, "Preparing S            %8" PRId64 "\n", clock.preptime / 1000);
  std::fprintf(stream, "Algorithm              %8" PRId64 "\n", clock.enumtime / 1000);
  // The raw totals are added before the one division, as the lines above are rounded each.
  std::fprintf(stream, "\nTotal                  %8" PRId64 "\n",
               (clock.inittime + clock.preptime + clock.enumtime) / 1000);
  std::fprintf(stream,
               "\nHeuristic summary (Candidates removed / # of times backtracking)\n"
               "----------------------------\n");
  // Rows overlap: seeding counts a candidate once for each bound it fails, so one failing dv and
  // gv adds 1 to both rows.
  std::fprintf(stream, "dv       %7" PRId64 "\t%7" PRId64 "\n", k.dvcand, k.dvbound);
  std::fprintf(stream, "crit dv  %7" PRId64 "\n", k.cdvcand);
  std::fprintf(stream, "e        %7" PRId64 "\t%7" PRId64 "\n", k.ecount, k.ebound);
  std::fprintf(stream, "crit e   %7" PRId64 "\n", k.cecand);
  std::fprintf(stream, "gv       %7" PRId64 "\t%7" PRId64 "\n", k.gvcand, k.gvbound);
  std::fprintf(stream, "crit gv  %7" PRId64 "\n", k.cgvcand);
  std::fprintf(stream, "mv       %7" PRId64 "\t%7" PRId64 "\n", k.mvcand, k.mvbound);
  std::fprintf(stream, "crit mv  %7" PRId64 "\n", k.cmvcand);
  std::fprintf(stream, "degree 2 %7" PRId64 "\n", k.d2cand);
  // These candidates leave during seeding before the bounds are tested, so seeding adds them to no
  // row above.
  std::fprintf(stream, "low deg  %7" PRId64 "\n", k.lowdegcand);
}

// Write errors are ignored, so the returned status depends on the signal alone.
int report_interruption(int signal_number, std::FILE* stream) noexcept {
  std::fprintf(stream,
               "Run interrupted by %s: the output file ends after the last complete "
               "quasi-clique\n",
               common::signal_name(signal_number));
  // Flushed here so that the message is not left in the buffer if the process ends without closing
  // its streams.
  std::fflush(stream);
  return common::signal_status(signal_number);
}

}  // namespace korvex
