// The exact single-precision quotient of two integers.
#include "kinetics/quotient.h"

#include <cmath>

namespace tolvane {

float exactquotient(int32_t v, int32_t m) {
  if (v == 0) return 0.0f;
  const bool negative = v < 0;
  uint64_t num = negative ? 0u - static_cast<uint64_t>(static_cast<int64_t>(v))
                          : static_cast<uint64_t>(v);
  uint64_t den = static_cast<uint64_t>(m);
  // Scale so that 2^24 <= num / den < 2^25, keeping v / m = num / den * 2^-e.
  int e = 0;
  while (num < (den << 24)) {
    num <<= 1;
    ++e;
  }
  while (num >= (den << 25)) {
    den <<= 1;
    --e;
  }
  const uint64_t q = num / den;  // the 24 bits of the result and a rounding bit
  const bool sticky = num % den != 0;
  uint64_t mant = q >> 1;
  if ((q & 1) != 0 && (sticky || (mant & 1) != 0)) ++mant;
  const double r = std::ldexp(static_cast<double>(mant), 1 - e);  // exact
  return static_cast<float>(negative ? -r : r);
}

}  // namespace tolvane
