// The uniform generators behind eta and xi.
//
// Every generator works on exact integers: a product (A * x) mod M is taken
// in 64 bits and brought into 0..M-1 also when x is negative. A value v / M
// is rounded to single precision once, from the exact quotient (quotient.h);
// rounding the double quotient to float without care would round twice and
// misplace the few values whose double lands on a float midpoint
// (2147483583 / 2147483647 would give 1.0 instead of 1 - 2^-24).
//
// The clamp of shuffled and longperiod compares the float value, widened to
// double, with the double 1 - 1.2e-7, and returns that double rounded to
// float (1 - 2^-23). Comparing in float instead would clamp only 1 - 2^-24
// and 1.0, while the double comparison also "clamps" 1 - 2^-23 itself; both
// give the same value back for every input, so the choice shows nowhere.
//
// Sections: integer helpers; the four table generators; the ANSI generator;
// drawpair.
#include "kinetics/rng.h"

#include "kinetics/quotient.h"

namespace tolvane {
namespace {

constexpr int32_t kMinstdA = 16807;
constexpr int32_t kMinstdM = 2147483647;
constexpr int32_t kMinstdMask = 123459876;
constexpr int32_t kShuffleDiv = 67108864;  // 1 + (M - 1) / 32

constexpr int32_t kLongM1 = 2147483563;
constexpr int32_t kLongA1 = 40014;
constexpr int32_t kLongM2 = 2147483399;
constexpr int32_t kLongA2 = 40692;
constexpr int32_t kLongDiv = 67108862;     // 1 + (M1 - 1) / 32
constexpr int32_t kLongM1less = 2147483562;  // M1 - 1

constexpr int32_t kBig = 1000000000;
constexpr int32_t kSeedConst = 161803398;

constexpr double kClamp = 1.0 - 1.2e-7;

// (a * x) mod m, the mathematical remainder 0..m-1.
int32_t mulmod(int32_t a, int32_t x, int32_t m) {
  int64_t r = (static_cast<int64_t>(a) * x) % m;
  if (r < 0) r += m;
  return static_cast<int32_t>(r);
}

// -x with the two's-complement wrap of a 32-bit integer (only the most
// negative value wraps, onto itself).
int32_t negate(int32_t x) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(x));
}

// -x, or 1 when -x < 1: the starting value of a table fill.
int32_t startvalue(int32_t x) {
  int32_t v = negate(x);
  return v < 1 ? 1 : v;
}

float clamp(float t) {
  if (t > kClamp) return static_cast<float>(kClamp);
  return t;
}

}  // namespace

float minstd(int32_t& x) {
  x ^= kMinstdMask;
  x = mulmod(kMinstdA, x, kMinstdM);
  float result = quotient(x, kMinstdM);
  x ^= kMinstdMask;
  return result;
}

float shuffled(RngState& r, int32_t& x) {
  auto& st = r.shuffled;
  if (x <= 0 || st.iy == 0) {
    x = startvalue(x);
    for (int j = 39; j >= 0; --j) {
      x = mulmod(kMinstdA, x, kMinstdM);
      if (j < 32) st.iv[j] = x;
    }
    st.iy = st.iv[0];
  }
  x = mulmod(kMinstdA, x, kMinstdM);
  int j = st.iy / kShuffleDiv;
  st.iy = st.iv[j];
  st.iv[j] = x;
  return clamp(quotient(st.iy, kMinstdM));
}

float longperiod(RngState& r, int32_t& x) {
  auto& st = r.longperiod;
  if (x <= 0) {
    x = startvalue(x);
    st.x2 = x;
    for (int j = 39; j >= 0; --j) {
      x = mulmod(kLongA1, x, kLongM1);
      if (j < 32) st.iv[j] = x;
    }
    st.iy = st.iv[0];
  }
  x = mulmod(kLongA1, x, kLongM1);
  st.x2 = mulmod(kLongA2, st.x2, kLongM2);
  int j = st.iy / kLongDiv;
  st.iy = st.iv[j] - st.x2;
  st.iv[j] = x;
  if (st.iy < 1) st.iy += kLongM1less;
  return clamp(quotient(st.iy, kLongM1));
}

float subtractive(RngState& r, int32_t& x) {
  auto& st = r.subtractive;
  if (x < 0 || !st.init) {
    st.init = true;
    int64_t ax = x < 0 ? -static_cast<int64_t>(x) : static_cast<int64_t>(x);
    int64_t d = kSeedConst - ax;
    if (d < 0) d = -d;
    int32_t mj = static_cast<int32_t>(d % kBig);
    st.ma[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i <= 54; ++i) {
      int ii = (21 * i) % 55;
      st.ma[ii] = mk;
      mk = mj - mk;
      if (mk < 0) mk += kBig;
      mj = st.ma[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
      for (int i = 1; i <= 55; ++i) {
        st.ma[i] -= st.ma[1 + (i + 30) % 55];
        if (st.ma[i] < 0) st.ma[i] += kBig;
      }
    }
    st.inext = 0;
    st.inextp = 31;
    x = 1;
  }
  if (++st.inext == 56) st.inext = 1;
  if (++st.inextp == 56) st.inextp = 1;
  int32_t mj = st.ma[st.inext] - st.ma[st.inextp];
  if (mj < 0) mj += kBig;
  st.ma[st.inext] = mj;
  return quotient(mj, kBig);
}

// The portable 15-bit generator: next = next * 1103515245 + 12345 in
// unsigned 32 bits, value (next / 65536) % 32768.
void ansiseed(RngState& r, uint32_t seed) { r.ansinext = seed; }

int ansirandint(RngState& r) {
  r.ansinext = r.ansinext * 1103515245u + 12345u;
  return static_cast<int>((r.ansinext / 65536u) % 32768u);
}

double ansirand(RngState& r) {
  int v = 0;
  do {
    v = ansirandint(r);
  } while (v == 0);
  return static_cast<double>(v) / 32768.0;
}

void drawpair(RngState& r, int generator, double& eta, double& xi) {
  switch (generator) {
    case 0:
      eta = minstd(r.etastate);
      xi = longperiod(r, r.xistate);
      break;
    case 1:
      eta = shuffled(r, r.etastate);
      xi = longperiod(r, r.xistate);
      break;
    case 2:
      eta = longperiod(r, r.etastate);
      xi = subtractive(r, r.xistate);
      break;
    case 3:
      eta = subtractive(r, r.etastate);
      xi = longperiod(r, r.xistate);
      break;
    case 5:
      eta = ansirand(r);
      xi = shuffled(r, r.xistate);
      break;
    default:  // refused by the command line; the run loop reports it
      eta = 0;
      xi = 0;
      break;
  }
}

}  // namespace tolvane

namespace tolvane {

void seedstreams(RngState& r, int32_t seed) {
  ansiseed(r, static_cast<uint32_t>(seed));
  r.etastate = r.xistate = static_cast<int32_t>(0u - static_cast<uint32_t>(seed));
}

}  // namespace tolvane
