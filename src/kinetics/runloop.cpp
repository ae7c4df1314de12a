// The stochastic runs: run start, window step, macrostate step, event
// selection and event actions, then the closing lines.
//
// Sections: helpers; event selection; run start; window step; macrostate
// step (rates, trace, draw, time step, event); simulate.
#include "kinetics/runloop.h"

#include <cmath>
#include <cstdio>

#include "driver/sim.h"
#include "helix/knot.h"
#include "helix/window.h"
#include "kinetics/results.h"
#include "kinetics/ribosome.h"
#include "kinetics/rng.h"
#include "kinetics/runrecord.h"
#include "kinetics/runstep.h"
#include "kinetics/solution.h"
#include "macro/neighborhood.h"
#include "macro/resolve.h"
#include "macro/store.h"
#include "report/format.h"
#include "report/html.h"
#include "report/textreport.h"
#include "report/trace.h"

namespace tolvane {

// ---- helpers ---------------------------------------------------------------

namespace {

// A macrostate's helix list as its signed bracket entries, each "%d ".
void putbrackets(FILE* f, const Macrostate& m) {
  for (int k = 0; k < m.nbrackets && k < kMaxBrackets; ++k)
    outf(f, "%d ", static_cast<int>(m.brackets[static_cast<size_t>(k)]));
}

bool validrng(int rng) { return rng == 0 || rng == 1 || rng == 2 || rng == 3 || rng == 5; }

double seconds(time_t later, time_t earlier) { return static_cast<double>(later - earlier); }

// An internal error: its line on the console, kept as the failure; rc back.
int fail(Sim& s, int rc, const std::string& line) {
  outf(s.console, "%s\n", line.c_str());
  s.failure = line;
  return rc;
}

bool allexcludedinside(const Sim& s) {
  const Params& p = s.p;
  for (int k = 0; k < p.nex && k < kMaxExcluded; ++k)
    if (p.exstart[k] < s.win.xwin || p.exend[k] > s.win.ywin) return false;
  return true;
}

// The neighbour lines of the step trace: report with counts and absolute
// rates, console with the fractions only.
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

}  // namespace

bool onurun(const Sim& s, int pos) {
  return pos >= 1 && pos <= s.seq.N && pos < static_cast<int>(s.urun.size()) &&
         s.urun[static_cast<size_t>(pos)] != 0;
}

// ---- event selection -------------------------------------------------------

Event selectevent(const Sim& s, const Macrostate& m, double threshold, bool urun,
                  bool eqmode) {
  const RunState& r = s.run;
  const bool noneighbour = m.nminus() == 0 && m.nplus() == 0;
  double sum = 0;
  if (!eqmode) {
    sum = r.polrate;
    if (sum >= threshold) return {EventKind::polymerase, -1};
    if (!urun) {
      if (r.ribrate == 0 && noneighbour) return {EventKind::polymerase, -1};
    } else {
      sum += r.urrate;
      if (sum >= threshold) return {EventKind::disengage, -1};
      if (r.ribrate == 0 && noneighbour) return {EventKind::disengage, -1};
    }
    sum += r.ribrate;
    if (sum >= threshold) return {EventKind::ribosome, -1};
    if (noneighbour) return {EventKind::ribosome, -1};
  }
  for (int i = 0; i < m.nminus(); ++i) {
    sum += m.minusrate[static_cast<size_t>(i)];
    if (sum >= threshold) return {EventKind::minus, i};
  }
  if (m.nplus() == 0) {
    if (m.nminus() > 0) return {EventKind::minus, m.nminus() - 1};
    return {EventKind::none, -1};
  }
  for (int i = 0; i < m.nplus(); ++i) {
    sum += m.plusrate[static_cast<size_t>(i)];
    if (sum >= threshold) return {EventKind::plus, i};
  }
  return {EventKind::plus, m.nplus() - 1};
}

// ---- run start -------------------------------------------------------------

void runstart(Sim& s, int r) {
  Params& p = s.p;
  RunState& run = s.run;
  freemacros(s);
  s.store.head = nullptr;
  run.current = nullptr;
  run.mark = 'x';
  run.runstart = s.now();
  run.simtime = 0;
  if (p.ji == 0 || p.ji > p.maxiter) p.ji = p.maxiter;
  for (int k = 1; k <= s.helices.count(); ++k) {
    s.helices[k].color = 0;
    s.helices[k].shown = 0;
  }
  runheader(s, r);
  s.win.xwin = p.ribolen + p.ribstart;
  s.win.ywin = p.polstart;
  run.knots = 0;
  run.overruns = 0;
  run.changes = 0;
  run.events = 0;
}

// ---- window step -----------------------------------------------------------

int windowstep(Sim& s) {
  const Params& p = s.p;
  RunState& run = s.run;
  Window& w = s.win;
  run.windowstart = s.now();
  w.wlen = w.ywin - w.xwin + 1;

  if (p.nex > 0 && allexcludedinside(s)) {
    const int rc = reestablish(s, run.current);
    if (rc != 0) return fail(s, rc, strf("Internal error REESTABLISH%d [%d]", rc, static_cast<int>(p.seed)));
    if (p.out != 0) {
      outf(s.console, "\nNew helices re-established at xwin=%d, ywin=%d\n", w.xwin, w.ywin);
      outf(s.report, "\nNew helices re-established at xwin=%d, ywin=%d\n", w.xwin, w.ywin);
      writereport(s, p.out & 2);
    }
  }

  if (selectwindow(s) == 0) {
    run.current = startmacro(s, nullptr);
  } else {
    run.current = startmacro(s, run.current);
    const int rc = resolve(s, *run.current);
    if (rc == 0) {
      if (p.out > 3) outf(s.console, "Can't resolve a macro - use empty one\n");
      run.current = startmacro(s, nullptr);
    } else if (rc < 0) {
      return fail(s, rc, strf("Internal error RESOLVE%d [%d]", rc, static_cast<int>(p.seed)));
    }
  }

  if (p.out != 0 && (p.out & 1) == 0) {
    writereport(s, p.out & 4);
    macrotrace(s, p.out & 24, *run.current);
  }
  if (p.out & 1) {
    run.diag = run.current->hypohelices;
  } else if (p.out & (4 | 8 | 16 | 32)) {
    outf(s.report, "   Macrostate resolution: %.0f s\n", seconds(s.now(), run.windowstart));
    if (s.report) std::fflush(s.report);
  }
  return 0;
}

// ---- macrostate step -------------------------------------------------------

Phase macrostep(Sim& s, RunTotals& t, int& err) {
  const Params& p = s.p;
  RunState& run = s.run;
  Window& w = s.win;
  const bool eq = p.j != 0;
  const bool trace = (p.out & 32) != 0;
  Macrostate& m = *run.current;

  // Visit, pseudoknots, neighbourhood.
  m.visits += 1;
  if (m.hypohelices > run.diag) run.diag = m.hypohelices;
  const int kc = knotcount(s, m.brackets, nullptr);
  if (kc > 0) {
    run.knots += kc;
    t.knots += kc;
  }
  const int nb = neighborhood(s, m);
  if (nb != 0) {
    err = fail(s, nb, strf("Error %d in NEIGHBORHOOD [%d]", nb, static_cast<int>(p.seed)));
    return Phase::error;
  }
  run.changes += 1;
  run.events += 1;
  if (eq && p.ji + run.changes >= p.maxiter) m.eqvisits += 1;

  if (trace) {
    outf(s.report, "%05d(%.0f/%.3f s) %+7.3e {", run.events, seconds(s.now(), run.runstart),
         run.simtime, m.G * p.RT);
    putbrackets(s.report, m);
    outf(s.report, "} ");
    outf(s.console, "%05d) %+7.3e {", run.events, m.G * p.RT);
    putbrackets(s.console, m);
    outf(s.console, "} ");
  }
  if (p.out & 1) run.walltime = seconds(s.now(), run.runstart);

  // Rates.
  double total = 0;
  const int front = w.ywin + p.polylen;
  const bool urun = !eq && onurun(s, front);
  if (!eq) {
    if (run.mark != 's') checkcodon(s, w.xwin - p.ribolen);
    const double F = fvalue(s, m);
    m.F = F;
    run.F = F;
    run.polrate = p.lapo - F;
    total = run.ribrate + run.polrate;
    if (urun) {
      run.urrate = F * p.laur / p.lapo;
      total += run.urrate;
    }
  }
  const bool neighbours = run.changes < p.maxiter;
  if (neighbours) {
    for (int i = 0; i < m.nminus(); ++i) total += m.minusrate[static_cast<size_t>(i)];
    for (int i = 0; i < m.nplus(); ++i) total += m.plusrate[static_cast<size_t>(i)];
  } else {
    run.overruns += 1;
  }

  if (!eq && p.html != 0 && (p.html & 32) == 0) {
    htmlmacro(s, run.events, m);
    if (p.html & 2) htmldiagram(s, m, run.events);
  }

  if (trace) {
    if (!eq) {
      outf(s.report, "{Rib}=%5.3f(%7.3e) {Pol}=%5.3f(%7.3e) ", run.ribrate / total, run.ribrate,
           run.polrate / total, run.polrate);
      outf(s.console, "{F=%.3f} {Rib}=%5.3f {Pol}=%5.3f ", run.F, run.ribrate / total,
           run.polrate / total);
      if (urun) {
        outf(s.report, "{Ur}=%5.3f(%7.3e) ", run.urrate / total, run.urrate);
        outf(s.console, "{Ur}=%5.3f ", run.urrate / total);
      }
    }
    if (neighbours) {
      traceneighbours(s, m, total);
    } else if (!eq) {
      outf(s.report, "Forced window change due to iteration limit");
      outf(s.console, "Forced window change due to iteration limit");
    }
  }

  // Draw.
  if (!validrng(p.rng)) {
    outf(s.report, "Unknown random number generator #%d", p.rng);
    s.failure = strf("Unknown random number generator #%d", p.rng);
    outf(s.console, "%s", s.failure.c_str());
    err = -1;
    return Phase::error;
  }
  double eta = 0, xi = 0;
  drawpair(s, eta, xi);
  const double threshold = eta * total;

  if (trace) {
    if (!eq) outf(s.report, " eta=%.4f xi=%.4f\n", eta, xi);
    outf(s.console, "\n");
    tracediagram(s, m);
    if (s.report) std::fflush(s.report);
  }

  // Time step.
  if (total > 1e-8 && neighbours)
    run.simtime = run.simtime - std::log(xi) / total;
  else
    run.simtime += 1e-8;

  // Event.
  if (eq && run.changes >= p.maxiter) {
    if (p.out & 1) writereport(s, 1);
    return Phase::ended;
  }
  const Event ev = selectevent(s, m, threshold, urun, eq);
  switch (ev.kind) {
    case EventKind::minus:
      run.current = m.minus[static_cast<size_t>(ev.index)];
      return Phase::macro;
    case EventKind::plus:
      run.current = m.plus[static_cast<size_t>(ev.index)];
      return Phase::macro;
    case EventKind::none:
      return Phase::window;
    case EventKind::polymerase:
      if (p.out & 1) writereport(s, 1);
      w.ywin += 1;
      if (w.ywin + p.polylen > s.seq.N) return Phase::antiterminated;
      run.events += 1;
      run.changes = 0;
      if (trace) {
        outf(s.report, "%05d) Polymerase shifts per nucleotide (y=%d z=%d)\n", run.events, w.ywin,
             w.ywin + p.polylen);
        outf(s.console, "%05d) Polymerase shifts per nucleotide (x=%d y=%d z=%d)\n", run.events,
             w.xwin, w.ywin, w.ywin + p.polylen);
        if (s.report) std::fflush(s.report);
      }
      return Phase::window;
    case EventKind::disengage:
      if (trace) {
        outf(s.report, "%05d) Polymerase disengages from position %d\n", run.events + 1,
             w.ywin + p.polylen);
        outf(s.console, "%05d) Polymerase disengages from position %d\n", run.events + 1,
             w.ywin + p.polylen);
        if (s.report) std::fflush(s.report);
      }
      if (p.out & 1) writereport(s, 1);
      return Phase::terminated;
    case EventKind::ribosome:
      if (p.out & 1) writereport(s, 1);
      w.xwin += 3;
      run.events += 1;
      run.changes = 0;
      if (trace) {
        outf(s.report, "%05d) Ribosome shifts per codon (c=%d x=%d)\n", run.events,
             w.xwin - p.ribolen, w.xwin);
        outf(s.console, "%05d) Ribosome shifts per codon (c=%d x=%d y=%d)\n", run.events,
             w.xwin - p.ribolen, w.xwin, w.ywin);
        if (s.report) std::fflush(s.report);
      }
      if (w.xwin >= w.ywin) {
        if (trace) {
          outf(s.report, "Ribosome overtakes polymerase (x=%d y=%d)\n", w.xwin, w.ywin);
          outf(s.console, "Ribosome overtakes polymerase (x=%d y=%d)\n", w.xwin, w.ywin);
          if (s.report) std::fflush(s.report);
        }
        w.xwin -= 3;
      }
      return Phase::window;
  }
  return Phase::window;
}

// ---- simulate --------------------------------------------------------------

int simulate(Sim& s, RunOutcome* out) {
  RunOutcome local;
  RunOutcome& o = out ? *out : local;
  RunTotals& t = o.totals;
  t.start = s.now();
  for (int r = 0;; ++r) {
    runstart(s, r);
    Phase phase = Phase::window;
    int err = 0;
    for (;;) {
      if (phase == Phase::window) {
        err = windowstep(s);
        if (err != 0) return err;
      }
      phase = macrostep(s, t, err);
      if (phase == Phase::error) return err;
      if (phase != Phase::window && phase != Phase::macro) break;
    }
    runresult(s, t, r, phase == Phase::terminated);
    o.runs.push_back(runrecord(s, phase == Phase::terminated));
    if (r + 1 >= s.p.z) break;
  }
  summary(s, t);
  return 0;
}

}  // namespace tolvane
