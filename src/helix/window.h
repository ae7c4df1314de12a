// Window: the stretch of the transcript between ribosome and polymerase.
#pragma once
#include <vector>

#include "common/params.h"
#include "common/sequence.h"
#include "common/status.h"
#include "helix/helix.h"
#include "helix/relation.h"

namespace tolvane {

struct Window {
  int xwin = 0;            // first position (ribosome side)
  int ywin = 0;            // last position (polymerase side)
  int wlen = 0;            // ywin - xwin + 1
  std::vector<int> tlist;  // helices inside the window, ascending
  int count() const { return static_cast<int>(tlist.size()); }
};

// Refills win.tlist for its xwin, ywin: the helices whose innermost HH
// pairs lie inside. Returns the count.
int selectwindow(Window& win, const HelixTable& helices, int HH);
// Rebuilds the helix model with the excluded segments honoured: the table,
// its involvement index and relations; `old` receives the table replaced.
// Fails with toomanyhelices or nohelices.
Outcome rebuildhelices(const Params& p, const Sequence& seq, HelixTable& helices,
                       InvolvementIndex& inv, RelationMatrix& rel, HelixTable& old);

}  // namespace tolvane
