// STUB: to be written.
#include "report/htmlpost.h"
#include "driver/sim.h"

namespace tolvane {

void htmlunique(Sim&) {}
void htmllimit(Sim&) {}

}  // namespace tolvane
