// Window: the stretch of the transcript between ribosome and polymerase.
#pragma once
#include <vector>

#include "common/params.h"
#include "common/sequence.h"
#include "common/status.h"
#include "helix/findhelices.h"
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

// Which helices a window edge admits, as bit sets over the helix numbers:
// byx[x] holds the helices whose innermost HH pairs start at or after x,
// byy[y] those whose innermost HH pairs end at or before y, for edges 0 to
// kMaxSeq + 1. Built for one helix table and HH.
struct WindowIndex {
  int HH = 0;
  int n = 0;         // helices 1..n
  size_t words = 0;  // 64-bit words per set
  std::vector<uint64_t> byx, byy;
  bool built() const { return words != 0; }
};
void buildwindowindex(const HelixTable& helices, int HH, WindowIndex& index);

// Refills win.tlist for its xwin, ywin: the helices whose innermost HH
// pairs lie inside. Returns the count. With an index built for these
// helices and HH the list comes from its sets (the same list).
int selectwindow(Window& win, const HelixTable& helices, int HH,
                 const WindowIndex* index = nullptr);
// The helix model of seq: the table of helices (the excluded segments
// ignored or honoured), its involvement index and its relations. The one
// builder, at the start and at re-establishment. Fails with toomanyhelices
// or nohelices ("No helices found").
Outcome helixmodel(const Params& p, const Sequence& seq, Excluded excluded, HelixTable& helices,
                   InvolvementIndex& inv, RelationMatrix& rel);
// Rebuilds the helix model with the excluded segments honoured; `old`
// receives the table replaced. Fails as helixmodel.
Outcome rebuildhelices(const Params& p, const Sequence& seq, HelixTable& helices,
                       InvolvementIndex& inv, RelationMatrix& rel, HelixTable& old);

}  // namespace tolvane
