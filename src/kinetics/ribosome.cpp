// STUB: to be written.
#include "kinetics/ribosome.h"
#include "driver/sim.h"

namespace tolvane {

int checkcodon(Sim&, int) { return 0; }

}  // namespace tolvane
