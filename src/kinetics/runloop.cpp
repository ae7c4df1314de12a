// The stochastic runs: run start, window step, macrostate step (visit,
// rates, draw, time advance, event) and event selection. What the report,
// the trace or the HTML file shows along the way the run loop only tells
// its observer.
//
// Sections: helpers; event selection; run start; window step; macrostate
// step; simulate.
#include "kinetics/runloop.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <string>

#include "common/check.h"
#include "common/format.h"
#include "common/guard.h"
#include "helix/knot.h"
#include "helix/window.h"
#include "kinetics/equilibrium.h"
#include "kinetics/ribosome.h"
#include "kinetics/rng.h"
#include "kinetics/rngstep.h"
#include "kinetics/runrecord.h"
#include "kinetics/runstep.h"
#include "kinetics/sim.h"
#include "kinetics/solution.h"
#include "macro/neighborhood.h"
#include "macro/renumber.h"
#include "macro/resolve.h"
#include "macro/store.h"

namespace tolvane {

// ---- helpers ---------------------------------------------------------------

namespace {

bool allexcludedinside(const Sim& s) {
  const Params& p = s.p;
  for (int k = 0; k < p.nex && k < kMaxExcluded; ++k)
    if (p.exstart[k] < s.win.xwin || p.exend[k] > s.win.ywin) return false;
  return true;
}

// The two tables give every helix the same place and shape.
bool samehelices(const HelixTable& a, const HelixTable& b) {
  if (a.count() != b.count()) return false;
  for (int k = 1; k <= a.count(); ++k) {
    const Helix &x = a[k], &y = b[k];
    if (x.a != y.a || x.b != y.b || x.c != y.c || x.d != y.d || x.gstack != y.gstack ||
        x.gloop != y.gloop || x.g != y.g)
      return false;
  }
  return true;
}

// An internal error that ends the runs: its line goes to the console and
// comes back in the outcome.
Outcome fail(Sim& s, EngineError e, std::string line) {
  s.observer->consoleline(line + "\n");
  return internalfailure(e, std::move(line));
}

}  // namespace

EngineError reestablish(Sim& s) {
  HelixTable old;
  const Outcome rebuilt = rebuildhelices(s.p, s.seq, s.helices, s.inv, s.rel, old);
  if (!rebuilt.ok()) {
    s.observer->consoleline(rebuilt.message + "\n");
    return EngineError::rebuildfailed;
  }
  if (s.run.current != nullptr) renumber(*s.run.current, old, s.helices);
  s.fcache.clear();  // F was worked out on the old table
  // What the cache holds was computed from the old table.
  if (!samehelices(old, s.helices)) s.cache.clear();
  return EngineError::none;
}

bool onurun(const UrunMask& urun, int n, int pos) {
  return pos >= 1 && pos <= n && pos < static_cast<int>(urun.size()) &&
         urun[static_cast<size_t>(pos)] != 0;
}

// ---- event selection -------------------------------------------------------

namespace {

// The selection of selectevent, inlined into the step: the cumulative sum
// runs over the same terms in the same order.
[[gnu::always_inline]] inline Event select(const RunState& r, const Macrostate& m,
                                           double threshold, bool urun, bool eqmode) {
  const int nminus = m.nminus();
  const int nplus = m.nplus();
  const bool noneighbour = nminus == 0 && nplus == 0;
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
  const double* minus = m.minusrate.begin();
  for (int i = 0; i < nminus; ++i) {
    sum += minus[i];
    if (sum >= threshold) return {EventKind::minus, i};
  }
  if (nplus == 0) {
    if (nminus > 0) return {EventKind::minus, nminus - 1};
    return {EventKind::none, -1};
  }
  const double* plus = m.plusrate.begin();
  for (int i = 0; i < nplus; ++i) {
    sum += plus[i];
    if (sum >= threshold) return {EventKind::plus, i};
  }
  return {EventKind::plus, nplus - 1};
}

}  // namespace

Event selectevent(const RunState& r, const Macrostate& m, double threshold, bool urun,
                  bool eqmode) {
  return select(r, m, threshold, urun, eqmode);
}

// ---- run start -------------------------------------------------------------

void runstart(Sim& s, int r) {
  const Params& p = s.p;
  RunState& run = s.run;
  freemacros(s.store);
  s.store.head = nullptr;
  run.current = nullptr;
  run.mark = 'x';
  run.simtime = 0;
  s.observer->runstarting(r);
  s.listen = s.observer == &s.quiet ? Listening::none() : s.observer->listening();
  s.drawer = drawerof(p.generator);
  s.win.xwin = p.ribolen + p.ribstart;
  s.win.ywin = p.polstart;
  run.knots = 0;
  run.frontfor = INT_MIN;
  run.overruns = 0;
  run.changes = 0;
  run.events = 0;
}

// ---- window step -----------------------------------------------------------

Outcome windowstep(Sim& s) {
  const Params& p = s.p;
  RunState& run = s.run;
  Window& w = s.win;
  if (s.listen.windows) s.observer->windowstarting();
  w.wlen = w.ywin - w.xwin + 1;
  run.codonknown = false;
  run.windowserial += 1;

  if (p.nex > 0 && allexcludedinside(s)) {
    if (const EngineError e = reestablish(s); e != EngineError::none)
      return fail(s, e,
                  strf("Internal error REESTABLISH%d [%d]", errornumber(e), static_cast<int>(p.seed)));
    s.observer->reestablished();
  }

  const WindowIndex* index = nullptr;
  if (s.cache.on()) {
    if (!s.cache.windows.built() || s.cache.windows.n != s.helices.count())
      guarded("SELECTWINDOW #1", [&] { buildwindowindex(s.helices, p.minhypo, s.cache.windows); });
    index = &s.cache.windows;
  }
  if (selectwindow(w, s.helices, p.minhypo, index) == 0) {
    run.current = startmacro(s.store, w, nullptr);
  } else {
    run.current = startmacro(s.store, w, run.current);
    const int rc = resolve(s.macro, *run.current);
    if (rc == 0) {
      s.observer->unresolvable();
      run.current = startmacro(s.store, w, nullptr);
    } else if (rc < 0) {
      return fail(s, static_cast<EngineError>(rc),
                  strf("Internal error RESOLVE%d [%d]", errornumber(rc), static_cast<int>(p.seed)));
    }
  }

  TOLVANE_CHECK(run.current != nullptr);
  run.diag = run.current->hypohelices;
  if (s.listen.windows) s.observer->windowready();
  return {};
}

// ---- macrostate step -------------------------------------------------------
//
// Each part of the step is an inline function of its own, called once by
// macrostep (which the hot loop runs) and once by its public form.

namespace {

// visit(): 0, or the neighbourhood's error. Plain: the store is not lean,
// no observer listens to steps, rates or the trace, and the mode is kinetic
// (the steps of such a window skip those tests).
template <bool Plain = false>
[[gnu::always_inline]] inline int visited(Sim& s, Macrostate& m, RunTotals& t) {
  const Params& p = s.p;
  RunState& run = s.run;
  const bool lean = !Plain && s.store.lean;
  if (lean) activate(s.store, m);
  // Only the lean store lets the microstates of a macrostate that has been
  // current go again (activate); elsewhere the first visit restores them
  // for the window.
  if (m.visits == 0 || lean) ensuremicrostates(s.macro, m);
  m.visits += 1;
  if (m.hypohelices > run.diag) run.diag = m.hypohelices;
  int kc = m.knots;
  if (kc == kKnotsUnknown) [[unlikely]] {
    m.knots = static_cast<int16_t>(knotcount(p.knot, m.brackets, nullptr));
    kc = m.knots;
  }
  if (kc > 0) [[unlikely]] {
    run.knots += kc;
    t.knots += kc;
  }
  if (const int nb = neighborhood(s.macro, m); nb != 0) return nb;
  if (lean) settle(s.store, m);
  run.changes += 1;
  run.events += 1;
  if (!Plain && p.eqmode() && int64_t{eqwindow(p)} + run.changes >= p.maxiter) m.eqvisits += 1;
  return 0;
}

[[gnu::cold]] [[gnu::noinline]] Outcome visitfailure(Sim& s, int nb) {
  return fail(s, static_cast<EngineError>(nb),
              strf("Error %d in NEIGHBORHOOD [%d]", errornumber(nb), static_cast<int>(s.p.seed)));
}

// Passes the engine's lines on and notes that there were any.
class Noting final : public MacroObserver {
 public:
  explicit Noting(MacroObserver& to) : to_(to) {}
  void consoleline(const std::string& line) override {
    told = true;
    to_.consoleline(line);
  }
  void warningline(const std::string& line) override {
    told = true;
    to_.warningline(line);
  }
  bool told = false;

