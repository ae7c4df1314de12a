// STUB: to be written.
#include "driver/params.h"
#include "driver/sim.h"

namespace tolvane {

void setdefaults(Sim& s) { s.p = Params{}; }
int parseargs(Sim&, int, const char* const*) { return 0; }
void printhelp(Sim&) {}

}  // namespace tolvane
