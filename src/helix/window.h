// Window: the stretch of the transcript between ribosome and polymerase.
#pragma once
#include <vector>

namespace tolvane {

struct Sim;
struct Macrostate;

struct Window {
  int xwin = 0;            // first position (ribosome side)
  int ywin = 0;            // last position (polymerase side)
  int wlen = 0;            // ywin - xwin + 1
  std::vector<int> tlist;  // helices inside the window, ascending
  int count() const { return static_cast<int>(tlist.size()); }
};

// Refills s.win.tlist for the current xwin, ywin; returns its count.
int selectwindow(Sim& s);
// Rebuilds the helix table with the excluded segments honoured and
// renumbers `current` (may be null). Returns 0, or -1 (too many / none).
int reestablish(Sim& s, struct Macrostate* current);

}  // namespace tolvane
