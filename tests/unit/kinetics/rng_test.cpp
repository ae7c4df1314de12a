// The uniform generators: first values worked out from modular powers and
// published check values, state handling for every kind of starting state,
// the clamp, and the generator pairs that drawpair takes per -N.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#include <cmath>

#include "kinetics/sim.h"
#include "kinetics/rng.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// a^k mod m by square-and-multiply in 128 bits.
int64_t powmod(int64_t a, int k, int64_t m) {
  __int128 r = 1, b = a % m;
  while (k > 0) {
    if (k & 1) r = r * b % m;
    b = b * b % m;
    k >>= 1;
  }
  return static_cast<int64_t>(r);
}

constexpr int32_t kMask = 123459876;
constexpr int64_t kM = 2147483647;
constexpr int64_t kM1 = 2147483563;

TEST(Minstd, ParkMillerCheckValueThroughTheMask) {
  // Unmasked, the minimal standard generator from 1 reaches 1043618065
  // after 10000 steps (Park and Miller's check value); its first step is
  // 16807.
  int32_t x = 1 ^ kMask;
  float first = minstd(x);
  EXPECT_EQ(first, static_cast<float>(16807.0 / 2147483647.0));
  EXPECT_EQ(x ^ kMask, 16807);
  for (int i = 1; i < 10000; ++i) minstd(x);
  EXPECT_EQ(x ^ kMask, 1043618065);
}

TEST(Minstd, NegativeMaskedStateTakesTheMathematicalRemainder) {
  // -5 XOR mask = -123459873; 16807 * -123459873 mod (2^31 - 1) = 1626601138.
  int32_t x = -5;
  float v = minstd(x);
  EXPECT_EQ(v, static_cast<float>(1626601138.0 / 2147483647.0));
  EXPECT_EQ(x, 1626601138 ^ kMask);
  // A zero seed starts from the mask itself.
  int32_t z = 0;
  minstd(z);
  EXPECT_EQ(z ^ kMask, 16807 * static_cast<int64_t>(kMask) % kM);
}

TEST(Shuffled, FirstDrawFromAFreshTable) {
  // From state -1 the table is filled from 1: iv[j] = 16807^(40-j), iy =
  // 16807^40, the state becomes 16807^41, and the value is iv[iy / 2^26].
  RngState r;
  int32_t x = -1;
  float v = shuffled(r, x);
  int64_t iy = powmod(16807, 40, kM);
  int j = static_cast<int>(iy / 67108864);
  EXPECT_EQ(v, static_cast<float>(static_cast<double>(powmod(16807, 40 - j, kM)) / kM));
  EXPECT_EQ(x, powmod(16807, 41, kM));
  EXPECT_EQ(r.shuffled.iv[j], powmod(16807, 41, kM));
}

TEST(Shuffled, PositiveOrZeroStartStillFillsFromOne) {
  // A positive state (negative seed) or a zero state finds iy still 0 and
  // fills the table from 1, exactly as state -1 does.
  for (int32_t start : {7, 0, -1}) {
    RngState ref, r;
    int32_t xr = -1, x = start;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shuffled(r, x), shuffled(ref, xr)) << start;
  }
}

TEST(Longperiod, FirstDrawFromAFreshTable) {
  // From -1: x = x2 = 1, iv[j] = 40014^(40-j) mod M1, iy = 40014^40; the
  // draw moves x to 40014^41 and x2 to 40692, and takes iv[iy / 67108862] - x2.
  RngState r;
  int32_t x = -1;
  float v = longperiod(r, x);
  int64_t iy0 = powmod(40014, 40, kM1);
  int j = static_cast<int>(iy0 / 67108862);
  int64_t iy = powmod(40014, 40 - j, kM1) - 40692;
  if (iy < 1) iy += 2147483562;
  EXPECT_EQ(v, static_cast<float>(static_cast<double>(iy) / kM1));
  EXPECT_EQ(x, powmod(40014, 41, kM1));
  EXPECT_EQ(r.longperiod.x2, 40692);
}

TEST(Longperiod, PositiveStartSkipsTheFill) {
  // A positive state leaves the table empty: j = 0, iy = 0 - x2 + M1 - 1 with
  // x2 = 40692 * 123456789 mod M2.
  RngState r;
  int32_t x = 7;
  float v = longperiod(r, x);
  int64_t x2 = static_cast<int64_t>(static_cast<__int128>(40692) * 123456789 % 2147483399);
  EXPECT_EQ(r.longperiod.x2, x2);
  EXPECT_EQ(x, 40014 * 7);
  EXPECT_EQ(v, static_cast<float>(static_cast<double>(2147483562 - x2) / kM1));
  EXPECT_EQ(r.longperiod.iv[0], 40014 * 7);
}

