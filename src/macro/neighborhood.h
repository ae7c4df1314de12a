// The neighbourhood of a macrostate and the rates to its neighbours.
#pragma once
#include "common/status.h"

#include "macro/context.h"
#include "macro/macrostate.h"

namespace tolvane {

// The internal errors of the neighbourhood as its int results
// (common/status.h): m already has s.maxplus plus or kMaxMinus minus
// neighbours; m was never resolved.
inline constexpr int kNeighboursFull = errorcode(EngineError::neighboursfull);
inline constexpr int kUnresolved = errorcode(EngineError::unresolved);

// Expands a resolved m into its minus and plus neighbours. Returns 0,
// kUnresolved, or the first error of tryminus / tryplus (told to the
// observer on its way up).
[[nodiscard]] int expandneighbourhood(MacroContext& s, Macrostate& m);
[[nodiscard]] inline int neighborhood(MacroContext& s, Macrostate& m) {
  return m.status == kExpanded ? 0 : expandneighbourhood(s, m);
}
// key: a candidate with one hypohelix more than m; places, if known: where
// its two new entries stand. Returns 0, kNeighboursFull, or a negative
// resolution error.
[[nodiscard]] int tryplus(MacroContext& s, Brackets& key, Macrostate& m,
                          const int* places = nullptr);
// key: m's brackets less one hypohelix (merged in place). Returns 0,
// kNeighboursFull, or a negative resolution error.
[[nodiscard]] int tryminus(MacroContext& s, Macrostate& m, Brackets& key);
// Expands m from a kept neighbourhood: every candidate looked up in the
// store, found or created (and resolved) as tryplus / tryminus would, and
// entered with its kept rate. Returns what neighborhood() would.
[[nodiscard]] int replayneighbours(MacroContext& s, Macrostate& m, const Neighbourhood& kept);

}  // namespace tolvane
