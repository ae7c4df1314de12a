// STUB: to be written.
#include "macro/energy.h"
#include "driver/sim.h"

namespace tolvane {

double hypohelixenergy(const Sim&, int, int, int) { return 0; }
void microstateenergy(const Sim&, Microstate&, const Macrostate&) {}
double knotentropy(const Sim&, const KnotLink&) { return 0; }

}  // namespace tolvane
