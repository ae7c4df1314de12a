// STUB: to be written.
#include "helix/findhelices.h"
#include "driver/sim.h"

namespace tolvane {

int findhelices(Sim&, int) { return 0; }
void helixenergy(Sim&, Helix&) {}
int comparehelices(int, const Helix&, const Helix&) { return 1; }
void sorthelices(Sim&) {}

}  // namespace tolvane
