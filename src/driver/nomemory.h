// The out-of-memory report: an allocation of the engine failed.
#pragma once
#include <cstdio>

namespace tolvane {

// Prints "***** No memory at the point LABEL *****" and a blank line to the
// console and to the report (either may be null).
void nomemory(FILE* console, FILE* report, const char* label);

}  // namespace tolvane
