// The stochastic run loop: event selection with its fall-backs, the step
// trace, the event actions (polymerase shift, disengagement, ribosome shift
// with the overtaking undo), maxiter overruns, the equilibrium walk, and the
// internal-error exits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "driver/pipeline.h"
#include "driver/program.h"
#include "report/results.h"
#include "kinetics/rng.h"
#include "kinetics/runloop.h"
#include "kinetics/runstep.h"
#include "macro/store.h"
#include "common/format.h"
#include "support/runfixture.h"
#include "common/outputbits.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::completelines;
using test::seedwith;
using test::TestSim;
using test::trpl;

// A constant clock makes the start of a run and each later reading equal, so the elapsed seconds
// in the wanted texts are a literal 0, as in "(0/0.000 s)". With a real clock those exact
// comparisons would depend on the speed of the machine.
time_t frozen() { return 5000; }

// The draws that a Sim seeded the same way makes, step by step.
struct Twin {
  // A second Sim that runs nothing; its random state alone matters. It has to get the same
  // generator number and the same seed as the tested Sim, or the predicted draws differ from the
  // traced ones.
  Sim s;
  explicit Twin(int rng, int32_t seed) {
    s.params.generator = rng;
    seedwith(s, seed);
  }
  // Each call uses up one eta and one xi, as one macrostate step of the tested run does. Call it
  // once per step and in step order, even when a test needs just one of the two values, or the
  // later predictions fall out of line.
  std::pair<double, double> next() {
    double eta = 0, xi = 0;
    drawpair(s.rng, s.p.generator, eta, xi);
    return {eta, xi};
  }
};

// The search goes on one character after each hit, so overlapping matches count separately: "aa"
// is found twice in "aaa". The messages counted in these tests cannot overlap themselves, so for
// them this is the plain number of occurrences.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Fixture for tests that look at one Sim from outside: the clock is frozen and the generator is
// seeded with 4242, the number that the internal-error messages are expected to carry. `s` refers
// into `ts`, so `ts` has to stay declared before it.
struct LoopTest : ::testing::Test {
  TestSim ts;
  Sim& s = *ts;
  void SetUp() override {
    test::writer(s).now = frozen;
    seedwith(s, 4242);
  }
};

// ---- event selection ---------------------------------------------------------

TEST(SelectEvent, CumulativeScaleAndFallBacks) {
  TestSim ts;
  Sim& s = *ts;
  Macrostate m;          // minus rates 1, 2; plus rates 4, 8
  Macrostate a, b, c, d;
  // The neighbour lists and rate lists run in parallel: minusrate[i] belongs to minus[i], and
  // plusrate[i] to plus[i]. The index in the returned Event points into these lists.
  m.minus = {&a, &b};
  m.minusrate = {1, 2};
  m.plus = {&c, &d};
  m.plusrate = {4, 8};
  Macrostate lone;       // no neighbours
  Macrostate minusonly;  // minus rates 1, 2, no plus
  minusonly.minus = {&a, &b};
  minusonly.minusrate = {1, 2};

  // One row sets the three window rates, the threshold on the cumulative scale and the two
  // switches. `index` is -1 for the events that name no neighbour, so a stale index left in the
  // Event would fail the row.
  struct Case {
    const char* what;
    const Macrostate* m;
    double pol, ur, rib, threshold;
    bool urun, eq;
    EventKind kind;
    int index;
  };
  // The scale is laid out as polymerase, disengagement (on a U-run), ribosome, the minus rates,
  // then the plus rates, and an event is taken once the running sum reaches the threshold,
  // equality included. Example "second minus": 10 + 0 + 3 = 13, then 13 + 1 = 14 is below 15.5 and
  // 14 + 2 = 16 reaches it, so index 1. The rows at 1e9 lie beyond every sum and test the
  // fall-backs. In the eq rows the scale starts at the first minus rate: for 7.5 the sums are 1,
  // 3, 7 and 15, so the second plus is taken.
  const Case cases[] = {
      {"polymerase reaches", &m, 10, 5, 3, 10, false, false, EventKind::polymerase, -1},
      {"off a U-run urrate is no event", &m, 10, 5, 3, 12, false, false, EventKind::ribosome, -1},
      {"disengage reaches", &m, 10, 5, 3, 15, true, false, EventKind::disengage, -1},
      {"ribosome after urrate", &m, 10, 5, 3, 18, true, false, EventKind::ribosome, -1},
      {"first minus", &m, 10, 5, 3, 18.5, true, false, EventKind::minus, 0},
      {"second minus", &m, 10, 0, 3, 15.5, false, false, EventKind::minus, 1},
      {"first plus", &m, 10, 0, 3, 19, false, false, EventKind::plus, 0},
      {"second plus", &m, 10, 0, 3, 20.5, false, false, EventKind::plus, 1},
      {"beyond all: last plus", &m, 10, 0, 3, 1e9, false, false, EventKind::plus, 1},
      {"beyond minus, no plus: last minus", &minusonly, 10, 0, 3, 1e9, false, false,
       EventKind::minus, 1},
      {"no neighbour, no ribosome: polymerase", &lone, 10, 0, 0, 1e9, false, false,
       EventKind::polymerase, -1},
      {"no neighbour, no ribosome, U-run: disengage", &lone, 10, 5, 0, 1e9, true, false,
       EventKind::disengage, -1},
      {"no neighbour: ribosome", &lone, 10, 5, 3, 1e9, true, false, EventKind::ribosome, -1},
      {"ribrate 0 with neighbours goes on", &m, 10, 0, 0, 11, false, false, EventKind::minus, 0},
      {"eq: minus from 0", &m, 10, 5, 3, 1, false, true, EventKind::minus, 0},
      {"eq: plus", &m, 10, 5, 3, 7.5, false, true, EventKind::plus, 1},
      {"eq: dead end", &lone, 10, 5, 3, 0, false, true, EventKind::none, -1},
  };
  for (const Case& k : cases) {
    // Every row writes all three rates, so no row depends on what the one before it left in the
    // shared run state.
    s.run.polrate = k.pol;
    s.run.urrate = k.ur;
    s.run.ribrate = k.rib;
    // The threshold is passed in directly, so the selection is tested without a draw and exact
    // borders such as 10, 15 and 18 can be hit.
    const Event e = selectevent(s.run, *k.m, k.threshold, k.urun, k.eq);
    EXPECT_EQ(e.kind, k.kind) << k.what;
    EXPECT_EQ(e.index, k.index) << k.what;
  }
}

// ---- whole runs without helices: window events only ---------------------------

// "taa" at the ribosome's first codon stalls it: every event is a
// polymerase shift, whatever the draws.
constexpr const char* kStalled = "taacccgggaaacccgggaa";  // N = 20