TEST(Generators, StepsAreTheRemaindersOfTheProducts) {
  // Every state step is (A * x) mod M; the products are reduced without a
  // division, which must agree for every state, at the edges of the range
  // above all.
  auto mod = [](int64_t a, int64_t x, int64_t m) {
    int64_t r = a * x % m;
    return r < 0 ? r + m : r;
  };
  std::vector<int32_t> states = {1, 2, 16807, 40014, 40692, 123456789, 2147483399, 2147483400,
                                 2147483562, 2147483563, 2147483564, 2147483646, 2147483647};
  uint64_t g = 88172645463325252ull;
  for (int k = 0; k < 20000; ++k) {
    g ^= g << 13, g ^= g >> 7, g ^= g << 17;
    states.push_back(static_cast<int32_t>(g >> 33) | 1);
  }
  for (int32_t x : states) {
    int32_t m = x ^ kMask;  // minstd masks its state around the step
    minstd(m);
    ASSERT_EQ(m ^ kMask, mod(16807, x, kM)) << x;
    // shuffled with a filled table; longperiod from a positive state.
    RngState r;
    r.shuffled.iy = 1;
    int32_t sx = x;
    shuffled(r, sx);
    ASSERT_EQ(sx, mod(16807, x, kM)) << x;
    RngState q;
    q.longperiod.x2 = x;
    int32_t lx = x;
    longperiod(q, lx);
    ASSERT_EQ(lx, mod(40014, x, kM1)) << x;
    ASSERT_EQ(q.longperiod.x2, mod(40692, x, 2147483399)) << x;
  }
}

TEST(Subtractive, OutputsFollowTheLaggedDifference) {
  // Knuth's method: after the first 55 values every output is
  // out[n-55] - out[n-24] modulo 1e9. The exact output is the table entry
  // just written.
  RngState r;
  int32_t x = -20061954;
  std::vector<int64_t> out;
  for (int i = 0; i < 300; ++i) {
    float v = subtractive(r, x);
    int64_t mj = r.subtractive.ma[r.subtractive.inext];
    ASSERT_GE(mj, 0);
    ASSERT_LT(mj, 1000000000);
    EXPECT_EQ(v, static_cast<float>(static_cast<double>(mj) / 1e9));
    out.push_back(mj);
  }
  EXPECT_EQ(x, 1);
  for (size_t n = 55; n < out.size(); ++n) {
    int64_t want = out[n - 55] - out[n - 24];
    if (want < 0) want += 1000000000;
    EXPECT_EQ(out[n], want) << n;
  }
}

TEST(Subtractive, StartingStates) {
  // Only |x| enters the initialisation, which runs on the first call even
  // for a positive state, and again whenever the state is negative.
  RngState a, b, c;
  int32_t xa = 7, xb = -7;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(subtractive(a, xa), subtractive(b, xb));
  int32_t xc = -7;
  float first = subtractive(c, xc);
  subtractive(c, xc);
  xc = -7;
  EXPECT_EQ(subtractive(c, xc), first);
  // The most negative state does not overflow.
  RngState d;
  int32_t xd = INT32_MIN;
  float v = subtractive(d, xd);
  EXPECT_GE(v, 0.0f);
  EXPECT_LE(v, 1.0f);
}

TEST(Clamp, ShuffledAndLongperiodStopAt0_99999988) {
  const float top = static_cast<float>(1.0 - 1.2e-7);
  EXPECT_EQ(top, 1.0f - 0x1p-23f);
  // Shuffled: iy near M puts the value at 1.0 before the clamp.
  RngState r;
  r.shuffled.iy = 2147483646;
  r.shuffled.iv[31] = 2147483646;
  int32_t x = 5;
  EXPECT_EQ(shuffled(r, x), top);
  // Longperiod: with iv[0] equal to the new x2, iy = 0 wraps to M1 - 1.
  RngState q;
  int32_t y = 5;
  q.longperiod.iv[0] = static_cast<int32_t>(
      static_cast<__int128>(40692) * 123456789 % 2147483399);
  EXPECT_EQ(longperiod(q, y), top);
  // 1 - 2^-23 itself passes unchanged.
  RngState u;
  u.shuffled.iy = 1;
  u.shuffled.iv[0] = 2147483391;  // 2147483391 / M rounds to 1 - 2^-23
  ASSERT_EQ(static_cast<float>(2147483391.0 / 2147483647.0), top);
  int32_t xu = 5;
  EXPECT_EQ(shuffled(u, xu), top);
  // Many draws of both stay at or below the clamp.
  RngState many;
  int32_t e = -3, f = -4;
  float hi1 = 0, hi2 = 0;
  for (int i = 0; i < 1000000; ++i) {
    hi1 = std::max(hi1, shuffled(many, e));
    hi2 = std::max(hi2, longperiod(many, f));
  }
  EXPECT_LE(hi1, top);
  EXPECT_LE(hi2, top);
}

