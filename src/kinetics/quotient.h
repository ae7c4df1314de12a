// v / m rounded once to the nearest float (ties to even): the value of
// every table generator. quotient is the fast form used by the generators;
// exactquotient works on the integers alone and is the reference that
// quotient falls back on, and is proved against.
#pragma once
#include <cstdint>
#include <cstring>

namespace tolvane {

// v / m (m > 0) rounded to the nearest float from the exact quotient, by
// long division on the integers.
float exactquotient(int32_t v, int32_t m);

// The same value, bit for bit, for every v and every m > 0. The double
// quotient d = v / m is correctly rounded (both operands are exact in a
// double). Rounding d on to a float gives the float nearest v / m unless
// d is itself a midpoint between two floats: such a midpoint has 25
// significant bits, so it is a double, and if one lay strictly between
// v / m and d it would be a nearer double than d. A double of a normal
// float's range is a midpoint exactly when its 29 lowest fraction bits are
// 1 followed by 28 zeros; only then is the exact form asked. (The
// generators' quotients lie in [2^-31, 1], far above the subnormals, and a
// midpoint arises there only by rounding, since v / m is never exactly one
// for these moduli.)
inline float quotient(int32_t v, int32_t m) {
  const double d = static_cast<double>(v) / static_cast<double>(m);
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1FFFFFFFu) != 0x10000000u) return static_cast<float>(d);
  return exactquotient(v, m);
}

}  // namespace tolvane