TEST_F(LoopTest, MaxiterZeroTraceOfAStalledRun) {
  test::setsequence(s, kStalled);
  s.params.out = outbit::steps;
  // With a limit of 0 the very first step in each window is already an overrun, so each window
  // gets exactly one macrostate step and then a forced shift. That makes the number of windows and
  // all step numbers independent of the seed.
  s.params.maxiter = 0;
  s.params.html = htmlbit::labels;
  Twin twin(s.p.generator, 4242);
  ASSERT_TRUE(simulate(s).ok());

  // Three windows (y = 13, 14, 15), one macrostate step each; the shift to
  // y = 16 puts the front at 21 > N and ends the run.
  std::string want, console;
  // The dots cover the window itself, from x = 13 to y, on a line as long as the sequence: 12
  // blanks, then one, two or three dots, then blanks up to 20 characters.
  const char* marks[3] = {"            .       ", "            ..      ", "            ...     "};
  for (int w = 0; w < 3; ++w) {
    // A forced window change still draws its pair and prints it, so the twin has to advance in
    // every window although the values decide nothing here.
    const auto [eta, xi] = twin.next();
    // A window uses two event numbers, one for the macrostate step and one for the shift that
    // follows. Windows 0, 1 and 2 therefore step at 1, 3 and 5, and the shift lines carry 2 and 4.
    const int step = 2 * w + 1;
    want += "   Macrostate resolution: 0 s\n";
    want += strf("%05d(0/0.000 s) +0.000e+000 {} ", step);
    want += "F={()=0.000*1.000 }=0.000 ";
    want += "{Rib}=0.000(0.000e+000) {Pol}=1.000(4.000e+001) ";
    want += "Forced window change due to iteration limit";
    want += strf(" eta=%.4f xi=%.4f\n", eta, xi);
    want += std::string(kStalled) + "\n" + marks[w] + "\n";
    console += strf("%05d) +0.000e+000 {} ", step);
    console += "{F=0.000} {Rib}=0.000 {Pol}=1.000 Forced window change due to iteration limit\n";
    // The third shift moves the front beyond N, which ends the run without a shift line and
    // without an event number. This is why the result says 5 iterations: three steps and two
    // shifts. In the printed lines z is the front, y + 5, so the pairs are 14/19 and 15/20.
    if (w < 2) {
      want += strf("%05d) Polymerase shifts per nucleotide (y=%d z=%d)\n", step + 1, 14 + w, 19 + w);
      console += strf("%05d) Polymerase shifts per nucleotide (x=13 y=%d z=%d)\n", step + 1, 14 + w,
                      19 + w);
    }
  }
  want +=
      "   0: Anti-terminated at position x= 13(s) y= 16 after      5 iterations "
      "(3 overruns, 0 knots) 0/0.0 s [0.000]\n"
      "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n"
      "===================================================================\n\n";
  console +=
      "   0: Anti-terminated x= 13(s) y= 16:        5 iter (ov3 kn0) 0/0.0 s [0.000]\n"
      "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n";
  EXPECT_EQ(ts.report.text(), want);
  EXPECT_EQ(ts.console.text(), console);
  // Each step's macrostate line carries the step number `events`.
  EXPECT_EQ(ts.html.text(),
            "<span class=A>  1: G=0.000</span><br>\n"
            "<span class=A>  3: G=0.000</span><br>\n"
            "<span class=A>  5: G=0.000</span><br>\n"
            "<br>\n<span class=A>Anti-terminated at position x=13(s) y=16 after 5 iterations "
            "(3 overruns, 0 knots) 0/0.0 s</span><br><br>");
  // An overrun step adds a fixed 1e-8 to the model time instead of a time worked out from xi. The
  // expectation adds three times, as the run does, so both sides round alike.
  EXPECT_DOUBLE_EQ(s.run.simtime, 1e-8 + 1e-8 + 1e-8);
}

// An observer that counts the calls it gets and listens to what it says.
class Counting final : public RunObserver {
 public:
  explicit Counting(Listening l) : l_(l) {}
  // The answer is fixed at construction and does not change during a run, so the loop may ask once
  // or many times with the same result.
  Listening listening() override { return l_; }
  void windowstarting() override { ++windows; }
  void windowready() override { ++windows; }
  void windowdone() override { ++windows; }
  void stepbegun(const Macrostate&) override { ++steps; }
  void ratesknown(const Macrostate&, const StepRates&) override { ++rates; }
  void drawn(const Macrostate&, double, double) override { ++trace; }
  // Being asked for an F trace counts as a trace call, even though the answer is null: the loop
  // has to cope with an observer that listens to the trace but offers nothing to collect F in.
  FTrace* ftrace() override {
    ++trace;
    return nullptr;
  }
  void polymeraseshifted() override { ++trace; }
  void ribosomeshifted() override { ++trace; }
  // Kept apart from the other counters because the end of a run is reported whatever the observer
  // listens to; the test expects 2 in both passes.
  void runended(int, bool, const RunTotals&) override { ++runs; }
  int windows = 0, steps = 0, rates = 0, trace = 0, runs = 0;

 private:
  Listening l_;
};

TEST(Listening, TheRunLoopMakesNoCallItsObserverDoesNotListenTo) {
  int events[2] = {0, 0};
  double times[2] = {0, 0};
  int k = 0;
  // Both passes use the same seed, sequence and number of runs, so the observer's answer is the
  // sole difference between them. The first takes the default Listening, the second one that asks
  // for nothing.
  for (const Listening l : {Listening{}, Listening::none()}) {
    Sim s;
    seedwith(s, 4242);
    test::setsequence(s, test::trpl());
    s.params.runs = 2;
    ASSERT_TRUE(buildmodel(s).ok());
    Counting c(l);
    s.observe(c);
    ASSERT_TRUE(simulate(s).ok());
    EXPECT_EQ(c.runs, 2);  // every run's end is told
    if (l.steps) {
      EXPECT_GT(c.steps, 0);
      EXPECT_GT(c.rates, 0);
      EXPECT_GT(c.trace, 0);
      EXPECT_GT(c.windows, 0);
    } else {
      // The counters start at 0 and can only grow, so a sum of 0 proves that each of the four is
      // 0.
      EXPECT_EQ(c.steps + c.rates + c.trace + c.windows, 0);
    }
    events[k] = s.run.events;
    times[k++] = s.run.simtime;
  }
  // The same walk, told or not (told the trace, F and the rate sums are
  // worked out at every step; untold, kept from a macrostate's first step
  // in the window).
  EXPECT_EQ(events[0], events[1]);
  // This is an exact comparison of doubles, not one within a few units in the last place. Rates
  // kept from an earlier step must be bit for bit those that would be worked out again, and must
  // be added in the same order, or the times drift apart.
  EXPECT_EQ(times[0], times[1]);
}

TEST_F(LoopTest, FrontPastTheEndEndsAtTheFirstShift) {
  // The front (296 + 5) lies beyond the sequence and even beyond the U-run
  // mask: no U-run, and the first polymerase shift ends the run.
  test::setsequence(s, "taacccgggaaaccc");
  s.params.out = 0;
  s.params.polstart = 296;
  // Every entry of the mask is set, so a look-up of the front at 301 that wrapped or was clamped
  // into the mask would find a U-run and bring disengagement into play.
  s.urun.fill(1);
  Twin twin(s.p.generator, 4242);
  ASSERT_TRUE(simulate(s).ok());
  // Only xi is needed: the stalled ribosome and the missing helices leave the polymerase rate of
  // 40 as the whole scale, so any eta selects the shift. The waiting time is then -ln(xi)/40; for
  // example xi = 0.5 would give about 0.0173 s.
  const double xi = twin.next().second;
  EXPECT_EQ(ts.report.text(),
            strf("   0: Anti-terminated at position x= 13(s) y=297 after      1 iterations "
                 "(0 overruns, 0 knots) 0/%.1f s [0.000]\n",
                 0 - std::log(xi) / 40.0) +
                "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n"
                "===================================================================\n\n");
  EXPECT_DOUBLE_EQ(s.run.simtime, 0 - std::log(xi) / 40.0);
}

