// STUB: to be written.
#include "report/html.h"
#include "driver/sim.h"

namespace tolvane {

void htmlhead(Sim&) {}
void htmlmacro(Sim&, int, const Macrostate&) {}
void htmldiagram(Sim&, const Macrostate&, int) {}

}  // namespace tolvane
