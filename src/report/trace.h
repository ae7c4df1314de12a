// Macrostate trace printing into the report.
#pragma once

namespace tolvane {

struct Sim;
struct Macrostate;

// flags (outbit::macro, outbit::micro): the bracket line, and under it the
// microstate lines.
void macrotrace(const Sim& s, int flags, const Macrostate& m);
// Each microstate as the sequence with a line of marks under it.
void tracediagram(const Sim& s, const Macrostate& m);

}  // namespace tolvane
