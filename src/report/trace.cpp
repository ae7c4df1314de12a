// STUB: to be written.
#include "report/trace.h"
#include "driver/sim.h"

namespace tolvane {

void macrotrace(Sim&, int, const Macrostate&) {}
void tracediagram(Sim&, const Macrostate&) {}

}  // namespace tolvane