TEST_F(LoopTest, TenRunsAreNumberedAndSummed) {
  test::setsequence(s, kStalled);
  s.params.out = 0;
  s.params.maxiter = 0;
  // More than one run brings the summary line at the end. Its totals follow from the single run: O
  // = 10 * 3 overruns, I = 10 * 5 iterations, and S = 10 because each run ends with the mark 's'.
  // No run terminates, so Y and the fraction stay 0.
  s.params.runs = 10;
  ASSERT_TRUE(simulate(s).ok());
  std::string want;
  for (int r = 0; r < 10; ++r)
    want += strf(
        "%4d: Anti-terminated at position x= 13(s) y= 16 after      5 iterations "
        "(3 overruns, 0 knots) 0/0.0 s [0.000]\n",
        r);
  want +=
      "Probability of termination: 0.000 (Y=0 N=10 O=30 I=50 R=0 S=10 X=0) Time=0/0.0 s\n"
      "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n"
      "===================================================================\n\n";
  EXPECT_EQ(ts.report.text(), want);
  EXPECT_NE(ts.console.text().find(
                "P(termination)=0.000 (Y=0 N=10 O=30 I=50 R=0 S=10 X=0) Time=0/0.0 s\n"),
            std::string::npos);
}

// ---- single steps --------------------------------------------------------------

TEST_F(LoopTest, RibosomeShiftIsUndoneWhenItWouldOvertake) {
  // A free first codon and a polymerase that barely moves: the first event
  // is a ribosome shift, to x = 16 beyond y = 13.
  test::setsequence(s, "atgcccgggaaacccgggaaatgcccgggaaacccgggaa");
  s.params.out = outbit::steps;
  // The polymerase comes first on the scale but covers just 1e-20 of about 15, so practically
  // every eta falls into the ribosome's part. The trace shows this as {Rib}=1.000 and {Pol}=0.000.
  s.params.lapo = 1e-20;
  runstart(s, 0);
  // The window step comes before the macrostate step because it sets up the current macrostate
  // that macrostep works on. Both are called directly here to stop after one event, which
  // simulate() would not allow.
  ASSERT_TRUE(windowstep(s).ok());
  RunTotals t;
  Outcome err;
  s.run.changes = 7;  // a shift resets it
  // The phase is `window` even though the shift is undone, so the caller goes through the window
  // step again before the next event. The position goes back to 13, while the event number and the
  // reset of `changes` stay.
  EXPECT_EQ(macrostep(s, t, err), Phase::window);
  EXPECT_EQ(s.win.xwin, 13);
  EXPECT_EQ(s.run.events, 2);  // the undone shift still counts
  EXPECT_EQ(s.run.changes, 0);
  EXPECT_EQ(s.run.mark, 'x');
  const std::string rep = ts.report.text();
  EXPECT_NE(rep.find("{Rib}=1.000(1.500e+001) {Pol}=0.000(1.000e-020) [0-] [0+] eta="),
            std::string::npos)
      << rep;
  EXPECT_NE(rep.find("00002) Ribosome shifts per codon (c=4 x=16)\n"
                     "Ribosome overtakes polymerase (x=16 y=13)\n"),
            std::string::npos)
      << rep;
  EXPECT_NE(ts.console.text().find("00002) Ribosome shifts per codon (c=4 x=16 y=13)\n"
                                   "Ribosome overtakes polymerase (x=16 y=13)\n"),
            std::string::npos);

  // With room ahead the shift stands.
  s.win.ywin = 30;
  ASSERT_TRUE(windowstep(s).ok());
  EXPECT_EQ(macrostep(s, t, err), Phase::window);
  EXPECT_EQ(s.win.xwin, 16);
  // The report holds the text of both steps, so a count of 1 means that the second shift added no
  // overtaking message.
  EXPECT_EQ(count(ts.report.text(), "overtakes"), 1u);
}

TEST_F(LoopTest, DisengagementOnAUrun) {
  test::setsequence(s, "gggaaaaccccaaaattttt");
  s.params.out = outbit::steps;
  s.params.laur = 1e15;  // disengagement outweighs everything else
  runstart(s, 0);
  s.win.xwin = 1;
  s.win.ywin = 14;
  // The mask is indexed by the front of the polymerase, not by ywin. With ywin = 14 and a length
  // of 5 this is entry 19, the same position that the disengagement line names.
  s.urun[19] = 1;  // the front, 14 + 5
  // One helix 1..4 / 8..11 and a resolved, expanded macrostate holding it.
  s.helices.slot.resize(2);
  s.helices[1].a = 1;
  s.helices[1].b = 4;
  s.helices[1].c = 8;
  s.helices[1].d = 11;
  startmacro(s.store, s.win, nullptr);
  auto m = std::make_unique<Macrostate>();
  m->brackets[0] = -1;
  m->brackets[1] = 1;
  m->nbrackets = 2;
  m->hypohelices = 1;
  // Marking the macrostate as expanded lets the step use it as built here, with no neighbours.
  // `nmicro` and `hypohelices` are filled in by hand and have to agree with the lists, since no
  // resolving step sets them.
  m->status = kExpanded;
  m->nmicro = 1;
  Microstate& q = m->microstates.emplace_front();
  q.hypos.push_back(Hypohelix{1, 1, 4, nullptr, 0});
  q.weight = 1.0;
  // The store takes over the macrostate through the unique_ptr; the run keeps just the pointer
  // that comes back. `m` is empty after the move and must not be used again.
  s.run.current = pushmacro(s.store, std::move(m));
  s.run.mark = 's';  // a stalled ribosome: ribrate stays 0
  s.run.ribrate = 0;

  RunTotals t;
  Outcome err;
  EXPECT_EQ(macrostep(s, t, err), Phase::terminated);
  // F has to be above 0 for the rate check below to mean anything: urrate is proportional to F, so
  // with F = 0 both sides would be 0. The value is also kept in the macrostate, which the next
  // line checks.
  EXPECT_GT(s.run.F, 0);
  EXPECT_EQ(s.run.current->F, s.run.F);
  EXPECT_DOUBLE_EQ(s.run.urrate, s.run.F * 1e15 / 40.0);
  const std::string rep = ts.report.text();
  EXPECT_NE(rep.find("{Ur}=1.000("), std::string::npos) << rep;
  EXPECT_NE(rep.find("00002) Polymerase disengages from position 19\n"), std::string::npos) << rep;
  EXPECT_NE(ts.console.text().find("00002) Polymerase disengages from position 19\n"),
            std::string::npos);

  // The tally comes before the result because runresult prints from the totals in `t`. The
  // disengagement itself counts as an iteration, hence 2 after a single macrostate step.
  tallyrun(s, t, true);

  runresult(test::writer(s), t, 0, true);
  EXPECT_NE(ts.report.text().find("Terminated at position x=  1(s) y= 14 after      2 iterations"),
            std::string::npos);
}

// ---- equilibrium walk ------------------------------------------------------------

