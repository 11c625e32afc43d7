// The ranlo program: converts a labelled, weighted edge list into a numbered weighted graph
// file and, on request, a key file from numbers to labels.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "failure.hpp"
#include "ranlo.hpp"
#include "stop_signals.hpp"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv, argv + argc);
    common::catch_stop_signals();
    return ranlo::run(args, stdout);
  } catch (const common::Failure& failure) {
    return common::report(failure);
  } catch (const std::bad_alloc&) {
    return common::report_out_of_memory();
  }
}
