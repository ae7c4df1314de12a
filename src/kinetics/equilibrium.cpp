// The equilibrium mode's listing: the macrostates visited inside the
// analysis window, ranked by energy or by frequency, written to the HTML
// file as macrostate lines with their diagrams.
#include "kinetics/equilibrium.h"

#include <algorithm>
#include <new>

#include "driver/nomemory.h"
#include "driver/sim.h"
#include "macro/macrostate.h"
#include "report/html.h"

namespace tolvane {

std::vector<Macrostate*> eqranking(Sim& s) {
  const int room = s.p.ji > 0 ? s.p.ji : 0;
  std::vector<Macrostate*> ranked;
  try {
    ranked.reserve(static_cast<size_t>(room));
  } catch (const std::bad_alloc&) {
    nomemory(s, "MAIN #1");
  } catch (const std::length_error&) {
    nomemory(s, "MAIN #1");
  }
  for (Macrostate* m = s.store.head; m && static_cast<int>(ranked.size()) < room; m = m->next)
    if (m->eqvisits != 0) ranked.push_back(m);

  // Ties in both keys keep the newest-first order of the store.
  if (s.p.jf == 0)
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

void eqlisting(Sim& s) {
  const std::vector<Macrostate*> ranked = eqranking(s);
  const int shown = std::min(s.p.j, static_cast<int>(ranked.size()));
  for (int k = 1; k <= shown; ++k) {
    htmlmacro(s, k, *ranked[static_cast<size_t>(k - 1)]);
    htmldiagram(s, *ranked[static_cast<size_t>(k - 1)], k);
  }
}

}  // namespace tolvane
