// STUB: to be written.
#include "kinetics/runloop.h"
#include "driver/sim.h"

namespace tolvane {

int simulate(Sim&) { return 0; }

}  // namespace tolvane
