// The HTML trajectory writer.
#pragma once

namespace tolvane {

struct Sim;
struct Macrostate;

void htmlhead(Sim& s);
// The macrostate line numbered a (assigns colour slots, updates shown).
void htmlmacro(Sim& s, int a, const Macrostate& m);
// The diagram of m, one line per microstate.
void htmldiagram(Sim& s, const Macrostate& m, int a);

}  // namespace tolvane
