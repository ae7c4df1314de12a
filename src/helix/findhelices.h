// Helix search, helix energy and the helix sort.
#pragma once

namespace tolvane {

struct Sim;
struct Helix;

// Appends every helix of the sequence to s.helices (flag 1: honour the
// excluded segments). Returns 0, or -1 beyond 500 helices.
int findhelices(Sim& s, int flag);
// Fills gstack, gloop, g of h (units of RT).
void helixenergy(Sim& s, Helix& h);
// The -R order: -1 when x comes first, +1 otherwise (never 0).
int comparehelices(int sort, const Helix& x, const Helix& y);
// Sorts slots 1..count with comparehelices(s.p.sort).
void sorthelices(Sim& s);

}  // namespace tolvane
