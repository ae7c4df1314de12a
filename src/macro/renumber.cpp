// Carrying a macrostate over to a rebuilt helix table.
#include "macro/renumber.h"

#include <cstdlib>

namespace tolvane {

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

void renumber(Macrostate& m, const HelixTable& old, const HelixTable& now) {
  // Each entry is mapped once, by its old helix number; entries of a helix
  // without a successor are dropped and the rest close up in order.
  Brackets mapped{};
  int kept = 0;
  const int used = m.nbrackets < kMaxBrackets ? m.nbrackets : kMaxBrackets;
  for (int e = 0; e < used; ++e) {
    const int entry = m.brackets[static_cast<size_t>(e)];
    const int o = std::abs(entry);
    const int r = (o >= 1 && o <= old.count()) ? successor(now, old[o]) : 0;
    if (r == 0) continue;
    mapped[static_cast<size_t>(kept++)] = static_cast<int16_t>(entry < 0 ? -r : r);
  }
  const int removed = used - kept;
  m.brackets = mapped;
  m.nbrackets = kept;
  m.hypohelices -= removed / 2;
}

}  // namespace tolvane
