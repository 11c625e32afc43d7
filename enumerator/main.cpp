// korvex: the maximal (mu, gamma)-quasi-cliques around the query vertices of a graph. A thin
// main over the korvex_search library: it sets the run up, runs it and reports a failure.
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "failure.hpp"
#include "run_setup.hpp"
#include "search.hpp"

int main(int argc, char** argv) {
  const std::span<const char* const> args(argv, static_cast<std::size_t>(argc));
  if (const std::optional<std::string> text = korvex::info_text(args)) {
    std::fputs(text->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  try {
    korvex::Run run;
    korvex::set_up(run, args);
    korvex::run_queries(run);
    korvex::finish_run(run);
    return 0;
  } catch (const common::Failure& f) {
    return common::report(f);
  }
}
