// The steps of the uniform generators, inline, for the draw of each -N
// choice (rng.cpp) and for the run loop's steps, which inline the draw of
// the run's generator (runloop.cpp). Only those two include this; every
// other caller goes through rng.h. (How the values are made: rng.cpp.)
#pragma once
#include <cstdint>

#include "kinetics/quotient.h"
#include "kinetics/rng.h"

namespace tolvane::rngstep {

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
inline int32_t mulmod(int32_t a, int32_t x, int32_t m) {
  int64_t r = (static_cast<int64_t>(a) * x) % m;
  if (r < 0) r += m;
  return static_cast<int32_t>(r);
}

// The same for the moduli M = 2^31 - c of the generators, without a
// division: 2^31 = c (mod M), so a product p = hi * 2^31 + lo is congruent
// to lo + hi * c, which lies below 2M for every x < 2^31 (the assertion),
// and one subtraction brings it into 0..M-1. A negative x (a state never
// drawn from before) takes the general form.
template <int32_t A, int32_t M>
inline int32_t mulmodfast(int32_t x) {
  constexpr uint64_t c = (uint64_t{1} << 31) - static_cast<uint64_t>(M);
  static_assert(c >= 1 && c * (static_cast<uint64_t>(A) + 2) < (uint64_t{1} << 31));
  if (x < 0) return mulmod(A, x, M);
  const uint64_t p = static_cast<uint64_t>(A) * static_cast<uint32_t>(x);
  uint64_t r = (p & 0x7FFFFFFFu) + (p >> 31) * c;
  if (r >= static_cast<uint64_t>(M)) r -= static_cast<uint64_t>(M);
  return static_cast<int32_t>(r);
}

// -x with the two's-complement wrap of a 32-bit integer (only the most
// negative value wraps, onto itself).
inline int32_t negate(int32_t x) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(x));
}

// -x, or 1 when -x < 1: the starting value of a table fill.
inline int32_t startvalue(int32_t x) {
  int32_t v = negate(x);
  return v < 1 ? 1 : v;
}

inline float clamp(float t) {
  if (t > kClamp) return static_cast<float>(kClamp);
  return t;
}

inline float minstdstep(int32_t& x) {
  x ^= kMinstdMask;
  x = mulmodfast<kMinstdA, kMinstdM>(x);
  float result = quotient(x, kMinstdM);
  x ^= kMinstdMask;
  return result;
}

// The table fills of the first draw, out of the inlined draws' way.
[[gnu::noinline]] inline void shuffledfill(RngState& r, int32_t& x) {
  auto& st = r.shuffled;
  x = startvalue(x);
  for (int j = 39; j >= 0; --j) {
    x = mulmodfast<kMinstdA, kMinstdM>(x);
    if (j < 32) st.iv[j] = x;
  }
  st.iy = st.iv[0];
}

[[gnu::noinline]] inline void longperiodfill(RngState& r, int32_t& x) {
  auto& st = r.longperiod;
  x = startvalue(x);
  st.x2 = x;
  for (int j = 39; j >= 0; --j) {
    x = mulmodfast<kLongA1, kLongM1>(x);
    if (j < 32) st.iv[j] = x;
  }
  st.iy = st.iv[0];
}

inline float shuffledstep(RngState& r, int32_t& x) {
  auto& st = r.shuffled;
  if (x <= 0 || st.iy == 0) [[unlikely]]
    shuffledfill(r, x);
  x = mulmodfast<kMinstdA, kMinstdM>(x);
  int j = st.iy / kShuffleDiv;
  st.iy = st.iv[j];
  st.iv[j] = x;
  return clamp(quotient(st.iy, kMinstdM));
}

inline float longperiodstep(RngState& r, int32_t& x) {
  auto& st = r.longperiod;
  if (x <= 0) [[unlikely]]
    longperiodfill(r, x);
  x = mulmodfast<kLongA1, kLongM1>(x);
  st.x2 = mulmodfast<kLongA2, kLongM2>(st.x2);
  int j = st.iy / kLongDiv;
  st.iy = st.iv[j] - st.x2;
  st.iv[j] = x;
  if (st.iy < 1) st.iy += kLongM1less;
  return clamp(quotient(st.iy, kLongM1));
}

[[gnu::noinline]] inline void subtractivefill(RngState& r, int32_t& x) {
  auto& st = r.subtractive;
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

inline float subtractivestep(RngState& r, int32_t& x) {
  auto& st = r.subtractive;
  if (x < 0 || !st.init) [[unlikely]]
    subtractivefill(r, x);
  if (++st.inext == 56) st.inext = 1;
  if (++st.inextp == 56) st.inextp = 1;
  int32_t mj = st.ma[st.inext] - st.ma[st.inextp];
  if (mj < 0) mj += kBig;
  st.ma[st.inext] = mj;
  return quotient(mj, kBig);
}

// The portable 15-bit generator: next = next * 1103515245 + 12345 in
// unsigned 32 bits, value (next / 65536) % 32768.
inline int ansistep(RngState& r) {
  r.ansinext = r.ansinext * 1103515245u + 12345u;
  return static_cast<int>((r.ansinext / 65536u) % 32768u);
}

inline double ansirandstep(RngState& r) {
  int v = 0;
  do {
    v = ansistep(r);
  } while (v == 0);
  return static_cast<double>(v) / 32768.0;
}

// eta then xi with the pair of generator G, each draw inlined.
template <int G>
inline void drawwith(RngState& r, double& eta, double& xi) {
  if constexpr (G == 0) {
    eta = minstdstep(r.etastate);
    xi = longperiodstep(r, r.xistate);
  } else if constexpr (G == 1) {
    eta = shuffledstep(r, r.etastate);
    xi = longperiodstep(r, r.xistate);
  } else if constexpr (G == 2) {
    eta = longperiodstep(r, r.etastate);
    xi = subtractivestep(r, r.xistate);
  } else if constexpr (G == 3) {
    eta = subtractivestep(r, r.etastate);
    xi = longperiodstep(r, r.xistate);
  } else {
    static_assert(G == 5);
    eta = ansirandstep(r);
    xi = shuffledstep(r, r.xistate);
  }
}

}  // namespace tolvane::rngstep
