// The command line: tolvane's options into a parameter record, and the help.
#pragma once
#include <cstdint>
#include <cstdio>

#include "common/clock.h"
#include "common/params.h"

namespace tolvane {

// Reads argv[1..argc-1] into p (over what it holds); derives RT, the
// seed (kNoSeed: from the clock) and the file names. The prescribed
// messages go to console; each refused argument's reason ("-T37:
// temperature in kelvin, 100..400") and the warnings ("warning: -DL selects
// ALA; ...") go to errout (may be null). Every range and combination is
// checked by checkparams (driver/options.h). Returns 0, -1 after the help
// text, or minus the number of errors.
[[nodiscard]] int parseargs(Params& p, int argc, const char* const* argv, FILE* console, Clock now,
                            FILE* errout = nullptr);
// The seed that kNoSeed stands for: the calendar seconds of `now`.
int32_t clockseed(Clock now);
// Writes the help text, with the built-in defaults, to f.
void printhelp(FILE* f);

}  // namespace tolvane