 private:
  MacroObserver& to_;
};

// stepF() past its kept value.
[[gnu::noinline]] double computeF(Sim& s, Macrostate& m) {
  FTrace* trace = s.listen.trace ? s.observer->ftrace() : nullptr;
  // The trace shows F's terms at every step; a macrostate whose F warns
  // warns at every step.
  if (m.fknown && trace == nullptr) return m.F;
  if (trace == nullptr) {
    if (const double* kept = s.fcache.find(m.microstates, s.win.ywin, m.hypohelices)) {
      m.F = *kept;
      m.fknown = true;
      return m.F;
    }
  }
  Noting noting(*s.fmodel.observer);
  FModel model{s.fmodel.p, s.fmodel.helices, s.fmodel.win, s.fmodel.froots, &noting};
  m.F = fvalue(model, m, trace);
  m.fknown = !noting.told;
  if (m.fknown) s.fcache.put(m.microstates, s.win.ywin, m.hypohelices, m.F);
  return m.F;
}

// F kept from m's earlier step in the window (no trace listens), else
// computed.
[[gnu::always_inline]] inline double stepFof(Sim& s, Macrostate& m) {
  if (m.fknown && !s.listen.trace) return m.F;
  return computeF(s, m);
}

// The sum of the neighbours' rates onto `total`, in their order.
[[gnu::always_inline]] inline double withneighbours(const Macrostate& m, double total) {
  const double* minus = m.minusrate.begin();
  const size_t nminus = m.minusrate.size();
  for (size_t i = 0; i < nminus; ++i) total += minus[i];
  const double* plus = m.plusrate.begin();
  const size_t nplus = m.plusrate.size();
  for (size_t i = 0; i < nplus; ++i) total += plus[i];
  return total;
}

// The step's rates. In kinetic mode, a macrostate's later steps in a
// window have the same F, ribosome, polymerase and disengagement rates and
// neighbours as its first: the sum of the first is kept with it (while F
// is, and only for that window) and used again.
// Later: a step after the first of the same window's loop of steps, which
// found the polymerase front's U-run test and the codon under the ribosome
// (neither changes before the window moves).
template <bool Plain = false, bool Later = false>
[[gnu::always_inline]] inline StepRates rates(Sim& s, Macrostate& m) {
  const Params& p = s.p;
  RunState& run = s.run;
  const bool eq = !Plain && p.eqmode();
  const bool trace = !Plain && s.listen.trace;
  StepRates r;
  r.neighbours = run.changes < p.maxiter;
  if (!eq) {
    if (!Later && s.win.ywin != run.frontfor) [[unlikely]] {
      run.fronturun = onurun(s.urun, s.seq.N, s.win.ywin + p.polylen);
      run.frontfor = s.win.ywin;
    }
    r.urun = run.fronturun;
    // The codon under the ribosome stays the same within a window.
    if (!Later && run.mark != 's') {
      if (!run.codonknown) [[unlikely]] {
        checkcodon(p, s.seq, run, s.win.xwin - p.ribolen);
        run.codonknown = true;
        run.codonmark = run.mark;
        run.codonrate = run.ribrate;
      } else {
        run.mark = run.codonmark;
        run.ribrate = run.codonrate;
      }
    }
    const bool kept = m.fknown && !trace;
    const double F = kept ? m.F : computeF(s, m);
    run.F = F;
    run.polrate = p.lapo - F;
    r.total = run.ribrate + run.polrate;
    if (r.urun) {
      run.urrate = F * p.laur / p.lapo;
      r.total += run.urrate;
    }
    if (r.neighbours) [[likely]] {
      if (kept && m.rateserial == run.windowserial) {
        r.total = m.ratetotal;
      } else {
        r.total = withneighbours(m, r.total);
        if (m.fknown && !trace) {
          m.ratetotal = r.total;
          m.rateserial = run.windowserial;
        }
      }
    } else {
      run.overruns += 1;
    }
    return r;
  }
  if (r.neighbours)
    r.total = withneighbours(m, r.total);
  else
    run.overruns += 1;
  return r;
}

[[gnu::always_inline]] inline void advancetime(RunState& run, const StepRates& r, double xi) {
  if (r.total > 1e-8 && r.neighbours)
    run.simtime = run.simtime - std::log(xi) / r.total;
  else
    run.simtime += 1e-8;
}

template <bool Plain = false>
[[gnu::always_inline]] inline Phase take(Sim& s, Macrostate& m, const Event& ev) {
  const bool trace = !Plain && s.listen.trace;
  const Params& p = s.p;
  RunState& run = s.run;
  Window& w = s.win;
  RunObserver& obs = *s.observer;
  switch (ev.kind) {
    case EventKind::minus:
      TOLVANE_CHECK(ev.index >= 0 && ev.index < m.nminus());
      run.current = m.minus[static_cast<size_t>(ev.index)];
      return Phase::macro;
    case EventKind::plus:
      TOLVANE_CHECK(ev.index >= 0 && ev.index < m.nplus());
      run.current = m.plus[static_cast<size_t>(ev.index)];
      return Phase::macro;
    case EventKind::none:
      return Phase::window;
    case EventKind::polymerase:
      if (s.listen.windows) obs.windowdone();
      w.ywin += 1;
      if (w.ywin + p.polylen > s.seq.N) return Phase::antiterminated;
      run.events += 1;
      run.changes = 0;
      if (trace) obs.polymeraseshifted();
      return Phase::window;
    case EventKind::disengage:
      if (trace) obs.disengaging();
      if (s.listen.windows) obs.windowdone();
      return Phase::terminated;
    case EventKind::ribosome:
      if (s.listen.windows) obs.windowdone();
      w.xwin += 3;
      run.events += 1;
      run.changes = 0;
      if (trace) obs.ribosomeshifted();
      if (w.xwin >= w.ywin) {
        if (trace) obs.ribosomeovertakes();
        w.xwin -= 3;
      }
      return Phase::window;
  }
  return Phase::window;
}

[[gnu::cold]] [[gnu::noinline]] Phase unknowngenerator(Sim& s, Outcome& err) {
  err = internalfailure(EngineError::unknowngenerator,
                        strf("Unknown random number generator #%d", s.p.generator));
  s.observer->warningline(err.message);
  return Phase::error;
}

}  // namespace

Outcome visit(Sim& s, Macrostate& m, RunTotals& t) {
  if (const int nb = visited(s, m, t); nb != 0) return visitfailure(s, nb);
  return {};
}

double stepF(Sim& s, Macrostate& m) { return stepFof(s, m); }

StepRates steprates(Sim& s, Macrostate& m) { return rates(s, m); }

bool draw(Sim& s, double& eta, double& xi) {
  const DrawFn f = drawerof(s.p.generator);
  if (f == nullptr) return false;
  f(s.rng, eta, xi);
  return true;
}

void advance(RunState& run, const StepRates& r, double xi) { advancetime(run, r, xi); }

Phase apply(Sim& s, Macrostate& m, const Event& ev) { return take(s, m, ev); }

namespace {

// The draw of a step through the generator looked up at the run's start
// (null: one the command line refuses, which fails at the first draw).
struct LookedUp {
  static bool draw(Sim& s, double& eta, double& xi) {
    if (s.drawer == nullptr) [[unlikely]]
      return false;
    s.drawer(s.rng, eta, xi);
    return true;
  }
};
// The same with generator pair G inlined.
template <int G>
struct Inlined {
  static bool draw(Sim& s, double& eta, double& xi) {
    rngstep::drawwith<G>(s.rng, eta, xi);
    return true;
  }
};

// macrostep(), inlined into the loop of a window's steps below.
template <class Draw, bool Plain = false, bool Later = false>
[[gnu::always_inline]] inline Phase step(Sim& s, RunTotals& t, Outcome& err) {
  const Params& p = s.p;
  RunState& run = s.run;
  RunObserver& obs = *s.observer;
  const bool eq = !Plain && p.eqmode();
  Macrostate& m = *run.current;

  if (const int nb = visited<Plain>(s, m, t); nb != 0) [[unlikely]] {
    err = visitfailure(s, nb);
    return Phase::error;
  }
  if (!Plain && s.listen.steps) obs.stepbegun(m);

  const StepRates r = rates<Plain, Later>(s, m);
  if (!Plain && s.listen.rates) obs.ratesknown(m, r);

  double eta = 0, xi = 0;
  if (!Draw::draw(s, eta, xi)) [[unlikely]]
    return unknowngenerator(s, err);
  if (!Plain && s.listen.trace) obs.drawn(m, eta, xi);

  advancetime(run, r, xi);

  if (eq && run.changes >= p.maxiter) {
    if (s.listen.windows) obs.windowdone();
    return Phase::ended;
  }
  return take<Plain>(s, m, select(run, m, eta * r.total, r.urun, eq));
}

// The macrostate steps from the current one until one that is not a
// transition (a shift, the run's end, an error).
template <class Draw, bool Plain = false>
[[gnu::noinline]] Phase stepswith(Sim& s, RunTotals& t, Outcome& err) {
  Phase phase = step<Draw, Plain>(s, t, err);
  while (phase == Phase::macro) phase = step<Draw, Plain, Plain>(s, t, err);
  return phase;
}

// The steps with the draw of the run's generator inlined (the parameters
// do not change during the runs: the one the run's start looked up).
template <bool Plain>
Phase stepsinlined(Sim& s, RunTotals& t, Outcome& err) {
  switch (s.p.generator) {
    case 0: return stepswith<Inlined<0>, Plain>(s, t, err);
    case 1: return stepswith<Inlined<1>, Plain>(s, t, err);
    case 2: return stepswith<Inlined<2>, Plain>(s, t, err);
    case 3: return stepswith<Inlined<3>, Plain>(s, t, err);
    case 5: return stepswith<Inlined<5>, Plain>(s, t, err);
    default: return stepswith<LookedUp>(s, t, err);
  }
}

Phase steps(Sim& s, RunTotals& t, Outcome& err) {
  if (s.drawer == nullptr) return stepswith<LookedUp>(s, t, err);
  // None of these changes during the runs.
  const bool plain = !s.store.lean && !s.listen.steps && !s.listen.rates && !s.listen.trace &&
                     !s.p.eqmode();
  return plain ? stepsinlined<true>(s, t, err) : stepsinlined<false>(s, t, err);
}

}  // namespace

Phase macrostep(Sim& s, RunTotals& t, Outcome& err) { return step<LookedUp>(s, t, err); }

// ---- simulate --------------------------------------------------------------

void rankequilibrium(Sim& s) {
  const std::vector<Macrostate*> ranked = eqranking(s.p, s.store);
  const size_t shown = std::min(static_cast<size_t>(std::max(s.p.eqstates, 0)), ranked.size());
  s.eqranked.clear();
  for (size_t k = 0; k < shown; ++k) {
    ensuremicrostates(s.macro, *ranked[k]);
    s.eqranked.push_back(ranked[k]);
  }
}

void tallyrun(const Sim& s, RunTotals& t, bool terminated) {
  const RunState& run = s.run;
  if (!s.p.eqmode()) {
    switch (run.mark) {
      case 'r': t.R += 1; break;
      case 's': t.S += 1; break;
      case 'x': t.X += 1; break;
      default: break;
    }
    if (terminated)
      t.Y += 1;
    else
      t.N += 1;
    t.I += run.events + (terminated ? 1 : 0);
    t.O += run.overruns;
  }
  t.simtime += run.simtime;
}

Outcome simulate(Sim& s, RunOutcome* out) {
  RunOutcome local;
  local.keepruns = false;
  RunOutcome& o = out ? *out : local;
  RunTotals& t = o.totals;
  s.fcache.use(s.p);
  for (int r = 0;; ++r) {
    runstart(s, r);
    Phase phase = Phase::window;
    Outcome err;
    for (;;) {
      if (phase == Phase::window) {
        if (s.observer->outputfailed()) {
          o.stopped = true;
          return {};
        }
        err = windowstep(s);
        if (!err.ok()) return err;
      }
      phase = steps(s, t, err);
      if (phase == Phase::error) return err;
      if (phase != Phase::window) break;
    }
    const bool terminated = phase == Phase::terminated;
    tallyrun(s, t, terminated);
    s.observer->runended(r, terminated, t);
    if (s.observer->outputfailed()) {
      o.stopped = true;
      return {};
    }
    if (o.keepruns) o.runs.push_back(runrecord(s, terminated));
    if (r + 1 >= runsof(s.p)) break;
    if (o.interrupt && o.interrupt()) {
      o.interrupted = true;
      return {};
    }
  }
  if (s.p.eqmode()) rankequilibrium(s);
  s.observer->finished(t);
  return {};
}

}  // namespace tolvane
