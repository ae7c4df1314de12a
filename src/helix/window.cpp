// The helices that can form inside the current window, and the rebuild of
// the helix set once the window covers every excluded segment.
#include "helix/window.h"

#include <cstdint>
#include <utility>

#include "helix/findhelices.h"
#include "helix/helixrelation.h"

namespace tolvane {

int selectwindow(Window& w, const HelixTable& helices, int HH) {
  w.tlist.clear();
  const int64_t hh = HH;
  const int n = helices.count();
  for (int k = 1; k <= n; ++k) {
    const Helix& h = helices[k];
    // The innermost HH pairs must lie inside; the outer pairs may not.
    if (h.b >= w.xwin + hh - 1 && h.c <= w.ywin - hh + 1) w.tlist.push_back(k);
  }
  return w.count();
}

Outcome rebuildhelices(const Params& p, const Sequence& seq, HelixTable& helices,
                       InvolvementIndex& inv, RelationMatrix& rel, HelixTable& old) {
  old = HelixTable{};
  std::swap(old, helices);
  rel.clear();
  helices.clear();
  if (Outcome found = findhelices(p, seq, helices, Excluded::honoured); !found.ok()) return found;
  if (helices.count() == 0) return failure(Status::nohelices, "No helices found");
  involvement(seq, helices, inv);
  helixrelation(p, helices, rel);
  return {};
}

}  // namespace tolvane
