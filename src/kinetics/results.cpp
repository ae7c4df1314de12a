// Run bookkeeping: the HTML run header, the result line of each run with
// the counters over all runs, and the closing summary.
//
// Sections: run header; run result; summary.
#include "kinetics/results.h"

#include <cstdio>

#include "driver/sim.h"
#include "kinetics/equilibrium.h"
#include "report/format.h"
#include "report/html.h"

namespace tolvane {

// ---- run header ------------------------------------------------------------

void runheader(Sim& s, int r) {
  const Params& p = s.p;
  if (p.html == 0 || p.z <= 0 || (p.html & 32) != 0) return;
  // The anchors come from runresult, which names the end of run r as r + 1. Next therefore lands
  // where the following run starts, Last where the previous one starts, and End at p.z, behind the
  // final run.
  if (r == 0)
    outf(s.html, "<span class=A>Run %d ( <a href=\"#%d\">End</a> <a href=\"#%d\">Next</a> )</span><br>\n",
         0, p.z, 1);
  else
    outf(s.html, "<span class=A>Run %d ( <a href=\"#%d\">Last</a> <a href=\"#%d\">Next</a> )</span><br>\n",
         r, r - 1, r + 1);
}

// ---- run result ------------------------------------------------------------

void runresult(Sim& s, RunTotals& t, int r, bool terminated) {
  const Params& p = s.p;
  RunState& run = s.run;
  // Read before any output, so the time spent writing the HTML below is not charged to the run.
  const time_t end = s.now();
  // With p.j set, a run adds nothing but its simulated time to the totals; summary then calls
  // eqlisting.
  if (p.j == 0) {
    // Another mark is counted nowhere, so R + S + X can be less than the number of runs.
    switch (run.mark) {
      case 'r': t.R += 1; break;
      case 's': t.S += 1; break;
      case 'x': t.X += 1; break;
      default: break;
    }
    if (p.html != 0 && p.z > 0) outf(s.html, "<a name=\"%d\"></a>\n", r + 1);
    if ((p.html & 8) != 0 && run.current) {
      // The drawing calls receive s and so see the window one position shorter. The decrement must
      // be undone before the result lines below print ywin.
      s.win.ywin -= 1;
      htmlmacro(s, (p.html & 32) ? r + 1 : 0, *run.current);
      // The marker tells the run's outcome, not the lowered window's.
      if (p.html & 2)
        htmldiagram(s, *run.current, 0, terminated ? RunEnd::terminated : RunEnd::antiterminated);
      s.win.ywin += 1;
    }
    // The disengagement is a step that run.events has not counted yet: 120 events give 121
    // iterations for a terminated run and 120 otherwise. The recorder numbers its terminate row
    // the same way.
    const int steps = run.events + (terminated ? 1 : 0);
    if (terminated)
      t.Y += 1;
    else
      t.N += 1;
    const double secs = static_cast<double>(end - run.runstart);
    // Running share of terminated runs. r counts from 0, so r + 1 runs are done: one termination
    // by the end of run 3 prints 0.250. This needs t.Y already updated and the runs reported in
    // order.
    const double fraction = static_cast<double>(t.Y) / static_cast<double>(r + 1);
    if (terminated) {
      outf(s.report,
           "%4d:      Terminated at position x=%3d(%c) y=%3d after %6d iterations (%d overruns,%2d "
           "knots) %.0f/%.1f s [%.3f]\n",
           r, s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime,
           fraction);
      outf(s.console, "%4d:      Terminated x=%3d(%c) y=%3d:%9d iter (ov%d kn%d) %.0f/%.1f s [%.3f]\n",
           r, s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime,
           fraction);
    } else {
      outf(s.report,
           "%4d: Anti-terminated at position x=%3d(%c) y=%3d after %6d iterations (%d overruns,%2d "
           "knots) %.0f/%.1f s [%.3f]\n",
           r, s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime,
           fraction);
      outf(s.console, "%4d: Anti-terminated x=%3d(%c) y=%3d:%9d iter (ov%d kn%d) %.0f/%.1f s [%.3f]\n",
           r, s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime,
           fraction);
    }
    // Bit 32 drops this line just as it drops the header in runheader.
    if (p.html != 0 && (p.html & 32) == 0) {
      if (terminated)
        outf(s.html,
             "<br>\n<span class=A>Terminated at position x=%d(%c) y=%d after %d iterations (%d "
             "overruns, %d knots) %.0f/%.1f s</span><br><br>",
             s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime);
      else
        outf(s.html,
             "<br>\n<span class=A>Anti-terminated at position x=%d(%c) y=%d after %d iterations (%d "
             "overruns, %d knots) %.0f/%.1f s</span><br><br>",
             s.win.xwin, run.mark, s.win.ywin, steps, run.overruns, run.knots, secs, run.simtime);
    }
    t.I += steps;
    t.O += run.overruns;
    // Pushes out each result as its run ends. The null test matters because fflush on a null
    // pointer would flush every open output stream.
    if (s.report) std::fflush(s.report);
  }
  // Outside the p.j branch, so simulated time accumulates in both modes.
  t.simtime += run.simtime;
}

// ---- summary ---------------------------------------------------------------

void summary(Sim& s, const RunTotals& t) {
  const Params& p = s.p;
  // Also keeps the division by p.z below from dividing by zero.
  if (p.z > 0) {
    const double secs = static_cast<double>(s.now() - t.start);
    const double prob = static_cast<double>(t.Y) / static_cast<double>(p.z);
    // The %lld conversions require exactly long long, whatever integer type the totals use.
    const long long O = t.O, I = t.I;
    outf(s.report,
         "Probability of termination: %5.3f (Y=%d N=%d O=%lld I=%lld R=%d S=%d X=%d) Time=%.0f/%.1f "
         "s\n",
         prob, t.Y, t.N, O, I, t.R, t.S, t.X, secs, t.simtime);
    outf(s.console,
         "P(termination)=%5.3f (Y=%d N=%d O=%lld I=%lld R=%d S=%d X=%d) Time=%.0f/%.1f s\n", prob,
         t.Y, t.N, O, I, t.R, t.S, t.X, secs, t.simtime);
    if (s.report) std::fflush(s.report);
    if (p.html != 0) {
      outf(s.html,
           "<br>\n<span class=A>Probability of termination: %5.3f (Y=%d N=%d O=%lld I=%lld R=%d "
           "S=%d X=%d) Time=%.0f/%.1f s ",
           prob, t.Y, t.N, O, I, t.R, t.S, t.X, secs, t.simtime);
      // Last points to p.z - 1, the anchor written at the end of the run before the final one,
      // which is where the final run begins.
      if ((p.html & 32) == 0)
        outf(s.html, "( <a href=\"#%d\">Last</a> <a href=\"#0\">Begin</a> )", p.z - 1);
      outf(s.html, "</span><br>\n");
    }
  }

  if (p.j != 0) eqlisting(s);

  const Counters& c = s.counters;
  const long long knots = t.knots;
  // Widened before the addition, so the sum of two int counters cannot overflow.
  const int64_t tries = int64_t{c.resolvehits} + c.resolvemisses;
  // Without any lookup the rate is 0 instead of 0/0; 25 misses and 75 hits give 25.00.
  const double miss =
      tries == 0 ? 0.0 : static_cast<double>(c.resolvemisses) * 100 / static_cast<double>(tries);
  outf(s.report,
       "Resolve miss: %d  hit: %d (%.2f%%)  Pseudoknots: %lld (%d;%d)\n"
       "===================================================================\n\n",
       c.resolvemisses, c.resolvehits, miss, knots, c.knotstried, c.knotsresolved);
  outf(s.console, "Resolve miss: %d  hit: %d (%.2f%%)  Pseudoknots: %lld (%d;%d)\n",
       c.resolvemisses, c.resolvehits, miss, knots, c.knotstried, c.knotsresolved);
  if (s.report) std::fflush(s.report);
}

}  // namespace tolvane
