// Single-precision rounding of the generators' quotients: a value v / M is
// rounded once, from the exact quotient, to the nearest float. Rounding the
// double quotient instead rounds twice and misses in the few cases where the
// double lands on a float midpoint; the states below reach two of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "kinetics/rng.h"

namespace tolvane {
namespace {

TEST(RngRounding, QuotientNextToAFloatMidpointRoundsOnce) {
  // minstd: 24687858 XOR 123459876 = 102985174, and 16807 * 102985174 mod
  // (2^31 - 1) = 2147483583 = M - 64. The quotient 1 - 64/M lies just below
  // the midpoint 1 - 2^-25 (64/M > 2^-25), so it rounds to 1 - 2^-24; the
  // double quotient is that midpoint itself and would go on to 1.0.
  int32_t x = 24687858;
  EXPECT_EQ(minstd(x), 1.0f - std::ldexp(1.0f, -24));
  EXPECT_EQ(x, 2147483583 ^ 123459876);

  // longperiod from a positive state (no fill): x2 = 1 steps to 40692, the
  // slot iv[0] = 1086414729 gives iy = 1086374037, and 1086374037 /
  // 2147483563 lies 1.4e-17 below the midpoint (2 * 8487297 + 1) / 2^25,
  // so it rounds down to 8487297 / 2^24 (the double rounds to the midpoint,
  // then to the even 8487298 / 2^24).
  RngState r;
  r.longperiod.x2 = 1;
  r.longperiod.iy = 0;
  r.longperiod.iv[0] = 1086414729;
  int32_t y = 1;
  EXPECT_EQ(longperiod(r, y), std::ldexp(8487297.0f, -24));
  EXPECT_EQ(r.longperiod.iy, 1086374037);
  EXPECT_EQ(y, 40014);
  EXPECT_EQ(r.longperiod.iv[0], 40014);
}

TEST(RngRounding, LargestMinstdValueStillRoundsToOne) {
  // 725832851 XOR the mask = 739806647, whose image 16807 * 739806647 mod M
  // is M - 1; (M - 1) / M = 1 - 4.7e-10 is nearer 1.0 than 1 - 2^-24.
  int32_t x = 725832851;
  EXPECT_EQ(minstd(x), 1.0f);
  EXPECT_EQ(x, 2147483646 ^ 123459876);
}

}  // namespace
}  // namespace tolvane
