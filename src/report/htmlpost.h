// Post-processing of the finished HTML file.
#pragma once

namespace tolvane {

struct Sim;

// Drops repeated cycles of lines, then applies the -OL limit.
void htmlunique(Sim& s);
// Applies only the -OL limit.
void htmllimit(Sim& s);

}  // namespace tolvane
