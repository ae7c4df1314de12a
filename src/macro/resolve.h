// Resolution of a macrostate into its microstates.
#pragma once
#include <memory>

#include "common/status.h"

#include "macro/context.h"
#include "macro/macrostate.h"

namespace tolvane {

// The internal errors of resolution as its int results (common/status.h).
inline constexpr int kBadList = errorcode(EngineError::badlist);
inline constexpr int kUnmatched = errorcode(EngineError::unmatched);
inline constexpr int kBadNesting = errorcode(EngineError::badnesting);
inline constexpr int kFirstStem = errorcode(EngineError::firststem);
inline constexpr int kSecondStem = errorcode(EngineError::secondstem);

// Returns nmicro (>= 1), 0 when m has no microstate (a miss), or a negative
// internal error (-1, -2, -3, -30, -31).
[[nodiscard]] int resolve(MacroContext& s, Macrostate& m);
// The same with m's cache key already made (null: made here); `used`, if
// given, receives the kept resolution m was given (left alone when none
// was kept).
[[nodiscard]] int resolvekeyed(MacroContext& s, Macrostate& m, const ResolveKey* key,
                               std::shared_ptr<const Resolution>* used = nullptr);
// Gives a new m the kept resolution r: m as the computation left it, the
// counters changed and the observer told as the computation did. Returns
// what resolve would.
int replayresolution(MacroContext& s, Macrostate& m, const Resolution& r);
// What taking r changes beyond m: the counters, and the observer told of m
// (which holds r's results).
void countresolution(MacroContext& s, const Macrostate& m, const Resolution& r);
// The cache key of a macrostate with this list and count in the current
// window; false when the list names a helix the table does not have.
bool resolvekey(const MacroContext& s, const Brackets& brackets, int nbrackets, int hypohelices,
                ResolveKey& key);
// Records the configuration in s.work's candidates (and knottable) as a new
// microstate of m unless it duplicates one. Returns 0, -30 or -31.
// The microstates are held in s.work until gathermicro makes them m's list
// (frozen, newest first); the enumerations below end with it.
[[nodiscard]] int addmicro(MacroContext& s, Macrostate& m);
void gathermicro(MacroContext& s, Macrostate& m);
// Boltzmann weights of m's microstates and its energy G.
void weigh(Macrostate& m);
// The energies of a list's microstates, in list order.
EnergyList energiesof(const MicroList& list);
// Gives a resolved m of the store that holds no microstates (see
// Macrostate) its microstates again: from the cache, or resolved once more
// without counting anything. The window must be the one m was resolved in.
void restoremicrostates(MacroContext& s, Macrostate& m);
inline void ensuremicrostates(MacroContext& s, Macrostate& m) {
  if (m.status != kNew && m.nmicro != 0 && m.microstates.empty()) restoremicrostates(s, m);
}
// m's energies: its own, those of its microstates (a macrostate put
// together by hand), or (when the store keeps no energies for it) the
// cache's or those of a resolution made on the side; m is left as it is.
EnergyList energiesfor(MacroContext& s, const Macrostate& m);

// The two enumerations, called by resolve after the bounds are reconciled;
// each ends by gathering what it recorded into m's list. Return 0 normally, or what resolve must return at once: 0-with-miss is
// reported as kEnumMiss, internal errors as their negative number.
inline constexpr int kEnumMiss = 1;
[[nodiscard]] int enumeratenested(MacroContext& s, Macrostate& m);
// The same enumeration trying every combination of splits in turn, as the
// pruned one must behave (the reference its tests compare with).
[[nodiscard]] int enumeratenestedfull(MacroContext& s, Macrostate& m);
[[nodiscard]] int enumerateknots(MacroContext& s, Macrostate& m);
// The same enumeration trying every configuration that passes the cheap
// tests, the reference for the pruned one.
[[nodiscard]] int enumerateknotsfull(MacroContext& s, Macrostate& m);

}  // namespace tolvane
