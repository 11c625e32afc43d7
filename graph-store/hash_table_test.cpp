// Tests of the adjacency hash tables.
#include <gtest/gtest.h>

#include "graph.hpp"
#include "test_graphs.hpp"

namespace {}  // namespace
