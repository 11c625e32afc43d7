// The ranlo program: converts a labelled, weighted edge list into a numbered weighted graph
// file and, on request, a key file from numbers to labels. A thin main over ranlo_lib: the
// command line (classic or named), the conversion, and failure reporting.
#include "converter/ranlo.hpp"

#include <cstdio>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "common/stop_signals.hpp"
#include "converter/command_line.hpp"

int main(int argc, char** argv) {
  try {
    const ranlo::CommandLine command = ranlo::read_command_line(
        std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    if (command.status) {
      return *command.status;
    }
    common::catch_stop_signals();
    return ranlo::run(command.args, stdout, command.rules);
  } catch (const common::Failure& failure) {
    return common::report(failure);
  } catch (const std::bad_alloc&) {
    return common::report_out_of_memory();
  } catch (const std::length_error&) {  // a size beyond what any allocation can give
    return common::report_out_of_memory();
  }
}
