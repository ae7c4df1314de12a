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
#include "kinetics/rngstep.h"

namespace tolvane {

using namespace rngstep;

float minstd(int32_t& x) { return minstdstep(x); }
float shuffled(RngState& r, int32_t& x) { return shuffledstep(r, x); }
float longperiod(RngState& r, int32_t& x) { return longperiodstep(r, x); }
float subtractive(RngState& r, int32_t& x) { return subtractivestep(r, x); }

void ansiseed(RngState& r, uint32_t seed) { r.ansinext = seed; }
int ansirandint(RngState& r) { return ansistep(r); }
double ansirand(RngState& r) { return ansirandstep(r); }

DrawFn drawerof(int generator) {
  switch (generator) {
    case 0: return drawwith<0>;
    case 1: return drawwith<1>;
    case 2: return drawwith<2>;
    case 3: return drawwith<3>;
    case 5: return drawwith<5>;
    default: return nullptr;
  }
}

void drawpair(RngState& r, int generator, double& eta, double& xi) {
  if (const DrawFn draw = drawerof(generator)) {
    draw(r, eta, xi);
  } else {  // refused by the command line; the run loop reports it
    eta = 0;
    xi = 0;
  }
}

}  // namespace tolvane

namespace tolvane {

void seedstreams(RngState& r, int32_t seed) {
  ansiseed(r, static_cast<uint32_t>(seed));
  r.etastate = r.xistate = static_cast<int32_t>(0u - static_cast<uint32_t>(seed));
}

}  // namespace tolvane
