// The count of groups at mu's size cap and the note that explains it.
#include "cli/mu_cap.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MuCap, AGroupIsAtTheCapWhenOneMemberMoreFailsTheQueryShare) {
  struct Case {
    double mu;
    std::int64_t size, queries;
    bool at_cap;
  };
  // With mu 0.04 and one query vertex, 25 members are at the cap because 26 x 0.04 = 1.04 exceeds
  // 1, while 24 are not, since 25 x 0.04 = 1 still passes. Mu 0.3 has no whole quotient: 1 / 0.3
  // rounds down to 3.
  const Case cases[] = {
      {0.04, 25, 1, true},   {0.04, 24, 1, false}, {0.04, 50, 2, true}, {0.04, 49, 2, false},
      {0.5, 2, 1, true},     {0.5, 4, 2, true},    {0.5, 3, 2, false},  {1.0, 3, 3, true},
      {1.0 / 3, 3, 1, true}, {0.3, 3, 1, true},    {0.3, 2, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::at_mu_cap(c.mu, c.size, c.queries), c.at_cap)
        << "mu " << c.mu << ", size " << c.size << ", queries " << c.queries;
  }
}

TEST(MuCap, NoteSaysHowManyWhatItMeansAndWhatToChange) {
  cli::MuCapCount one_shape;
  for (int i = 0; i < 593775; ++i) {
    cli::count_mu_cap(one_shape, 0.04, 25, 1);
  }
  // Returns before touching the record; if counted, its size 24 would clear one_shape and change
  // the note's wording.
  cli::count_mu_cap(one_shape, 0.04, 24, 1);  // below the cap: not counted
  EXPECT_EQ(cli::mu_cap_note(one_shape, 593991, 0.04),
            "593,775 of 593,991 groups have 25 members, the most mu 0.04 allows with one query "
            "vertex: they are parts of larger groups; a smaller mu, such as 0.01 (up to 100), "
            "finds those groups whole");
  cli::MuCapCount mixed;
  cli::count_mu_cap(mixed, 0.04, 25, 1);
  // Also at the cap (51 x 0.04 = 2.04 > 2) but of another shape, so the note falls back to the
  // caps for one query vertex, 25 and 100.
  cli::count_mu_cap(mixed, 0.04, 50, 2);
  EXPECT_EQ(cli::mu_cap_note(mixed, 7, 0.04),
            "2 of 7 groups have the most members mu 0.04 allows for their query vertices (25 "
            "with one): they are parts of larger groups; a smaller mu, such as 0.01 (up to 100 "
            "with one), finds those groups whole");
  // A single group takes the singular wording; the suggested mu is 0.5 / 4 = 0.125, which allows 2
  // / 0.125 = 16 members.
  cli::MuCapCount single;
  cli::count_mu_cap(single, 0.5, 4, 2);
  EXPECT_EQ(cli::mu_cap_note(single, 81, 0.5),
            "1 of 81 groups has 4 members, the most mu 0.5 allows with two query vertices: it is "
            "part of a larger group; a smaller mu, such as 0.125 (up to 16), finds that group "
            "whole");
  EXPECT_EQ(cli::mu_cap_note(cli::MuCapCount{}, 81, 0.04), std::nullopt);
  EXPECT_EQ(cli::with_thousands(0), "0");
  EXPECT_EQ(cli::with_thousands(999), "999");
  // The first length at which three digits remain after a leading one, so a comma appears.
  EXPECT_EQ(cli::with_thousands(1000), "1,000");
  EXPECT_EQ(cli::with_thousands(1234567), "1,234,567");
}

}  // namespace