TEST_F(LoopTest, EquilibriumWalkTakesExactlyMaxiterSteps) {
  test::setsequence(s, kStalled);
  // A value above 0 here turns the run into an equilibrium walk. With both lengths 0 and the
  // polymerase at 20, the window covers the whole sequence from 1 to 20 at once, and no shift can
  // happen.
  s.params.eqstates = 3;
  s.params.ribolen = 0;
  s.params.polylen = 0;
  s.params.polstart = 20;
  s.params.runs = 0;
  s.params.html = htmlbit::labels | htmlbit::diagram;
  s.params.out = 0;
  s.params.maxiter = 1000;
  ASSERT_TRUE(simulate(s).ok());
  // A macrostate without neighbours re-enters the window step; changes
  // runs on to maxiter.
  EXPECT_EQ(s.run.events, 1000);
  EXPECT_EQ(s.run.changes, 1000);
  // An `eqlast` of 0 stands for the whole walk: eqwindow works out 1000 from maxiter on the fly
  // and does not write it back to the parameters.
  EXPECT_EQ(eqwindow(s.p), 1000);
  EXPECT_EQ(s.p.eqlast, 0);  // the record is left as it was
  // A thousand additions of 1e-8 round differently from one multiplication, so the comparison
  // allows a small absolute error.
  EXPECT_NEAR(s.run.simtime, 1000 * 1e-8, 1e-15);
  EXPECT_EQ(ts.report.text(),
            "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n"
            "===================================================================\n\n");
  // Only the last window's macrostate is left to list, seen once.
  EXPECT_EQ(ts.html.text(), "<span class=A>  1: p=0.001 G=0.000</span><br>\n"
                            "<span class=A>taacccgggaaacccgggaa</span>&nbsp;<span class=A>-0.00</span><br>\n");
}

TEST_F(LoopTest, EquilibriumTraceHasNoDrawPart) {
  test::setsequence(s, kStalled);
  s.params.eqstates = 1;
  s.params.ribolen = 0;
  s.params.polylen = 0;
  s.params.polstart = 20;
  s.params.out = outbit::steps;
  s.params.maxiter = 2;
  ASSERT_TRUE(simulate(s).ok());
  const std::string diagram = std::string(kStalled) + "\n" + std::string(20, '.') + "\n";
  // No F, {Rib}, {Pol}, eta or xi appears, since window events take no part in the walk. The first
  // step prints its neighbour counts [0-] [0+]; the second reaches maxiter = 2 and stops before
  // them. The sequence follows on the same line in both cases, because the draw part that would
  // end the line is absent.
  EXPECT_EQ(ts.report.text(),
            "   Macrostate resolution: 0 s\n"
            "00001(0/0.000 s) +0.000e+000 {} [0-] [0+]" + diagram +
            "   Macrostate resolution: 0 s\n"
            "00002(0/0.000 s) +0.000e+000 {} " + diagram +
            "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n"
            "===================================================================\n\n");
  EXPECT_EQ(ts.console.text(),
            "00001) +0.000e+000 {} \n00002) +0.000e+000 {} \n"
            "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n");
}

TEST_F(LoopTest, EquilibriumWindowTestAtTheLargestIterationLimit) {
  // ji + changes passes the largest int at the first step: the step still
  // lies inside the analysis window.
  test::setsequence(s, kStalled);
  s.params.eqstates = 1;
  s.params.ribolen = 0;
  s.params.polylen = 0;
  s.params.polstart = 20;
  s.params.out = 0;
  // With this limit and `eqlast` 0, the analysis window is INT32_MAX too, so adding the first
  // change to it already exceeds an int. The visit is counted only if the test for the window
  // copes with the larger sum.
  s.params.maxiter = INT32_MAX;
  runstart(s, 0);
  ASSERT_EQ(eqwindow(s.p), INT32_MAX);
  ASSERT_TRUE(windowstep(s).ok());
  RunTotals t;
  Outcome err;
  EXPECT_EQ(macrostep(s, t, err), Phase::window);  // the empty macrostate: a dead end
  // One counted visit shows that the first step was taken as part of the analysis window; a sum
  // that wrapped to a negative number would leave 0 here.
  EXPECT_EQ(s.run.current->eqvisits, 1);
}

// ---- internal errors -------------------------------------------------------------

TEST_F(LoopTest, NeighborhoodErrorCarriesTheSeed) {
  test::setsequence(s, kStalled);
  runstart(s, 0);
  // The window step is left out on purpose of the set-up: it would resolve the current macrostate,
  // and the neighbour search in macrostep would then have no unresolved one to reject.
  startmacro(s.store, s.win, nullptr);
  auto m = std::make_unique<Macrostate>();  // status new: not resolved
  m->brackets = {-1, 1};
  m->nbrackets = 2;
  m->hypohelices = 1;
  s.run.current = pushmacro(s.store, std::move(m));
  RunTotals t;
  Outcome err;
  // A failing step returns Phase::error and puts the details in `err`. The message goes to the
  // console with a line end and to `err` without one, while the report stays empty.
  EXPECT_EQ(macrostep(s, t, err), Phase::error);
  EXPECT_EQ(err.error, EngineError::unresolved);
  EXPECT_EQ(err.message, "Error -99 in NEIGHBORHOOD [4242]");
  EXPECT_EQ(ts.console.text(), "Error -99 in NEIGHBORHOOD [4242]\n");
  EXPECT_EQ(ts.report.text(), "");
}

TEST_F(LoopTest, ResolveErrorCarriesTheSeed) {
  // Two crossing helices while pseudoknots are not allowed.
  test::setsequence(s, kStalled);
  // Three slots for helices 1 and 2, as slot 0 is not used. Helix 2 opens at 5, before helix 1
  // closes at 10, and closes at 14, after it: the two cross.
  s.helices.slot.resize(3);
  s.helices[1] = Helix{1, 3, 10, 12};
  s.helices[2] = Helix{5, 7, 14, 16};
  s.win.xwin = 1;
  s.win.ywin = 20;
  startmacro(s.store, s.win, nullptr);
  auto m = std::make_unique<Macrostate>();
  // The bracket list says the same in order of position: -1 and -2 open, then 1 closes before 2. A
  // nested pair would read -1, -2, 2, 1.
  m->brackets = {-1, -2, 1, 2};
  m->nbrackets = 4;
  m->hypohelices = 2;
  s.run.current = pushmacro(s.store, std::move(m));
  EXPECT_EQ(windowstep(s).error, EngineError::badlist);
  EXPECT_EQ(ts.console.text(), "Internal error RESOLVE-1 [4242]\n");
}

TEST_F(LoopTest, ReestablishErrorEndsTheProgram) {
  test::setsequence(s, "aaaaaaaaaaaaaaaaaaaa");  // no helix at all
  s.params.nex = 1;
  // The segment 13..13 is the ribosome's first position, so it lies inside the first window and
  // the rebuilding is tried at once. A sequence of a's alone has no pairs, so nothing can be
  // rebuilt and simulate() returns the error instead of going on.
  s.params.exstart[0] = 13;
  s.params.exend[0] = 13;
  EXPECT_EQ(simulate(s).error, EngineError::rebuildfailed);
  EXPECT_EQ(ts.console.text(), "No helices found\nInternal error REESTABLISH-1 [4242]\n");
  EXPECT_EQ(ts.report.text(), "");
}

TEST_F(LoopTest, UnknownGeneratorBeforeAnyDraw) {
  test::setsequence(s, kStalled);
  s.params.out = 0;
  s.params.generator = 4;
  // A copy, not a reference: the two comparisons at the end need the state from before the call to
  // show that the bad number is rejected without using up a draw.
  const RngState before = s.rng;
  EXPECT_EQ(simulate(s).error, EngineError::unknowngenerator);
  EXPECT_EQ(ts.report.text(), "Unknown random number generator #4");
  EXPECT_EQ(ts.console.text(), "Unknown random number generator #4");
  EXPECT_EQ(s.rng.etastate, before.etastate);
  EXPECT_EQ(s.rng.xistate, before.xistate);
}

// ---- with the whole engine -------------------------------------------------------

