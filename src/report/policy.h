// Policy: what the report, the console and the HTML file show, decided once
// from the -O and -OH bits (and EQ mode) for every writer that asks.
#pragma once
#include "common/outputbits.h"
#include "common/params.h"

namespace tolvane {

struct Policy {
  bool digest = false;         // window statistics lines (-O1) in place of the trace
  bool macrostates = false;    // the window helix list and the macrostate trace
  int windowlist = 0;          // writereport mode of the window helix list
  int macroflags = 0;          // macrotrace flags: bracket line, microstate lines
  bool resolutiontime = false; // "Macrostate resolution" after each window
  bool steps = false;          // the step trace with F's terms
  bool reestablish = false;    // the note when the helices are re-established
  int helixlist = 0;           // writereport mode of the helix list
  bool unresolvable = false;   // the note when a window's macrostate has no microstate
  bool htmlsteps = false;      // a macrostate line for every step
  bool htmldiagram = false;    // and its diagram
};

// The -OH bits the HTML file follows: labels and diagrams in EQ mode.
inline int htmlbits(const Params& p) {
  return p.eqmode() ? htmlbit::labels | htmlbit::diagram : p.html;
}

inline Policy policyof(const Params& p) {
  Policy pol;
  const int out = p.out;
  pol.digest = (out & outbit::digest) != 0;
  pol.macrostates = out != 0 && !pol.digest;
  pol.windowlist = out & outbit::windowlist;
  pol.macroflags = out & (outbit::macro | outbit::micro);
  pol.resolutiontime =
      !pol.digest &&
      (out & (outbit::windowlist | outbit::macro | outbit::micro | outbit::steps)) != 0;
  pol.steps = (out & outbit::steps) != 0;
  pol.reestablish = out != 0;
  pol.helixlist = out & outbit::helices;
  pol.unresolvable = out > (outbit::digest | outbit::helices);
  const int html = htmlbits(p);
  pol.htmlsteps = !p.eqmode() && html != 0 && (html & htmlbit::finals) == 0;
  pol.htmldiagram = (html & htmlbit::diagram) != 0;
  return pol;
}

}  // namespace tolvane
