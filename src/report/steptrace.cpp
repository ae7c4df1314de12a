// The step trace (-O32): the report takes counts and absolute rates, the
// console the fractions only.
//
// Sections: helpers; the step; F's terms; the shifts.
#include "report/steptrace.h"

#include <cstdio>

#include "common/format.h"
#include "kinetics/sim.h"
#include "report/trace.h"

namespace tolvane {

// ---- helpers ---------------------------------------------------------------

namespace {

// A macrostate's helix list as its signed bracket entries, each "%d ".
void putbrackets(FILE* f, const Macrostate& m) {
  for (int k = 0; k < m.nbrackets && k < kMaxBrackets; ++k)
    outf(f, "%d ", static_cast<int>(m.brackets[static_cast<size_t>(k)]));
}

double seconds(time_t later, time_t earlier) { return static_cast<double>(later - earlier); }

void traceneighbours(Sim& s, const Macrostate& m, double total) {
  outf(s.report, "[%d-]", m.nminus());
  for (int i = 0; i < m.nminus(); ++i) {
    const double rate = m.minusrate[static_cast<size_t>(i)];
    outf(s.report, " {");
    putbrackets(s.report, *m.minus[static_cast<size_t>(i)]);
    outf(s.report, "}=%5.3f(%7.3e)", rate / total, rate);
  }
  outf(s.report, " [%d+]", m.nplus());
  for (int i = 0; i < m.nplus(); ++i) {
    const double rate = m.plusrate[static_cast<size_t>(i)];
    outf(s.report, " {");
    putbrackets(s.report, *m.plus[static_cast<size_t>(i)]);
    outf(s.report, "}=%5.3f(%7.3e)", rate / total, rate);
  }
  for (int i = 0; i < m.nminus(); ++i) {
    outf(s.console, " {");
    putbrackets(s.console, *m.minus[static_cast<size_t>(i)]);
    outf(s.console, "}=%5.3f", m.minusrate[static_cast<size_t>(i)] / total);
  }
  for (int i = 0; i < m.nplus(); ++i) {
    outf(s.console, " {");
    putbrackets(s.console, *m.plus[static_cast<size_t>(i)]);
    outf(s.console, "}=%5.3f", m.plusrate[static_cast<size_t>(i)] / total);
  }
}

void flushreport(Sim& s) {
  if (s.report) std::fflush(s.report);
}

}  // namespace

// ---- the step --------------------------------------------------------------

void tracestep(Sim& s, const Macrostate& m) {
  const RunState& run = s.run;
  outf(s.report, "%05d(%.0f/%.3f s) %+7.3e {", run.events, seconds(s.now(), run.runstart),
       run.simtime, m.G * s.p.RT);
  putbrackets(s.report, m);
  outf(s.report, "} ");
  outf(s.console, "%05d) %+7.3e {", run.events, m.G * s.p.RT);
  putbrackets(s.console, m);
  outf(s.console, "} ");
}

void tracerates(Sim& s, const Macrostate& m, const StepRates& r) {
  const RunState& run = s.run;
  const bool eq = s.p.eqmode();
  const double total = r.total;
  if (!eq) {
    outf(s.report, "{Rib}=%5.3f(%7.3e) {Pol}=%5.3f(%7.3e) ", run.ribrate / total, run.ribrate,
         run.polrate / total, run.polrate);
    outf(s.console, "{F=%.3f} {Rib}=%5.3f {Pol}=%5.3f ", run.F, run.ribrate / total,
         run.polrate / total);
    if (r.urun) {
      outf(s.report, "{Ur}=%5.3f(%7.3e) ", run.urrate / total, run.urrate);
      outf(s.console, "{Ur}=%5.3f ", run.urrate / total);
    }
  }
  if (r.neighbours) {
    traceneighbours(s, m, total);
  } else if (!eq) {
    outf(s.report, "Forced window change due to iteration limit");
    outf(s.console, "Forced window change due to iteration limit");
  }
}

void tracedraw(Sim& s, const Macrostate& m, double eta, double xi) {
  if (!s.p.eqmode()) outf(s.report, " eta=%.4f xi=%.4f\n", eta, xi);
  outf(s.console, "\n");
  tracediagram(s, m);
  flushreport(s);
}

// ---- F's terms -------------------------------------------------------------

void FTraceWriter::begin() { outf(s_.report, "F={"); }
void FTraceWriter::microstate() { outf(s_.report, "("); }
void FTraceWriter::term(double fk, double pv, double pb, int r) {
  outf(s_.report, "fk=%.3f,p=%.3f,pb=%.3f,r=%d ", fk, pv, pb, r);
}
void FTraceWriter::microend(double Fs, double weight) {
  outf(s_.report, ")=%.3f*%.3f ", Fs, weight);
}
void FTraceWriter::end(double F) { outf(s_.report, "}=%.3f ", F); }

// ---- the shifts ------------------------------------------------------------

void tracepolymerase(Sim& s) {
  const Window& w = s.win;
  const int polylen = s.p.polylen;
  outf(s.report, "%05d) Polymerase shifts per nucleotide (y=%d z=%d)\n", s.run.events, w.ywin,
       w.ywin + polylen);
  outf(s.console, "%05d) Polymerase shifts per nucleotide (x=%d y=%d z=%d)\n", s.run.events,
       w.xwin, w.ywin, w.ywin + polylen);
  flushreport(s);
}

void tracedisengage(Sim& s) {
  const int front = s.win.ywin + s.p.polylen;
  outf(s.report, "%05d) Polymerase disengages from position %d\n", s.run.events + 1, front);
  outf(s.console, "%05d) Polymerase disengages from position %d\n", s.run.events + 1, front);
  flushreport(s);
}

void traceribosome(Sim& s) {
  const Window& w = s.win;
  const int ribolen = s.p.ribolen;
  outf(s.report, "%05d) Ribosome shifts per codon (c=%d x=%d)\n", s.run.events, w.xwin - ribolen,
       w.xwin);
  outf(s.console, "%05d) Ribosome shifts per codon (c=%d x=%d y=%d)\n", s.run.events,
       w.xwin - ribolen, w.xwin, w.ywin);
  flushreport(s);
}

void traceovertake(Sim& s) {
  const Window& w = s.win;
  outf(s.report, "Ribosome overtakes polymerase (x=%d y=%d)\n", w.xwin, w.ywin);
  outf(s.console, "Ribosome overtakes polymerase (x=%d y=%d)\n", w.xwin, w.ywin);
  flushreport(s);
}

}  // namespace tolvane
