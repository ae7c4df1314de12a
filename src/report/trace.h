// Macrostate trace printing into the report.
#pragma once

namespace tolvane {

struct Sim;
struct Macrostate;

// flags = out & 24: bit 8 the bracket line, bit 16 the microstate lines.
void macrotrace(Sim& s, int flags, const Macrostate& m);
// Each microstate as the sequence with a line of marks under it.
void tracediagram(Sim& s, const Macrostate& m);

}  // namespace tolvane
