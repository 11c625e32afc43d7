// The module's report functions: to_networkx (the groups' induced subgraphs as an annotated
// networkx graph) and report (the command line's HTML page for groups found in Python).
#pragma once

#include <pybind11/pybind11.h>

namespace pykorvex {

// Adds to_networkx and report to module.
void add_report_functions(pybind11::module_& module);

}  // namespace pykorvex
