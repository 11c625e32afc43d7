// tarnic: reports every quasi-clique of a korvex output file that is a subset of another one.
// A thin main over tarnic_lib: the argument check, the check itself, and failure reporting.
#include <cstdio>
#include <string>

#include "failure.hpp"
#include "tarnic.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    // The usage goes to standard output; failures go to standard error.
    const std::string usage =
        tarnic::usage_text(argc > 0 && argv[0] != nullptr ? argv[0] : "tarnic");
    std::fputs(usage.c_str(), stdout);
    std::fflush(stdout);
    return 1;
  }
  try {
    tarnic::Checker checker;
    tarnic::check_clique_file(checker, argv[1], stdout);
    return 0;
  } catch (const common::Failure& f) {
    return common::report(f);
  }
}
