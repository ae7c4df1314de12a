// The fast quotient of the generators against the exact long division:
// the same float, bit for bit. The default suite checks the values next to
// every kind of hard case (the ends of the range, the values whose quotient
// lies nearest a float midpoint) and a stride through the whole range; the
// disabled test sweeps every value the generators can produce (run it with
// --gtest_also_run_disabled_tests --gtest_filter='*Exhaustive*').
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "kinetics/quotient.h"

namespace tolvane {
namespace {

// The moduli of minstd and shuffled, of longperiod, and of subtractive;
// each generator's values v lie in 0 .. m - 1.
constexpr int32_t kModuli[] = {2147483647, 2147483563, 1000000000};

uint32_t bitsof(float f) { return std::bit_cast<uint32_t>(f); }

// Values v in [lo, hi) (stride step) whose fast and exact quotients differ.
int64_t mismatches(int32_t m, int64_t lo, int64_t hi, int64_t step) {
  int64_t bad = 0;
  for (int64_t v = lo; v < hi; v += step) {
    const auto x = static_cast<int32_t>(v);
    if (bitsof(quotient(x, m)) != bitsof(exactquotient(x, m))) ++bad;
  }
  return bad;
}

TEST(Quotient, EndsOfTheRangeAndAStrideThroughIt) {
  for (int32_t m : kModuli) {
    EXPECT_EQ(mismatches(m, 0, 1 << 16, 1), 0) << m;
    EXPECT_EQ(mismatches(m, int64_t{m} - (1 << 16), m, 1), 0) << m;
    EXPECT_EQ(mismatches(m, 0, m, 4099), 0) << m;
  }
}

bool onmidpoint(int32_t v, int32_t m) {
  const double d = static_cast<double>(v) / m;
  return (std::bit_cast<uint64_t>(d) & 0x1FFFFFFFu) == 0x10000000u;
}

TEST(Quotient, ValuesNearestAFloatMidpoint) {
  // For midpoints mu between neighbouring floats of every binade the
  // generators reach, the integers v next to mu * m give the quotients
  // nearest mu, among them those whose double quotient may land on the
  // midpoint itself (rare: KnownDoubleRoundingCases has two).
  int64_t checked = 0;
  for (int32_t m : kModuli) {
    for (int e = 1; e <= 31; ++e) {
      const double binade = std::ldexp(1.0, -e);      // floats in [2^-e, 2^-e+1)
      const double half = std::ldexp(1.0, -e - 24);   // half a float step there
      for (int64_t k = 0; k < (int64_t{1} << 23); k += 509) {
        const double mu = binade + (2 * k + 1) * half;
        const double centre = std::floor(mu * m);
        for (double c = centre - 1; c <= centre + 2; c += 1) {
          if (c < 0 || c >= m) continue;
          const auto v = static_cast<int32_t>(c);
          ASSERT_EQ(bitsof(quotient(v, m)), bitsof(exactquotient(v, m))) << v << " / " << m;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 1000000);
}

TEST(Quotient, KnownDoubleRoundingCases) {
  // (M - 64) / M lies just below the midpoint 1 - 2^-25: the double is the
  // midpoint, which would round on to 1.0. The next one is the same for
  // longperiod's modulus; both take the exact path.
  EXPECT_TRUE(onmidpoint(2147483583, 2147483647));
  EXPECT_TRUE(onmidpoint(1086374037, 2147483563));
  EXPECT_EQ(quotient(2147483583, 2147483647), 1.0f - std::ldexp(1.0f, -24));
  EXPECT_EQ(quotient(1086374037, 2147483563), std::ldexp(8487297.0f, -24));
  EXPECT_EQ(quotient(2147483646, 2147483647), 1.0f);
  EXPECT_EQ(quotient(0, 1000000000), 0.0f);
  EXPECT_EQ(quotient(-1086374037, 2147483563), -std::ldexp(8487297.0f, -24));
}

TEST(Quotient, DISABLED_ExhaustiveOverEveryGeneratorValue) {
  // Every v in 0 .. m - 1 for each modulus, split over threads.
  const int threads = 8;
  for (int32_t m : kModuli) {
    std::vector<int64_t> bad(threads, 0), slow(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        const int64_t lo = int64_t{m} * t / threads, hi = int64_t{m} * (t + 1) / threads;
        int64_t b = 0, e = 0;
        for (int64_t v = lo; v < hi; ++v) {
          const auto x = static_cast<int32_t>(v);
          if (bitsof(quotient(x, m)) != bitsof(exactquotient(x, m))) ++b;
          if (onmidpoint(x, m)) ++e;
        }
        bad[static_cast<size_t>(t)] = b;
        slow[static_cast<size_t>(t)] = e;
      });
    }
    for (auto& th : pool) th.join();
    int64_t total = 0, exact = 0;
    for (int t = 0; t < threads; ++t) {
      total += bad[static_cast<size_t>(t)];
      exact += slow[static_cast<size_t>(t)];
    }
    EXPECT_EQ(total, 0) << "modulus " << m;
    std::printf("modulus %d: %lld values, %lld of them by the exact path\n", m,
                static_cast<long long>(m), static_cast<long long>(exact));
  }
}

}  // namespace
}  // namespace tolvane
