// Tests of the fast search.
#include "fast_search.hpp"

#include <gtest/gtest.h>

namespace fast {
namespace {

TEST(Thresholds, NeedMatchesTheToleranceOfTheDensityTests) {
  const Thresholds t = make_thresholds(Params{0.75, 0.5, 1}, 12);
  EXPECT_EQ(t.need[1], 0);
  EXPECT_EQ(t.need[5], 3);
  EXPECT_EQ(t.need[6], 4);
}

}  // namespace
}  // namespace fast
