// STUB: to be written.
#include "macro/resolve.h"
#include "driver/sim.h"

namespace tolvane {

int enumeratenested(Sim&, Macrostate&) { return 0; }

}  // namespace tolvane
