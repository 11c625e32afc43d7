// tarnic: reports every quasi-clique of a korvex output file that is a subset of another one.
// A thin main over tarnic_lib: the command line (classic or named), the check itself, and
// failure reporting.
#include "checker/tarnic.hpp"

#include <cstdio>
#include <new>
#include <span>
#include <stdexcept>
#include <string>

#include "checker/command_line.hpp"
#include "common/failure.hpp"
#include "common/stop_signals.hpp"

int main(int argc, char** argv) {
  try {
    const tarnic::CommandLine command = tarnic::read_command_line(
        std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    if (command.status) {
      return *command.status;
    }
    common::catch_stop_signals();
    tarnic::Checker checker;
    checker.threads = command.threads;
    checker.format = command.format;
    tarnic::check_clique_file(checker, command.path, stdout);
    return 0;
  } catch (const common::Failure& f) {
    return common::report(f);
  } catch (const std::bad_alloc&) {
    return common::report_out_of_memory();
  } catch (const std::length_error&) {  // a size beyond what any allocation can give
    return common::report_out_of_memory();
  }
}
