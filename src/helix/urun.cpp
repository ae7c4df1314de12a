// STUB: to be written.
#include "helix/urun.h"
#include "driver/sim.h"

namespace tolvane {

void uruns(Sim&) {}

}  // namespace tolvane
