// Run bookkeeping in the report: the HTML run header, the result line of
// each run with the running fraction, and the closing summary with the
// equilibrium listing.
//
// Sections: run header; run result; summary.
#include "report/results.h"

#include <cstdint>
#include <cstdio>

#include <algorithm>
#include <vector>

#include "common/format.h"
#include "common/outputbits.h"
#include "kinetics/equilibrium.h"
#include "kinetics/sim.h"
#include "macro/resolve.h"
#include "kinetics/runloop.h"
#include "report/html.h"
#include "report/policy.h"
#include "report/reporter.h"

namespace tolvane {

// ---- run header ------------------------------------------------------------

void runheader(Reporter& w, int r) {
  const Sim& s = w.s;
  const int html = htmlbits(s.p), runs = runsof(s.p);
  // In finals mode the runs get neither this header nor the HTML result line in runresult().
  if (html == 0 || runs <= 0 || (html & htmlbit::finals) != 0) return;
  // The link targets are the anchors runresult() writes: run r leaves anchor r + 1 just ahead of
  // its closing lines, and the header of run r + 1 follows those. With 5 runs, End in run 0 points
  // to #5, left by run 4; in run 3, Last points to #2 and Next to #4.
  if (r == 0)
    outf(w.html,
         "<span class=A>Run %d ( <a href=\"#%d\">End</a> <a href=\"#%d\">Next</a> )</span><br>\n",
         0, runs, 1);
  else
    outf(w.html, "<span class=A>Run %d ( <a href=\"#%d\">Last</a> <a href=\"#%d\">Next</a> )</span><br>\n",
         r, r - 1, r + 1);
}

// ---- run result ------------------------------------------------------------

void runresult(Reporter& w, const RunTotals& t, int r, bool terminated) {
  const Sim& s = w.s;
  const Params& p = s.p;
  const RunState& run = s.run;
  // The clock is read before anything is drawn, so the time spent writing the final macrostate is
  // not counted in the run's seconds.
  const time_t end = w.now();
  const int html = htmlbits(p);
  // EQ mode has no result line for a run; summary() lists the ranked macrostates instead.
  if (!p.eqmode()) {
    if (html != 0 && runsof(p) > 0) outf(w.html, "<a name=\"%d\"></a>\n", r + 1);
    // Without a current macrostate the drawing is skipped, but the result lines below are still
    // written.
    if ((html & htmlbit::fresh) != 0 && run.current) {
      // The final macrostate is drawn as the window stood before the last step.
      const int ywin = s.win.ywin - 1;
      // In finals mode the drawing gets the number r + 1, the same as the anchor above (1 for run
      // 0); otherwise it gets 0.
      htmlmacro(w, (html & htmlbit::finals) ? r + 1 : 0, *run.current, ywin);
      // The marker tells the run's outcome, not the lowered window's.
      if (html & htmlbit::diagram)
        htmldiagram(w, *run.current, 0, terminated ? RunEnd::terminated : RunEnd::antiterminated,
                    ywin);
    }
    // A terminated run shows one step more than run.events, in line with the number
    // tracedisengage() prints: 120 events read as 121 when terminated and as 120 when
    // anti-terminated.
    const int steps = run.events + (terminated ? 1 : 0);
    const double secs = static_cast<double>(end - w.runstart);
    // t already includes this run and r counts from 0, so r + 1 runs are done: after run 3 with
    // t.Y at 3 the fraction is 3/4, shown as [0.750].
    const double fraction = static_cast<double>(t.Y) / static_cast<double>(r + 1);
    if (terminated) {
      outf(w.report,
           "%4d:      Terminated at position x=%3d(%c) y=%3d after %6d iterations (%d overruns,%2d "
           "knots) %.0f/%.1f s [%.3f]\n",
           r, s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime,
           fraction);
      outf(w.console, "%4d:      Terminated x=%3d(%c) y=%3d:%9d iter (ov%d kn%d) %.0f/%.1f s [%.3f]\n",
           r, s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime,
           fraction);
    } else {
      outf(w.report,
           "%4d: Anti-terminated at position x=%3d(%c) y=%3d after %6d iterations (%d overruns,%2d "
           "knots) %.0f/%.1f s [%.3f]\n",
           r, s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime,
           fraction);
      outf(w.console, "%4d: Anti-terminated x=%3d(%c) y=%3d:%9d iter (ov%d kn%d) %.0f/%.1f s [%.3f]\n",
           r, s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime,
           fraction);
    }
    // The HTML line has no running fraction; that appears in the report and on the console only.
    if (html != 0 && (html & htmlbit::finals) == 0) {
      if (terminated)
        outf(w.html,
             "<br>\n<span class=A>Terminated at position x=%d(%c) y=%d after %d iterations (%d "
             "overruns, %d knots) %.0f/%.1f s</span><br><br>",
             s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime);
      else
        outf(w.html,
             "<br>\n<span class=A>Anti-terminated at position x=%d(%c) y=%d after %d iterations (%d "
             "overruns, %d knots) %.0f/%.1f s</span><br><br>",
             s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime);
    }
    // The window lines and the trace are buffered until here.
    if (w.report) std::fflush(w.report);
    // The null tests matter: fflush on a null pointer would flush every open output stream of the
    // process.
    if (w.console) std::fflush(w.console);
  }
}

// ---- summary ---------------------------------------------------------------

void summary(Reporter& w, const RunTotals& t) {
  const Sim& s = w.s;
  const Params& p = s.p;
  const int html = htmlbits(p), runs = runsof(p);
  // With no runs there is no probability to give and the division by runs must not happen; the
  // resolve statistics below are written all the same.
  if (runs > 0) {
    // Measured from the start of run 0, so this covers all runs together, unlike the seconds in
    // the result lines.
    const double secs = static_cast<double>(w.now() - w.start);
    const double prob = static_cast<double>(t.Y) / static_cast<double>(runs);
    // Widened because "%lld" needs exactly a long long in a variable argument list.
    const long long O = t.O, I = t.I;
    outf(w.report,
         "Probability of termination: %5.3f (Y=%d N=%d O=%lld I=%lld R=%d S=%d X=%d) Time=%.0f/%.1f "
         "s\n",
         prob, t.Y, t.N, O, I, t.R, t.S, t.X, secs, t.simtime);
    outf(w.console,
         "P(termination)=%5.3f (Y=%d N=%d O=%lld I=%lld R=%d S=%d X=%d) Time=%.0f/%.1f s\n", prob,
         t.Y, t.N, O, I, t.R, t.S, t.X, secs, t.simtime);
    if (w.report) std::fflush(w.report);
    if (html != 0) {
      outf(w.html,
           "<br>\n<span class=A>Probability of termination: %5.3f (Y=%d N=%d O=%lld I=%lld R=%d "
           "S=%d X=%d) Time=%.0f/%.1f s ",
           prob, t.Y, t.N, O, I, t.R, t.S, t.X, secs, t.simtime);
      // Finals mode has no run headers to jump to, so the links are left out. With 5 runs, Last
      // points to #4, the anchor left by run 3. The span stays open until the line after, which
      // closes it in both cases.
      if ((html & htmlbit::finals) == 0)
        outf(w.html, "( <a href=\"#%d\">Last</a> <a href=\"#0\">Begin</a> )", runs - 1);
      outf(w.html, "</span><br>\n");
    }
  }

  if (p.eqmode()) eqlisting(w);

  const Counters& c = s.counters;
  const long long knots = t.knots;
  // The first operand is widened before adding, so two large int counters cannot overflow the sum.
  const int64_t tries = int64_t{c.resolvehits} + c.resolvemisses;
  // No lookups at all print as 0.00% instead of dividing by zero; 25 misses and 75 hits give
  // 25.00%.
  const double miss =
      tries == 0 ? 0.0 : static_cast<double>(c.resolvemisses) * 100 / static_cast<double>(tries);
  outf(w.report,
       "Resolve miss: %d  hit: %d (%.2f%%)  Pseudoknots: %lld (%d;%d)\n"
       "===================================================================\n\n",
       c.resolvemisses, c.resolvehits, miss, knots, c.knotstried, c.knotsresolved);
  outf(w.console, "Resolve miss: %d  hit: %d (%.2f%%)  Pseudoknots: %lld (%d;%d)\n",
       c.resolvemisses, c.resolvehits, miss, knots, c.knotstried, c.knotsresolved);
  if (w.report) std::fflush(w.report);
}

// ---- equilibrium listing -----------------------------------------------------

void eqlisting(Reporter& w) {
  int k = 0;
  // Everything in eqranked is listed, in its order and with no limit applied here, so the ranking
  // must already be sorted and cut to length.
  for (const Macrostate* m : w.s.eqranked) {
    // k is raised before its first use, so the listing counts from 1, and the diagram on the next
    // line carries the same number as its macrostate.
    htmlmacro(w, ++k, *m);
    htmldiagram(w, *m, k);
  }
}

}  // namespace tolvane
