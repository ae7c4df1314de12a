// Resolution of a macrostate into its microstates.
#pragma once

namespace tolvane {

struct Sim;
struct Macrostate;

// Returns nmicro (>= 1), 0 when m has no microstate (a miss), or a negative
// internal error (-1, -2, -3, -30, -31).
int resolve(Sim& s, Macrostate& m);
// Records the configuration in s.work's candidates (and knottable) as a new
// microstate of m unless it duplicates one. Returns 0, -30 or -31.
int addmicro(Sim& s, Macrostate& m);
// Boltzmann weights of m's microstates and its energy G.
void weigh(Macrostate& m);

// The two enumerations, called by resolve after the bounds are reconciled.
// Return 0 normally, or what resolve must return at once: 0-with-miss is
// reported as kEnumMiss, internal errors as their negative number.
inline constexpr int kEnumMiss = 1;
int enumeratenested(Sim& s, Macrostate& m);
// The same enumeration trying every combination of splits in turn, as the
// pruned one must behave (the reference its tests compare with).
int enumeratenestedfull(Sim& s, Macrostate& m);
int enumerateknots(Sim& s, Macrostate& m);
// The same enumeration trying every configuration that passes the cheap
// tests, the reference for the pruned one.
int enumerateknotsfull(Sim& s, Macrostate& m);

}  // namespace tolvane
