// The lines of an input file that the program does not read.
#pragma once
#include <cstdio>

namespace tolvane {

// Counts the lines from the current position of f to its end that hold
// any character other than the line-end characters '\n' and '\r' (a last
// line without a newline counts too). Only a regular file is read this
// far: anything else (a pipe, a terminal, a device) may never end, and
// gives 0. The count stops at the largest int; a read error ends it.
int morelines(FILE* f);

}  // namespace tolvane
