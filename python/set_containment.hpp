// korvex.contained: tarnic's check on a list of sets of the caller's labels.
#pragma once

#include <pybind11/pybind11.h>

namespace pykorvex {

namespace py = pybind11;

// The pairs (i, j), in increasing i, of every set i of sets (an iterable of iterables of
// hashable labels) that is a subset of another set, j the lowest index of such a container.
// Equal sets are each a subset of the other; the empty set is a subset of every other set.
// Raises TypeError for a set that is not iterable or holds an unhashable label. Runs with the GIL
// released once the labels are numbered.
[[nodiscard]] py::list contained(const py::iterable& sets);

}  // namespace pykorvex
