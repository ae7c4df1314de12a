// The equilibrium mode's ranking: the macrostates visited inside the
// analysis window, by energy or by frequency.
#include "kinetics/equilibrium.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "common/guard.h"
#include "kinetics/runloop.h"
#include "macro/macrostate.h"
#include "macro/store.h"

namespace tolvane {

std::vector<Macrostate*> eqranking(const Params& p, const MacrostateStore& store) {
  const int room = eqwindow(p);
  std::vector<Macrostate*> ranked;
  guarded("MAIN #1", [&] {
    try {
      ranked.reserve(static_cast<size_t>(room));
    } catch (const std::length_error&) {
      throw std::bad_alloc();
    }
  });
  for (Macrostate* m : newestfirst(store)) {
    if (static_cast<int>(ranked.size()) >= room) break;
    if (m->eqvisits != 0) ranked.push_back(m);
  }

  // Ties in both keys keep the newest-first order of the store.
  if (p.eqbyfreq == 0)
    std::stable_sort(ranked.begin(), ranked.end(), [](const Macrostate* a, const Macrostate* b) {
      if (a->G != b->G) return a->G < b->G;
      return a->eqvisits > b->eqvisits;
    });
  else
    std::stable_sort(ranked.begin(), ranked.end(), [](const Macrostate* a, const Macrostate* b) {
      if (a->eqvisits != b->eqvisits) return a->eqvisits > b->eqvisits;
      return a->G < b->G;
    });
  return ranked;
}

}  // namespace tolvane
