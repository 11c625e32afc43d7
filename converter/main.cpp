// The ranlo program: converts a labelled, weighted edge list into a numbered weighted graph
// file and, on request, a key file from numbers to labels.
#include <cstdio>
#include <string>
#include <vector>

#include "failure.hpp"
#include "ranlo.hpp"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv, argv + argc);
    return ranlo::run(args, stdout);
  } catch (const common::Failure& failure) {
    return common::report(failure);
  }
}
