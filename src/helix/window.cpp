// The helices that can form inside the current window, and the rebuild of
// the helix set once the window covers every excluded segment.
#include "helix/window.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "driver/sim.h"
#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "macro/macrostate.h"
#include "report/format.h"

namespace tolvane {

int selectwindow(Sim& s) {
  Window& w = s.win;
  w.tlist.clear();
  const int64_t hh = s.p.HH;
  const int n = s.helices.count();
  for (int k = 1; k <= n; ++k) {
    const Helix& h = s.helices[k];
    // The innermost HH pairs must lie inside; the outer pairs may not.
    if (h.b >= w.xwin + hh - 1 && h.c <= w.ywin - hh + 1) w.tlist.push_back(k);
  }
  return w.count();
}

namespace {

// The first helix of the current table that contains old helix o on the
// same diagonal, or 0.
int successor(const HelixTable& t, const Helix& o) {
  for (int r = 1; r <= t.count(); ++r) {
    const Helix& h = t[r];
    if (h.a <= o.a && o.b <= h.b && h.c <= o.c && o.d <= h.d && h.b + h.c == o.b + o.c) return r;
  }
  return 0;
}

}  // namespace

int reestablish(Sim& s, Macrostate* current) {
  HelixTable old;
  std::swap(old, s.helices);
  s.rel.clear();
  s.helices.clear();
  if (findhelices(s, 1) == -1) return -1;
  if (s.helices.count() == 0) {
    outf(s.console, "No helices found\n");
    return -1;
  }
  involvement(s);
  helixrelation(s);

  if (current != nullptr) {
    // Each entry is mapped once, by its old helix number; entries of a helix
    // without a successor are dropped and the rest close up in order.
    Brackets mapped{};
    int kept = 0;
    const int used = current->nbrackets < kMaxBrackets ? current->nbrackets : kMaxBrackets;
    for (int e = 0; e < used; ++e) {
      const int entry = current->brackets[static_cast<size_t>(e)];
      const int o = std::abs(entry);
      const int r = (o >= 1 && o <= old.count()) ? successor(s.helices, old[o]) : 0;
      if (r == 0) continue;
      mapped[static_cast<size_t>(kept++)] = static_cast<int16_t>(entry < 0 ? -r : r);
    }
    const int removed = used - kept;
    current->brackets = mapped;
    current->nbrackets = kept;
    current->hypohelices -= removed / 2;
  }
  return 0;
}

}  // namespace tolvane
