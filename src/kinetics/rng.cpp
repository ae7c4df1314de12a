// STUB: to be written.
#include "kinetics/rng.h"
#include "driver/sim.h"

namespace tolvane {

float minstd(int32_t&) { return 0; }
float shuffled(RngState&, int32_t&) { return 0; }
float longperiod(RngState&, int32_t&) { return 0; }
float subtractive(RngState&, int32_t&) { return 0; }
void ansiseed(RngState&, uint32_t) {}
int ansirandint(RngState&) { return 0; }
double ansirand(RngState&) { return 0; }
void drawpair(Sim&, double&, double&) {}

}  // namespace tolvane
