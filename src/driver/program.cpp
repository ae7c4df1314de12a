// STUB: to be written.
#include "driver/program.h"
#include "driver/sim.h"

namespace tolvane {

int runprogram(Sim&, int, const char* const*) { return 0; }
int readsequence(Sim&) { return 0; }
void encode(Sim&, int, char) {}

}  // namespace tolvane
