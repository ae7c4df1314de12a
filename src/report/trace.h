// Macrostate trace printing into the report.
#pragma once

namespace tolvane {

class Reporter;
struct Macrostate;

// flags (outbit::macro, outbit::micro): the bracket line, and under it the
// microstate lines.
void macrotrace(const Reporter& w, int flags, const Macrostate& m);
// Each microstate as the sequence with a line of marks under it.
void tracediagram(const Reporter& w, const Macrostate& m);

}  // namespace tolvane
