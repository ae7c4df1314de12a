// STUB: to be written.
#include "macro/resolve.h"
#include "driver/sim.h"

namespace tolvane {

int resolve(Sim&, Macrostate&) { return 0; }
int addmicro(Sim&, Macrostate&) { return 0; }
void weigh(Macrostate&) {}

}  // namespace tolvane
