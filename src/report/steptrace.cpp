// The step trace (-O32): the report takes counts and absolute rates, the
// console the fractions only. Both are buffered: they are flushed at the
// end of each run.
//
// Sections: helpers; the step; F's terms; the shifts.
#include "report/steptrace.h"

#include <cstdio>

#include "common/format.h"
#include "kinetics/sim.h"
#include "report/reporter.h"
#include "report/trace.h"

namespace tolvane {

// ---- helpers ---------------------------------------------------------------

namespace {

// A macrostate's helix list as its signed bracket entries, each "%d ".
void putbrackets(FILE* f, const Macrostate& m) {
  // The second bound keeps the index within kMaxBrackets even if nbrackets is larger; entries
  // beyond it are not shown.
  for (int k = 0; k < m.nbrackets && k < kMaxBrackets; ++k)
    outf(f, "%d ", static_cast<int>(m.brackets[static_cast<size_t>(k)]));
}

double seconds(time_t later, time_t earlier) { return static_cast<double>(later - earlier); }

// Rates and neighbours are parallel arrays, so index i must mean the same neighbour in both. total
// must not be zero. A rate of 2000 in a total of 8000 reads "=0.250(2.000e+03)" in the report and
// "=0.250" on the console.
void traceneighbours(Reporter& w, const Macrostate& m, double total) {
  outf(w.report, "[%d-]", m.nminus());
  for (int i = 0; i < m.nminus(); ++i) {
    const double rate = m.minusrate[static_cast<size_t>(i)];
    outf(w.report, " {");
    putbrackets(w.report, *m.minus[static_cast<size_t>(i)]);
    outf(w.report, "}=%5.3f(%7.3e)", rate / total, rate);
  }
  outf(w.report, " [%d+]", m.nplus());
  for (int i = 0; i < m.nplus(); ++i) {
    const double rate = m.plusrate[static_cast<size_t>(i)];
    outf(w.report, " {");
    putbrackets(w.report, *m.plus[static_cast<size_t>(i)]);
    outf(w.report, "}=%5.3f(%7.3e)", rate / total, rate);
  }
  // The same neighbours once more for the console, without the [n-] and [n+] counts and the
  // absolute rates.
  for (int i = 0; i < m.nminus(); ++i) {
    outf(w.console, " {");
    putbrackets(w.console, *m.minus[static_cast<size_t>(i)]);
    outf(w.console, "}=%5.3f", m.minusrate[static_cast<size_t>(i)] / total);
  }
  for (int i = 0; i < m.nplus(); ++i) {
    outf(w.console, " {");
    putbrackets(w.console, *m.plus[static_cast<size_t>(i)]);
    outf(w.console, "}=%5.3f", m.plusrate[static_cast<size_t>(i)] / total);
  }
}


}  // namespace

// ---- the step --------------------------------------------------------------

void tracestep(Reporter& w, const Macrostate& m) {
  const Sim& s = w.s;
  const RunState& run = s.run;
  // Both lines are left open here: F's terms, the rates and the draw are appended by the later
  // calls of the same step, and tracedraw() writes the line end. Other output in between would
  // land in the middle of the line.
  outf(w.report, "%05d(%.0f/%.3f s) %+7.3e {", run.events, seconds(w.now(), w.runstart),
       run.simtime, m.G * s.p.RT);
  putbrackets(w.report, m);
  outf(w.report, "} ");
  outf(w.console, "%05d) %+7.3e {", run.events, m.G * s.p.RT);
  putbrackets(w.console, m);
  outf(w.console, "} ");
}

void tracerates(Reporter& w, const Macrostate& m, const StepRates& r) {
  const Sim& s = w.s;
  const RunState& run = s.run;
  const bool eq = s.p.eqmode();
  // The divisor of every fraction below, so it must not be zero: a rate of 3 in a total of 12
  // shows as 0.250.
  const double total = r.total;
  // EQ mode leaves out the ribosome, polymerase and U-run rates and goes straight to the
  // neighbours.
  if (!eq) {
    outf(w.report, "{Rib}=%5.3f(%7.3e) {Pol}=%5.3f(%7.3e) ", run.ribrate / total, run.ribrate,
         run.polrate / total, run.polrate);
    // F is given here for the console only; the report has it from FTraceWriter, which closes its
    // list of terms with the value.
    outf(w.console, "{F=%.3f} {Rib}=%5.3f {Pol}=%5.3f ", run.F, run.ribrate / total,
         run.polrate / total);
    if (r.urun) {
      outf(w.report, "{Ur}=%5.3f(%7.3e) ", run.urrate / total, run.urrate);
      outf(w.console, "{Ur}=%5.3f ", run.urrate / total);
    }
  }
  // Without neighbours the line says that the window was forced on; in EQ mode it then gets
  // nothing at all.
  if (r.neighbours) {
    traceneighbours(w, m, total);
  } else if (!eq) {
    outf(w.report, "Forced window change due to iteration limit");
    outf(w.console, "Forced window change due to iteration limit");
  }
}

void tracedraw(Reporter& w, const Macrostate& m, double eta, double xi) {
  const Sim& s = w.s;
  // eta and xi go to the report alone. In EQ mode this write is skipped, its newline included,
  // while the console line is ended in both modes.
  if (!s.p.eqmode()) outf(w.report, " eta=%.4f xi=%.4f\n", eta, xi);
  outf(w.console, "\n");
  tracediagram(w, m);
}

// ---- F's terms -------------------------------------------------------------

void FTraceWriter::begin() { outf(w_.report, "F={"); }
// Opens the bracket that microend() closes, so the two must come in pairs, with the term() calls
// between them and all of it between begin() and end().
void FTraceWriter::microstate() { outf(w_.report, "("); }
void FTraceWriter::term(double fk, double pv, double pb, int r) {
  outf(w_.report, "fk=%.3f,p=%.3f,pb=%.3f,r=%d ", fk, pv, pb, r);
}
// Fs and the weight are printed as factors, not multiplied: 0.5 and 0.3 give ")=0.500*0.300 ".
void FTraceWriter::microend(double Fs, double weight) {
  outf(w_.report, ")=%.3f*%.3f ", Fs, weight);
}
void FTraceWriter::end(double F) { outf(w_.report, "}=%.3f ", F); }

// ---- the shifts ------------------------------------------------------------

void tracepolymerase(Reporter& w) {
  const Sim& s = w.s;
  const Window& win = s.win;
  const int polylen = s.p.polylen;
  // z is the far end of the polymerase, derived from the window's end: y=100 with a polylen of 30
  // gives z=130.
  outf(w.report, "%05d) Polymerase shifts per nucleotide (y=%d z=%d)\n", s.run.events, win.ywin,
       win.ywin + polylen);
  outf(w.console, "%05d) Polymerase shifts per nucleotide (x=%d y=%d z=%d)\n", s.run.events,
       win.xwin, win.ywin, win.ywin + polylen);
}

void tracedisengage(Reporter& w) {
  const Sim& s = w.s;
  const int front = s.win.ywin + s.p.polylen;
  // Numbered one past run.events, which matches the step count runresult() gives a terminated run:
  // after 120 events the line starts with "00121)".
  outf(w.report, "%05d) Polymerase disengages from position %d\n", s.run.events + 1, front);
  outf(w.console, "%05d) Polymerase disengages from position %d\n", s.run.events + 1, front);
}

void traceribosome(Reporter& w) {
  const Sim& s = w.s;
  const Window& win = s.win;
  const int ribolen = s.p.ribolen;
  // c is the ribosome's other end, ribolen behind the window's start: x=40 with a ribolen of 15
  // gives c=25.
  outf(w.report, "%05d) Ribosome shifts per codon (c=%d x=%d)\n", s.run.events, win.xwin - ribolen,
       win.xwin);
  outf(w.console, "%05d) Ribosome shifts per codon (c=%d x=%d y=%d)\n", s.run.events,
       win.xwin - ribolen, win.xwin, win.ywin);
}

void traceovertake(Reporter& w) {
  const Sim& s = w.s;
  const Window& win = s.win;
  // Unlike the other shift lines this one carries no step number.
  outf(w.report, "Ribosome overtakes polymerase (x=%d y=%d)\n", win.xwin, win.ywin);
  outf(w.console, "Ribosome overtakes polymerase (x=%d y=%d)\n", win.xwin, win.ywin);
}

}  // namespace tolvane
