// STUB: to be written.
#include "kinetics/results.h"
#include "driver/sim.h"

namespace tolvane {

void runheader(Sim&, int) {}
void runresult(Sim&, RunTotals&, int, bool) {}
void summary(Sim&, const RunTotals&) {}

}  // namespace tolvane
