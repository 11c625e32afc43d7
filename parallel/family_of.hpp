// For the tests: a family of sets, given as lists of members, as an item's result holds it.
#pragma once

#include <vector>

#include "parallel/ordered_run.hpp"

namespace parallel::testing_support {

inline ItemResult family_of(const std::vector<std::vector<graph_enum_t>>& sets) {
  ItemResult family;
  for (const auto& set : sets) {
    family.add_set(set);
  }
  return family;
}

}  // namespace parallel::testing_support
