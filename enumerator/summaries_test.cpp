// Tests of the end-of-run summaries: the exact text for fixed counter and timer values.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "enumerator/run_setup.hpp"

namespace {

// What print writes for run, captured from a memory stream.
template <class Print>
std::string printed(const korvex::Run& run, Print print) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  print(run, stream);
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

TEST(Summaries, CountAndFunctionSummary) {
  korvex::Run run;
  run.commit.num_qcs = 12;
  run.search.counters.enumcount = 345;
  run.search.counters.addcount = 6789;
  run.search.counters.remcount = 12345678;
  EXPECT_EQ(printed(run, korvex::print_count_and_functions),
            "12 mu, gamma-quasi-cliques discovered!\n"
            "\n"
            "Function summary\n"
            "-----------------\n"
            "Enumerate():      345 calls\n"
            "Add():           6789 calls\n"
            "Remove():    12345678 calls\n"
            "\n");
}

// Each timer line is rounded toward zero on its own; Total divides the raw sum once, so here
// it is 2 more than the sum of the three lines above it.
TEST(Summaries, TimingAndHeuristicSummary) {
  korvex::Run run;
  run.commit.clock.inittime = 1999;
  run.commit.clock.preptime = 999;
  run.commit.clock.enumtime = 123456789;
  korvex::Counters& k = run.search.counters;
  k.dvcand = 1;
  k.dvbound = 22;
  k.cdvcand = 333;
  k.ebound = 4444;
  k.cecand = 55555;
  k.gvcand = 666666;
  k.gvbound = 7;
  k.cgvcand = 8;
  k.mvcand = 9;
  k.mvbound = 10;
  k.cmvcand = 11;
  k.d2cand = 12;
  k.lowdegcand = 1234567;
  EXPECT_EQ(printed(run, korvex::print_timing_and_heuristics),
            "Timing summary (1000 cycles)\n"
            "----------------------------\n"
            "Initialization                1\n"
            "Preparing S                   0\n"
            "Algorithm                123456\n"
            "\n"
            "Total                    123459\n"
            "\n"
            "Heuristic summary (Candidates removed / # of times backtracking)\n"
            "----------------------------\n"
            "dv             1\t     22\n"
            "crit dv      333\n"
            "e              0\t   4444\n"
            "crit e     55555\n"
            "gv        666666\t      7\n"
            "crit gv        8\n"
            "mv             9\t     10\n"
            "crit mv       11\n"
            "degree 2      12\n"
            "low deg  1234567\n");
}

}  // namespace

namespace {

// Counters of long runs pass 2^31; they print whole, as any other count.
TEST(Summaries, CountersBeyondThirtyTwoBits) {
  korvex::Run run;
  run.search.counters.enumcount = 5000000000;
  run.search.counters.dvcand = 3000000000;
  run.search.counters.dvbound = 2147483648;
  const std::string functions = printed(run, korvex::print_count_and_functions);
  EXPECT_NE(functions.find("Enumerate(): 5000000000 calls\n"), std::string::npos) << functions;
  const std::string heuristics = printed(run, korvex::print_timing_and_heuristics);
  EXPECT_NE(heuristics.find("dv       3000000000\t2147483648\n"), std::string::npos) << heuristics;
}

}  // namespace
