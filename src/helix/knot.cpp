// STUB: to be written.
#include "helix/knot.h"
#include "driver/sim.h"

namespace tolvane {

int knotcount(const Sim&, const Brackets&, KnotMarks*) { return 0; }

}  // namespace tolvane