TEST(Ansi, PortableGeneratorAndNoZero) {
  RngState r;
  ansiseed(r, 1);
  // The C standard's example from seed 1.
  std::vector<int> want{16838, 5758, 10113, 17515, 31051};
  for (int w : want) EXPECT_EQ(ansirandint(r), w);
  // Seed 4235699843 makes next 0 on the first call, so rand gives 0 twice
  // (next = 0, then 12345) before 21468; ansirand skips both zeros.
  RngState z;
  ansiseed(z, 4235699843u);
  EXPECT_EQ(ansirand(z), 21468.0 / 32768.0);
  // ansirand stays inside (0, 1).
  RngState many;
  ansiseed(many, 99);
  for (int i = 0; i < 100000; ++i) {
    double v = ansirand(many);
    ASSERT_GT(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

// Seeds a Sim's streams the way the command line does.
void seed(Sim& s, int rng, int32_t sv) {
  s.params.generator = rng;
  test::seedwith(s, sv);
}

TEST(Drawpair, GeneratorPairPerChoice) {
  // For every -N, eta and xi come from the listed generators on their own
  // state integers; a separate RngState replays them.
  for (int rng : {0, 1, 2, 3, 5}) {
    test::TestSim ts;
    seed(*ts, rng, 1234);
    RngState ref;
    int32_t eta = -1234, xi = -1234;
    ansiseed(ref, 1234);
    for (int i = 0; i < 50; ++i) {
      double e = 0, x = 0;
      drawpair(ts->rng, ts->p.generator, e, x);
      double we = 0, wx = 0;
      switch (rng) {
        case 0: we = minstd(eta); wx = longperiod(ref, xi); break;
        case 1: we = shuffled(ref, eta); wx = longperiod(ref, xi); break;
        case 2: we = longperiod(ref, eta); wx = subtractive(ref, xi); break;
        case 3: we = subtractive(ref, eta); wx = longperiod(ref, xi); break;
        case 5: we = ansirand(ref); wx = shuffled(ref, xi); break;
      }
      ASSERT_EQ(e, we) << "rng " << rng << " draw " << i;
      ASSERT_EQ(x, wx) << "rng " << rng << " draw " << i;
    }
    EXPECT_EQ(ts->rng.etastate, rng == 5 ? -1234 : eta) << rng;
    EXPECT_EQ(ts->rng.xistate, xi) << rng;
  }
}

TEST(Drawpair, OnlyTheFiveChoicesHaveADrawer) {
  for (int g = -2; g <= 8; ++g) EXPECT_EQ(drawerof(g) != nullptr, validgenerator(g)) << g;
  RngState r;
  double eta = 1, xi = 1;
  drawpair(r, 4, eta, xi);
  EXPECT_EQ(eta, 0.0);
  EXPECT_EQ(xi, 0.0);
}

TEST(Drawpair, SimsSideBySideStayIndependent) {
  // Two simulations drawing in turn see the same streams as one alone:
  // every generator state lives in its Sim.
  for (int rng : {0, 1, 2, 3, 5}) {
    test::TestSim alone, a, b;
    seed(*alone, rng, 77);
    seed(*a, rng, 77);
    seed(*b, rng, -31);
    std::vector<double> seq;
    for (int i = 0; i < 200; ++i) {
      double e = 0, x = 0;
      drawpair(alone->rng, alone->p.generator, e, x);
      seq.push_back(e);
      seq.push_back(x);
    }
    for (int i = 0; i < 200; ++i) {
      double e = 0, x = 0, e2 = 0, x2 = 0;
      drawpair(a->rng, a->p.generator, e, x);
      drawpair(b->rng, b->p.generator, e2, x2);
      ASSERT_EQ(e, seq[2 * static_cast<size_t>(i)]) << rng;
      ASSERT_EQ(x, seq[2 * static_cast<size_t>(i) + 1]) << rng;
    }
  }
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// Single-precision rounding of the generators' quotients: a value v / M is
// rounded once, from the exact quotient, to the nearest float. Rounding the
// double quotient instead rounds twice and misses in the few cases where the
// double lands on a float midpoint; the states below reach two of them.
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