// Runs the program on `letters` in a fresh folder with a frozen clock; the
// report is read back from the folder.
struct Program {
  // The Sim, its output files and the folder live as long as this object, so a test can look at
  // the final state and at the written text side by side. Check `status` for 0 first: after a
  // failed start the rest tells nothing about the run.
  TestSim ts;
  Sim& s = *ts;
  std::string dir;
  int status = 0;
  OutputFiles files;
  std::string report() {
    // The file is still open while the test reads it back by name, so buffered text has to be
    // pushed out first. A null pointer means that there is nothing to flush.
    if (files.report) std::fflush(files.report);
    return test::readfile(dir + "/s.out");
  }
  std::string html() {
    if (files.html) std::fflush(files.html);
    return test::readfile(dir + "/s.html");
  }
  Program(const std::string& name, const std::string& letters, std::vector<std::string> args) {
    dir = test::tempdir(name);
    test::writefile(dir + "/s.seq", letters + "\n");
    // The sequence file has to be the first argument, ahead of the options that the test hands
    // over. `args` is a copy, so the caller's list is not changed.
    args.insert(args.begin(), dir + "/s.seq");
    // The clock is replaced before the program starts, so every time it reads during the run is
    // the frozen one.
    test::writer(s).now = frozen;
    status = test::runstaged(ts, files, args);
  }
};

TEST(WithEngine, ResultLinesAndSummaryAgree) {
  Program run("tenruns", trpl(), {"-SV11", "-Z10", "-O0"});
  ASSERT_EQ(run.status, 0);
  const Sim& s = run.s;
  int r = 0, Y = 0, N = 0, O = 0, I = 0, R = 0, S = 0, X = 0;
  std::string lastfraction, summaryline;
  // The totals are built again from the printed lines alone and then compared with the summary, so
  // the two kinds of output check each other without a fixed expected result.
  for (const std::string& line : completelines(run.report())) {
    int num, x, y, it, ov, kn;
    char mark;
    double secs, tmod, frac;
    // Room for 15 characters and the final zero, which matches the %15s in the pattern.
    // "Anti-terminated" has exactly 15 characters, so a longer word would need both numbers
    // changed.
    char what[16];
    if (std::sscanf(line.c_str(), "%d: %15s at position x=%d(%c) y=%d after %d iterations "
                                  "(%d overruns,%d knots) %lf/%lf s [%lf]",
                    &num, what, &x, &mark, &y, &it, &ov, &kn, &secs, &tmod, &frac) == 11) {
      EXPECT_EQ(num, r);
      const bool term = std::string(what) == "Terminated";
      if (term) {
        ++Y;
        // A run that terminates leaves the polymerase where it was, so its front still lies in the
        // sequence and on a U-run. A run that reads through ends with the front exactly one past
        // the last position, N + 1.
        EXPECT_LE(y + s.p.polylen, s.seq.N);
        EXPECT_TRUE(s.urun[static_cast<size_t>(y + s.p.polylen)]) << line;
      } else {
        ++N;
        EXPECT_EQ(std::string(what), "Anti-terminated");
        EXPECT_EQ(y + s.p.polylen, s.seq.N + 1) << line;
      }
      // Comparisons used as numbers: each adds 1 when the ribosome's final mark is the one in
      // question, giving the R, S and X of the summary.
      R += mark == 'r';
      S += mark == 's';
      X += mark == 'x';
      O += ov;
      I += it;
      // The bracketed number is the running fraction up to and including this run, hence r + 1.
      // With 3 terminations after the fifth run (r = 4) it is 3 / 5 = 0.600. The last one has to
      // equal the probability in the summary.
      lastfraction = strf("%.3f", static_cast<double>(Y) / (r + 1));
      EXPECT_NE(line.find("[" + lastfraction + "]"), std::string::npos) << line;
      ++r;
    } else if (line.rfind("Probability of termination: ", 0) == 0) {
      summaryline = line;
    }
  }
  EXPECT_EQ(r, 10);
  // The label is 28 characters long, and the fraction takes 5 more, as in "0.600".
  EXPECT_EQ(summaryline.substr(0, 28 + 5), "Probability of termination: " + lastfraction);
  EXPECT_NE(summaryline.find(strf("(Y=%d N=%d O=%d I=%d R=%d S=%d X=%d) Time=0/", Y, N, O, I, R,
                                  S, X)),
            std::string::npos)
      << summaryline;
}

TEST(WithEngine, SameSeedSameOutputForEveryGenerator) {
  // Number 4 is absent because it is the one that the unknown-generator test expects to be
  // refused.
  for (const char* rng : {"-N0", "-N1", "-N2", "-N3", "-N5"}) {
    const std::string name = std::string("same") + rng;
    // Both programs get the same folder name, so a path that shows up in the output is the same in
    // both.
    Program a(name, trpl(), {"-SV99", "-Z3", "-O33", rng});
    ASSERT_EQ(a.status, 0) << rng;
    // Both texts are copied before the second program starts, because it sets up the same folder
    // again and writes the same report file.
    const std::string report = a.report(), console = a.ts.console.text();
    Program b(name, trpl(), {"-SV99", "-Z3", "-O33", rng});
    ASSERT_EQ(b.status, 0) << rng;
    // Comparing inside EXPECT_TRUE makes a failure print the generator option instead of two whole
    // reports.
    EXPECT_TRUE(report == b.report()) << rng;
    EXPECT_TRUE(console == b.ts.console.text()) << rng;
    EXPECT_NE(report.find("Probability of termination: "), std::string::npos) << rng;
  }
}

TEST(WithEngine, SmallMaxiterForcesWindowChanges) {
  Program run("maxiter", trpl(), {"-SV5", "-I3", "-O0"});
  ASSERT_EQ(run.status, 0);
  EXPECT_GT(run.s.run.overruns, 0);
  // The counter may stand one above the limit of 3, since a step is counted before the overrun
  // forces the window change.
  EXPECT_LE(run.s.run.changes, 3 + 1);
}

TEST(WithEngine, UnresolvableWindowMacrostateFallsBackToEmpty) {
  // Helices 1 (1-3/7-9) and 2 (7-9/13-15) share 7..9: side by side they
  // cannot be resolved.
  for (int out : {outbit::digest | outbit::helices, outbit::windowlist}) {
    Program run("unresolvable" + std::to_string(out), "gggaaacccaaagggaaaa", {"-R1", "-O0"});
    ASSERT_EQ(run.status, 0);
    Sim& s = run.s;
    ASSERT_EQ(s.helices.count(), 2);
    s.params.out = out;
    // The output value is changed after the program has run, so the writer has to decide again
    // before the window step, or it would go by the old setting.
    test::writer(s).decide();
    s.win.xwin = 1;
    s.win.ywin = 19;
    startmacro(s.store, s.win, nullptr);
    auto m = std::make_unique<Macrostate>();
    // Unlike the crossing pair -1, -2, 1, 2, this list is well formed, with each helix closed
    // before the next opens. It fails because of the shared positions, and such a failure is no
    // internal error: the window step still returns ok.
    m->brackets = {-1, 1, -2, 2};
    m->nbrackets = 4;
    m->hypohelices = 2;
    s.run.current = pushmacro(s.store, std::move(m));
    // Drops what the program itself wrote, so the comparison below sees the text of this one
    // window step.
    run.ts.console.clear();
    EXPECT_TRUE(windowstep(s).ok());
    // The fall-back happens for both output values, but the message appears just for the higher
    // one; the digest and helices bits alone keep it silent.
    EXPECT_EQ(run.ts.console.text(), out > 3 ? "Can't resolve a macro - use empty one\n" : "");
    // The replacement has no brackets and is already resolved, so the run can go on from it like
    // from any other window. The failed attempt is still counted as a resolve miss.
    EXPECT_EQ(s.run.current->nbrackets, 0);
    EXPECT_EQ(s.run.current->status, kResolved);
    EXPECT_EQ(s.counters.resolvemisses, 1);
  }
}

