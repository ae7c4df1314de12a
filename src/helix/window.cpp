// STUB: to be written.
#include "helix/window.h"
#include "driver/sim.h"

namespace tolvane {

int selectwindow(Sim&) { return 0; }
int reestablish(Sim&, Macrostate*) { return 0; }

}  // namespace tolvane
