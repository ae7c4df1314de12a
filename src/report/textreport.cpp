// STUB: to be written.
#include "report/textreport.h"
#include "driver/sim.h"

namespace tolvane {

void writereport(Sim&, int) {}

}  // namespace tolvane
