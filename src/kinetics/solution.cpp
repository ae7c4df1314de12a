// STUB: to be written.
#include "kinetics/solution.h"
#include "driver/sim.h"

namespace tolvane {

double solution(Sim&, int, int) { return 0; }
double fvalue(Sim&, const Macrostate&) { return 0; }

}  // namespace tolvane