TEST(WithEngine, ReestablishedAtEveryWindowInsideWhichTheSegmentsLie) {
  // The ribosome starts at 1 (no length), so -X1,1 lies in every window
  // until its first shift.
  Program run("reestablish", "gggaaacccaaagggaaaa", {"-SV3", "-LRIB0", "-X1,1", "-O3"});
  ASSERT_EQ(run.status, 0);
  const std::string con = run.ts.console.text();
  size_t windows = 0;  // digest lines of windows with x = 1
  // rfind with position 0 tests whether the line begins with the text, and the result is added as
  // 0 or 1. The blanks matter: the position is printed three wide, so "x=  1 " does not match x =
  // 10 or above.
  for (const std::string& line : completelines(con)) windows += line.rfind("x=  1 ", 0) == 0;
  ASSERT_GT(windows, 0u);
  // The text stops right after "ywin=", so it matches at every polymerase position. The leading
  // line end ties it to the start of a line.
  const std::string msg = "\nNew helices re-established at xwin=1, ywin=";
  EXPECT_EQ(count(con, msg), windows);
  // Each message is followed by the rewritten helix section.
  EXPECT_EQ(count(run.report(), msg), windows);
  // One section more than there are windows: the list written before the first window, and then
  // one after each message.
  EXPECT_EQ(count(run.report(), "HELICES"), windows + 1);
  EXPECT_EQ(run.s.helices.count(), 1);  // helix 1 touched position 1
}

TEST(WithEngine, EquilibriumWalkCountsTheAnalysisWindow) {
  struct Case {
    const char* ji;
    int counted;  // the visits that fall inside the analysis window
  };
  // With -JI10 and a limit of 1000, a step counts when 10 plus its change number reaches 1000: the
  // steps 990 to 1000, which are 11 and not 10. With -JI0 the window is the whole walk, so all
  // 1000 count.
  for (const Case c : {Case{"-JI0", 1000}, Case{"-JI10", 11}}) {
    Program run(std::string("eq") + c.ji, trpl(), {"-SV7", "-J3", "-I1000", "-O0", c.ji});
    ASSERT_EQ(run.status, 0);
    const Sim& s = run.s;
    EXPECT_EQ(s.run.events, 1000);
    int visits = 0, eqvisits = 0;
    // The macrostates form a linked list through `next`; summing over it gives the number of steps
    // as long as no macrostate was dropped on the way.
    for (const Macrostate* m = s.store.head; m; m = m->next) {
      visits += m->visits;
      eqvisits += m->eqvisits;
    }
    EXPECT_EQ(visits, 1000) << c.ji;  // no dead end: the store was never reset
    EXPECT_EQ(eqvisits, c.counted) << c.ji;
    // The word occurs in the result line of a run, so its absence shows that the walk wrote none.
    EXPECT_EQ(run.report().find("iterations"), std::string::npos);
  }
}

TEST(WithEngine, EquilibriumListingOrder) {
  for (const char* jf : {"-JF0", "-JF1"}) {
    Program run(std::string("order") + jf, trpl(), {"-SV7", "-J5", "-I2000", "-O0", jf});
    ASSERT_EQ(run.status, 0);
    std::vector<std::pair<double, double>> listed;  // (p, G)
    for (const std::string& line : completelines(run.html())) {
      int k;
      double p, G;
      if (std::sscanf(line.c_str(), "<span class=A>  %d: p=%lf G=%lf", &k, &p, &G) == 3) {
        EXPECT_EQ(k, static_cast<int>(listed.size()) + 1);
        listed.emplace_back(p, G);
      }
    }
    ASSERT_EQ(listed.size(), 5u) << jf;
    // -JF0 lists by rising G and -JF1 by falling p. Both values are read back from text with three
    // decimals, where close values can look equal, so ties have to be allowed.
    for (size_t k = 1; k < listed.size(); ++k) {
      if (std::string(jf) == "-JF0")
        EXPECT_LE(listed[k - 1].second, listed[k].second);
      else
        EXPECT_GE(listed[k - 1].first, listed[k].first);
    }
  }
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// The run loop's output in detail: what the window step writes for
// each -O value, where the digest line falls among the shift lines, the
// exact neighbour and U-run trace lines on report and console, the end of
// an equilibrium walk, and the final macrostate line of a run.
namespace tolvane {
namespace {

using test::seedwith;
using test::TestSim;

time_t at777() { return 777; }

// The draws of a Sim seeded the same way.
std::pair<double, double> draw(Sim& twin) {
  double eta = 0, xi = 0;
  drawpair(twin.rng, twin.p.generator, eta, xi);
  return {eta, xi};
}

// "taa" under the ribosome's first codon: it never moves, and with no helix
// every event is a polymerase shift. N = 20, so the windows y = 13, 14, 15
// are made and the shift to y = 16 (front 21) ends the run.

constexpr const char* kStats =
    "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n";
// Closes the report alone; the console ends after the statistics line, so the wanted console texts
// leave this out.
constexpr const char* kRule =
    "===================================================================\n\n";
constexpr const char* kResult =
    "   0: Anti-terminated at position x= 13(s) y= 16 after      5 iterations "
    "(3 overruns, 0 knots) 0/0.0 s [0.000]\n";

// Window w has y = 13 + w and the length y - 13 + 1 = 1 + w. For w = 2 that gives y = 15 and
// length 3. With no helix present, the other columns are the same in all three windows.
std::string digest(int w) {  // the report's statistics line of window w
  return strf(" 13 %4d%4d    0     1     1    0    0     1     1      0.0     0.000\n", 13 + w,
              1 + w);
}
// The same statistics as the report's digest line in the console's labelled form. Change the two
// together when a field is added.
std::string digestconsole(int w) {
  return strf("x= 13 y=%4d l=%4d #h=  0 M=    1 m=    1 d= 0 kn= 0 #i=    1 q=    1 t=0/0.0\n",
              13 + w, 1 + w);
}

TEST(WindowStep, WhatEachOutValueWritesPerWindow) {
  const std::string empty8 = "   Hypohelices:   0  { }  Microstates: 1\n";
  const std::string empty16 = "     +0.000e+000 +0.000e+000 +0.000e+000 \n";
  const std::string resolution = "   Macrostate resolution: 0 s\n";
  struct Case {
    int out;
    // A plain function pointer is enough because the lambdas in the table capture nothing; the
    // fixed text pieces are passed in instead. Each call returns everything that window w adds to
    // the report.
    std::string (*window)(int w, const std::string& e8, const std::string& e16,
                          const std::string& res);
  };
  const Case cases[] = {
      {0, [](int, const std::string&, const std::string&, const std::string&) {
         return std::string();
       }},
      {outbit::helices, [](int, const std::string&, const std::string&, const std::string&) {
         return std::string();
       }},
      {outbit::windowlist, [](int w, const std::string&, const std::string&, const std::string& res) {
         return strf("  13 %4d (%3d)    0: \n", 13 + w, 1 + w) + res;
       }},
      {outbit::macro, [](int, const std::string& e8, const std::string&, const std::string& res) {
         return e8 + res;
       }},
      {outbit::micro, [](int, const std::string&, const std::string&, const std::string& res) {
         return res;  // microstate lines need the bracket line's bit
       }},
      {outbit::macro | outbit::micro, [](int, const std::string& e8, const std::string& e16, const std::string& res) {
         return e8 + e16 + res;
       }},
      {outbit::windowlist | outbit::macro | outbit::micro, [](int w, const std::string& e8, const std::string& e16, const std::string& res) {
         return strf("  13 %4d (%3d)    0: \n", 13 + w, 1 + w) + e8 + e16 + res;
       }},
      // Bit 1 takes over: only the digest line, before each shift.
      {outbit::digest, [](int w, const std::string&, const std::string&, const std::string&) {
         return digest(w);
       }},
      {outbit::digest | outbit::windowlist | outbit::macro | outbit::micro, [](int w, const std::string&, const std::string&, const std::string&) {
         return digest(w);
       }},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    test::writer(s).now = at777;
    seedwith(s, 31);
    test::setsequence(s, kStalled);
    s.params.out = c.out;
    s.params.maxiter = 0;
    ASSERT_TRUE(simulate(s).ok()) << c.out;
    std::string want;
    // The expected report is three window parts and then the same ending for every row, so a
    // difference between rows can come only from the output value under test.
    for (int w = 0; w < 3; ++w) want += c.window(w, empty8, empty16, resolution);
    want += std::string(kResult) + kStats + kRule;
    EXPECT_EQ(ts.report.text(), want) << "out=" << c.out;
    std::string console;
    // The digest is the one window part that also reaches the console; the other values in the
    // table leave it with just the result and the statistics.
    if (c.out & 1)
      for (int w = 0; w < 3; ++w) console += digestconsole(w);
    console += std::string(
                   "   0: Anti-terminated x= 13(s) y= 16:        5 iter (ov3 kn0) 0/0.0 s [0.000]\n") +
               kStats;
    EXPECT_EQ(ts.console.text(), console) << "out=" << c.out;
  }
}

TEST(WindowStep, DigestComesBeforeTheShiftLineAndNoResolutionLine) {
  TestSim ts;
  Sim& s = *ts;
  test::writer(s).now = at777;
  seedwith(s, 31);
  Sim twin;
  // The generator number is copied before the seeding, so the twin starts from the same state as
  // the tested Sim; one draw per window then keeps them level.
  twin.params.generator = s.p.generator;
  seedwith(twin, 31);
  test::setsequence(s, kStalled);
  s.params.out = outbit::digest | outbit::steps;
  s.params.maxiter = 0;
  ASSERT_TRUE(simulate(s).ok());
  const char* marks[3] = {"            .       ", "            ..      ", "            ...     "};
  std::string want, console;
  for (int w = 0; w < 3; ++w) {
    const auto [eta, xi] = draw(twin);
    const int step = 2 * w + 1;
    want += strf("%05d(0/0.000 s) +0.000e+000 {} ", step);
    want += "F={()=0.000*1.000 }=0.000 {Rib}=0.000(0.000e+000) {Pol}=1.000(4.000e+001) ";
    want += strf("Forced window change due to iteration limit eta=%.4f xi=%.4f\n", eta, xi);
    want += std::string(kStalled) + "\n" + marks[w] + "\n";
    // The digest sums up the window that is being left, so it stands after the step trace and
    // before the shift to the next window. The third window gets one as well, although no shift
    // line follows because the run ends there.
    want += digest(w);
    console += strf("%05d) +0.000e+000 {} {F=0.000} {Rib}=0.000 {Pol}=1.000 ", step);
    console += "Forced window change due to iteration limit\n";
    console += digestconsole(w);
    if (w < 2) {
      want += strf("%05d) Polymerase shifts per nucleotide (y=%d z=%d)\n", step + 1, 14 + w, 19 + w);
      console += strf("%05d) Polymerase shifts per nucleotide (x=13 y=%d z=%d)\n", step + 1,
                      14 + w, 19 + w);
    }
  }
  want += std::string(kResult) + kStats + kRule;
  console += std::string(
                 "   0: Anti-terminated x= 13(s) y= 16:        5 iter (ov3 kn0) 0/0.0 s [0.000]\n") +
             kStats;
  EXPECT_EQ(ts.report.text(), want);
  EXPECT_EQ(ts.console.text(), console);
}

TEST(WindowStep, StepHtmlOnlyWithoutTheFinBit) {
  for (int html : {htmlbit::labels, htmlbit::labels | htmlbit::finals}) {
    TestSim ts;
    Sim& s = *ts;
    test::writer(s).now = at777;
    seedwith(s, 31);
    test::setsequence(s, kStalled);
    s.params.out = 0;
    s.params.maxiter = 0;
    s.params.html = html;
    ASSERT_TRUE(simulate(s).ok());
    // With the finals bit not even the line at the end of the run appears here. Without it each
    // macrostate step writes a line, numbered 1, 3 and 5 because the shifts take the numbers
    // between.
    if (html == 33)
      EXPECT_EQ(ts.html.text(), "");
    else
      EXPECT_EQ(ts.html.text(),
                "<span class=A>  1: G=0.000</span><br>\n"
                "<span class=A>  3: G=0.000</span><br>\n"
                "<span class=A>  5: G=0.000</span><br>\n"
                "<br>\n<span class=A>Anti-terminated at position x=13(s) y=16 after 5 iterations "
                "(3 overruns, 0 knots) 0/0.0 s</span><br><br>");
  }
}

// ---- the rates and neighbour lines -------------------------------------------

TEST(Macrostep, NeighbourAndUrunLinesOnReportAndConsole) {
  // On the scale of 80 the polymerase reaches 40, urrate and ribrate add 0,
  // the minus neighbour reaches 48, the plus neighbours 60 and 80. Seed 5
  // draws eta 0.1729 (threshold 13.8: a polymerase shift), seed 58 eta
  // 0.7529 (threshold 60.2: the last plus neighbour); the expectations
  // follow the drawn threshold.
  for (const int32_t seed : {5, 58}) {
    TestSim ts;
    Sim& s = *ts;
    test::writer(s).now = at777;
    seedwith(s, seed);
    Sim twin;
    twin.params.generator = s.p.generator;
    seedwith(twin, seed);
    test::setsequence(s, kStalled);
    s.params.out = outbit::steps;
    // The front is on a U-run, so the trace has to show {Ur} even though its rate is 0: urrate is
    // proportional to F, and the empty macrostate has F = 0. Disengagement can then never be
    // selected by its share of the scale.
    s.urun[18] = 1;  // the front, 13 + 5
    runstart(s, 0);
    ASSERT_TRUE(windowstep(s).ok());
    // Removes the resolution line that the window step wrote, so the comparison starts at the
    // macrostate step.
    ts.report.clear();
    // The empty macrostate (F = 0), already expanded by hand: one minus and
    // two plus neighbours. A stalled ribosome: no codon check, ribrate 0.
    Macrostate& m = *s.run.current;
    m.status = kExpanded;
    Macrostate a, b, c;
    a.brackets = {-3, 3};
    a.nbrackets = 2;
    b.brackets = {-1, 1};
    b.nbrackets = 2;
    c.brackets = {-2, -4, 4, 2};
    c.nbrackets = 4;
    m.minus = {&a};
    m.minusrate = {8};
    m.plus = {&b, &c};
    m.plusrate = {12, 20};
    s.run.mark = 's';
    s.run.ribrate = 0;

    RunTotals t;
    Outcome err;
    const Phase phase = macrostep(s, t, err);
    // The twin draws after the step, which changes nothing: it has its own random state and needs
    // just the same number of draws.
    const auto [eta, xi] = draw(twin);
    // total = 0 + 40 + 0 + 8 + 12 + 20 = 80.
    const double threshold = eta * 80;
    EXPECT_EQ(ts.report.text(),
              "00001(0/0.000 s) +0.000e+000 {} F={()=0.000*1.000 }=0.000 "
              "{Rib}=0.000(0.000e+000) {Pol}=0.500(4.000e+001) {Ur}=0.000(0.000e+000) "
              "[1-] {-3 3 }=0.100(8.000e+000) [2+] {-1 1 }=0.150(1.200e+001) "
              "{-2 -4 4 2 }=0.250(2.000e+001)" +
                  strf(" eta=%.4f xi=%.4f\n", eta, xi) + kStalled + "\n" +
                  "            .       \n" +
                  (threshold <= 40 ? "00002) Polymerase shifts per nucleotide (y=14 z=19)\n"
                                   : ""));
    // Only the first console line is compared. A shift adds a second line for one seed and not for
    // the other.
    EXPECT_EQ(ts.console.text().substr(0, ts.console.text().find('\n') + 1),
              "00001) +0.000e+000 {} {F=0.000} {Rib}=0.000 {Pol}=0.500 {Ur}=0.000  {-3 3 }=0.100 "
              "{-1 1 }=0.150 {-2 -4 4 2 }=0.250\n");
    // The borders are the running sums 40, 40 + 8 = 48 and 48 + 12 = 60, with the upper end
    // included as in selectevent. What lies above 60 belongs to the last plus neighbour.
    const Macrostate* next = threshold <= 40   ? nullptr
                             : threshold <= 48 ? &a
                             : threshold <= 60 ? &b
                                               : &c;
    // A shift changes the window, so the next phase is the window step. A move to a neighbour
    // stays in the same window, makes that neighbour current and goes straight on to the next
    // macrostate step.
    if (next == nullptr) {
      EXPECT_EQ(phase, Phase::window);
      EXPECT_EQ(s.win.ywin, 14);
    } else {
      EXPECT_EQ(phase, Phase::macro);
      EXPECT_EQ(s.run.current, next);
    }
    // The time step depends on the total of all rates, not on the event that was taken, so the
    // same formula holds for both seeds. For xi = 0.5 it would be 0.693 / 80, about 0.0087 s.
    EXPECT_DOUBLE_EQ(s.run.simtime, 0 - std::log(xi) / 80);
  }
}

// ---- the end of an equilibrium walk ------------------------------------------

TEST(EquilibriumRun, DigestLineBeforeTheStatisticsAndChangesRunOn) {
  TestSim ts;
  Sim& s = *ts;
  test::writer(s).now = at777;
  seedwith(s, 9);
  test::setsequence(s, kStalled);
  s.params.eqstates = 2;
  s.params.ribolen = 0;
  s.params.polylen = 0;
  s.params.polstart = 20;
  s.params.html = htmlbit::labels | htmlbit::diagram;
  s.params.out = outbit::digest;
  s.params.maxiter = 3;
  ASSERT_TRUE(simulate(s).ok());
  // Steps 1 and 2 meet a dead end and re-enter the window step (a fresh
  // store each time); step 3 reaches maxiter: one digest line, Iter 3.
  EXPECT_EQ(ts.report.text(),
            std::string("  1   20  20    0     1     1    0    0     3     1      0.0     0.000\n") +
                kStats + kRule);
  EXPECT_EQ(ts.console.text(),
            std::string("x=  1 y=  20 l=  20 #h=  0 M=    1 m=    1 d= 0 kn= 0 #i=    3 q=    1 "
                        "t=0/0.0\n") +
                kStats);
  // The share is 1 visit out of 3 steps, p=0.333, because the store at the end knows just the last
  // visit. The walk asked for two states, but one is all there is to list.
  EXPECT_EQ(ts.html.text(),
            "<span class=A>x=1 y=20 l=20 #h=0 M=1 m=1 d=0 i=3 peak=1 t=0.0    Last 3 transitions: "
            "M=1 m=1 d=0 peak=1</span><br><br>\n"
            "<span class=A>  1: p=0.333 G=0.000</span><br>\n"
            "<span class=A>taacccgggaaacccgggaa</span>&nbsp;<span class=A>-0.00</span><br>\n");
}

// ---- the final macrostate line of a run ----------------------------------------

TEST(RunResult, FinalMacrostateLineNumberAndShortenedWindow) {
  struct Case {
    int html;
    const char* want;
  };
  // The front at the lowered ywin (11 + 5) is a U-run, at the real one
  // (12 + 5) not: " F=" shows that the line sees ywin - 1.
  const Case cases[] = {
      {htmlbit::labels | htmlbit::fresh | htmlbit::finals,
       "<a name=\"1\"></a>\n"
       "<span class=A>  1: G=0.000 F=1.250</span> <span class=B>-1</span> <span class=B>1</span>"
       "<br>\n"},
      {htmlbit::labels | htmlbit::fresh,
       "<a name=\"1\"></a>\n"
       "<span class=A> Fin: G=0.000 F=1.250</span> <span class=B>-1</span> <span class=B>1</span>"
       "<br>\n"
       "<br>\n<span class=A>Terminated at position x=7(x) y=12 after 5 iterations (0 overruns, "
       "0 knots) 0/0.5 s</span><br><br>"},
      {htmlbit::labels,
       "<a name=\"1\"></a>\n"
       "<br>\n<span class=A>Terminated at position x=7(x) y=12 after 5 iterations (0 overruns, "
       "0 knots) 0/0.5 s</span><br><br>"},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    test::writer(s).now = at777;
    test::setsequence(s, kStalled);
    s.params.runs = 1;
    s.params.html = c.html;
    // Entry 16 belongs to the lowered position, 11 + 5. The entry for the real one, 17, is left
    // unset, so F would be missing from the line if it were written with ywin = 12.
    s.urun[16] = 1;
    Helix h;
    h.a = 1;
    h.b = 3;
    h.c = 8;
    h.d = 10;
    // Resizing to 1 makes the unused slot 0, so the helix pushed next becomes number 1, the number
    // that the bracket list uses.
    s.helices.slot.resize(1);
    s.helices.slot.push_back(h);
    startmacro(s.store, s.win, nullptr);
    auto m = std::make_unique<Macrostate>();
    m->brackets = {-1, 1};
    m->nbrackets = 2;
    m->hypohelices = 1;
    m->F = 1.25;
    m->status = kExpanded;
    s.run.current = pushmacro(s.store, std::move(m));
    s.win.xwin = 7;
    s.win.ywin = 12;
    // The wanted lines say 5 iterations: ending by termination counts as one more event on top of
    // the 4 set here.
    s.run.events = 4;
    s.run.simtime = 0.5;
    // No run was started, so the start time is set by hand to the same constant as the clock. The
    // elapsed time is then 0, and the 0.5 after the slash is the model time set above.
    test::writer(s).runstart = at777();
    RunTotals t;
    tallyrun(s, t, true);
    runresult(test::writer(s), t, 0, true);
    EXPECT_EQ(ts.html.text(), c.want) << "html=" << c.html;
    // The line for the final macrostate works with a lowered ywin, and the result line after it
    // prints y=12, so the real value has to be back once the result is written.
    EXPECT_EQ(s.win.ywin, 12);
  }
}

}  // namespace
}  // namespace tolvane
