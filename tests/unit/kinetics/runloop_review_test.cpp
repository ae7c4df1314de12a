// A second look at the run loop's output: what the window step writes for
// each -O value, where the digest line falls among the shift lines, the
// exact neighbour and U-run trace lines on report and console, the end of
// an equilibrium walk, and the final macrostate line of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "report/results.h"
#include "kinetics/rng.h"
#include "kinetics/runloop.h"
#include "kinetics/runstep.h"
#include "macro/store.h"
#include "common/format.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::seedwith;
using test::TestSim;

time_t frozen() { return 777; }

// The draws of a Sim seeded the same way.
std::pair<double, double> draw(Sim& twin) {
  double eta = 0, xi = 0;
  drawpair(twin.rng, twin.p.rng, eta, xi);
  return {eta, xi};
}

// "taa" under the ribosome's first codon: it never moves, and with no helix
// every event is a polymerase shift. N = 20, so the windows y = 13, 14, 15
// are made and the shift to y = 16 (front 21) ends the run.
constexpr const char* kStalled = "taacccgggaaacccgggaa";

constexpr const char* kStats =
    "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n";
constexpr const char* kRule =
    "===================================================================\n\n";
constexpr const char* kResult =
    "   0: Anti-terminated at position x= 13(s) y= 16 after      5 iterations "
    "(3 overruns, 0 knots) 0/0.0 s [0.000]\n";

std::string digest(int w) {  // the report's statistics line of window w
  return strf(" 13 %4d%4d    0     1     1    0    0     1     1      0.0     0.000\n", 13 + w,
              1 + w);
}
std::string digestconsole(int w) {
  return strf("x= 13 y=%4d l=%4d #h=  0 M=    1 m=    1 d= 0 kn= 0 #i=    1 q=    1 t=0/0.0\n",
              13 + w, 1 + w);
}

TEST(ReviewWindowStep, WhatEachOutValueWritesPerWindow) {
  const std::string empty8 = "   Hypohelices:   0  { }  Microstates: 1\n";
  const std::string empty16 = "     +0.000e+000 +0.000e+000 +0.000e+000 \n";
  const std::string resolution = "   Macrostate resolution: 0 s\n";
  struct Case {
    int out;
    std::string (*window)(int w, const std::string& e8, const std::string& e16,
                          const std::string& res);
  };
  const Case cases[] = {
      {0, [](int, const std::string&, const std::string&, const std::string&) {
         return std::string();
       }},
      {2, [](int, const std::string&, const std::string&, const std::string&) {
         return std::string();
       }},
      {4, [](int w, const std::string&, const std::string&, const std::string& res) {
         return strf("  13 %4d (%3d)    0: \n", 13 + w, 1 + w) + res;
       }},
      {8, [](int, const std::string& e8, const std::string&, const std::string& res) {
         return e8 + res;
       }},
      {16, [](int, const std::string&, const std::string&, const std::string& res) {
         return res;  // microstate lines need the bracket line's bit
       }},
      {24, [](int, const std::string& e8, const std::string& e16, const std::string& res) {
         return e8 + e16 + res;
       }},
      {28, [](int w, const std::string& e8, const std::string& e16, const std::string& res) {
         return strf("  13 %4d (%3d)    0: \n", 13 + w, 1 + w) + e8 + e16 + res;
       }},
      // Bit 1 takes over: only the digest line, before each shift.
      {1, [](int w, const std::string&, const std::string&, const std::string&) {
         return digest(w);
       }},
      {29, [](int w, const std::string&, const std::string&, const std::string&) {
         return digest(w);
       }},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    s.now = frozen;
    seedwith(s, 31);
    test::setsequence(s, kStalled);
    s.p.out = c.out;
    s.p.maxiter = 0;
    ASSERT_EQ(simulate(s), 0) << c.out;
    std::string want;
    for (int w = 0; w < 3; ++w) want += c.window(w, empty8, empty16, resolution);
    want += std::string(kResult) + kStats + kRule;
    EXPECT_EQ(ts.report.text(), want) << "out=" << c.out;
    std::string console;
    if (c.out & 1)
      for (int w = 0; w < 3; ++w) console += digestconsole(w);
    console += std::string(
                   "   0: Anti-terminated x= 13(s) y= 16:        5 iter (ov3 kn0) 0/0.0 s [0.000]\n") +
               kStats;
    EXPECT_EQ(ts.console.text(), console) << "out=" << c.out;
  }
}

TEST(ReviewWindowStep, DigestComesBeforeTheShiftLineAndNoResolutionLine) {
  TestSim ts;
  Sim& s = *ts;
  s.now = frozen;
  seedwith(s, 31);
  Sim twin;
  twin.p.rng = s.p.rng;
  seedwith(twin, 31);
  test::setsequence(s, kStalled);
  s.p.out = 33;
  s.p.maxiter = 0;
  ASSERT_EQ(simulate(s), 0);
  const char* marks[3] = {"            .       ", "            ..      ", "            ...     "};
  std::string want, console;
  for (int w = 0; w < 3; ++w) {
    const auto [eta, xi] = draw(twin);
    const int step = 2 * w + 1;
    want += strf("%05d(0/0.000 s) +0.000e+000 {} ", step);
    want += "F={()=0.000*1.000 }=0.000 {Rib}=0.000(0.000e+000) {Pol}=1.000(4.000e+001) ";
    want += strf("Forced window change due to iteration limit eta=%.4f xi=%.4f\n", eta, xi);
    want += std::string(kStalled) + "\n" + marks[w] + "\n";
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

TEST(ReviewWindowStep, StepHtmlOnlyWithoutTheFinBit) {
  for (int html : {1, 33}) {
    TestSim ts;
    Sim& s = *ts;
    s.now = frozen;
    seedwith(s, 31);
    test::setsequence(s, kStalled);
    s.p.out = 0;
    s.p.maxiter = 0;
    s.p.html = html;
    ASSERT_EQ(simulate(s), 0);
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

TEST(ReviewMacrostep, NeighbourAndUrunLinesOnReportAndConsole) {
  // On the scale of 80 the polymerase reaches 40, urrate and ribrate add 0,
  // the minus neighbour reaches 48, the plus neighbours 60 and 80. Seed 5
  // draws eta 0.1729 (threshold 13.8: a polymerase shift), seed 58 eta
  // 0.7529 (threshold 60.2: the last plus neighbour); the expectations
  // follow the drawn threshold.
  for (const int32_t seed : {5, 58}) {
    TestSim ts;
    Sim& s = *ts;
    s.now = frozen;
    seedwith(s, seed);
    Sim twin;
    twin.p.rng = s.p.rng;
    seedwith(twin, seed);
    test::setsequence(s, kStalled);
    s.p.out = 32;
    s.urun[18] = 1;  // the front, 13 + 5
    runstart(s, 0);
    ASSERT_EQ(windowstep(s), 0);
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
    int err = 0;
    const Phase phase = macrostep(s, t, err);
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
    EXPECT_EQ(ts.console.text().substr(0, ts.console.text().find('\n') + 1),
              "00001) +0.000e+000 {} {F=0.000} {Rib}=0.000 {Pol}=0.500 {Ur}=0.000  {-3 3 }=0.100 "
              "{-1 1 }=0.150 {-2 -4 4 2 }=0.250\n");
    const Macrostate* next = threshold <= 40   ? nullptr
                             : threshold <= 48 ? &a
                             : threshold <= 60 ? &b
                                               : &c;
    if (next == nullptr) {
      EXPECT_EQ(phase, Phase::window);
      EXPECT_EQ(s.win.ywin, 14);
    } else {
      EXPECT_EQ(phase, Phase::macro);
      EXPECT_EQ(s.run.current, next);
    }
    EXPECT_DOUBLE_EQ(s.run.simtime, 0 - std::log(xi) / 80);
  }
}

// ---- the end of an equilibrium walk ------------------------------------------

TEST(ReviewEquilibrium, DigestLineBeforeTheStatisticsAndChangesRunOn) {
  TestSim ts;
  Sim& s = *ts;
  s.now = frozen;
  seedwith(s, 9);
  test::setsequence(s, kStalled);
  s.p.j = 2;
  s.p.ribolen = 0;
  s.p.polylen = 0;
  s.p.polstart = 20;
  s.p.html = 3;
  s.p.out = 1;
  s.p.maxiter = 3;
  ASSERT_EQ(simulate(s), 0);
  // Steps 1 and 2 meet a dead end and re-enter the window step (a fresh
  // store each time); step 3 reaches maxiter: one digest line, Iter 3.
  EXPECT_EQ(ts.report.text(),
            std::string("  1   20  20    0     1     1    0    0     3     1      0.0     0.000\n") +
                kStats + kRule);
  EXPECT_EQ(ts.console.text(),
            std::string("x=  1 y=  20 l=  20 #h=  0 M=    1 m=    1 d= 0 kn= 0 #i=    3 q=    1 "
                        "t=0/0.0\n") +
                kStats);
  EXPECT_EQ(ts.html.text(),
            "<span class=A>x=1 y=20 l=20 #h=0 M=1 m=1 d=0 i=3 peak=1 t=0.0    Last 3 transitions: "
            "M=1 m=1 d=0 peak=1</span><br><br>\n"
            "<span class=A>  1: p=0.333 G=0.000</span><br>\n"
            "<span class=A>taacccgggaaacccgggaa</span>&nbsp;<span class=A>-0.00</span><br>\n");
}

// ---- the final macrostate line of a run ----------------------------------------

TEST(ReviewResults, FinalMacrostateLineNumberAndShortenedWindow) {
  struct Case {
    int html;
    const char* want;
  };
  // The front at the lowered ywin (11 + 5) is a U-run, at the real one
  // (12 + 5) not: " F=" shows that the line sees ywin - 1.
  const Case cases[] = {
      {1 | 8 | 32,
       "<a name=\"1\"></a>\n"
       "<span class=A>  1: G=0.000 F=1.250</span> <span class=B>-1</span> <span class=B>1</span>"
       "<br>\n"},
      {1 | 8,
       "<a name=\"1\"></a>\n"
       "<span class=A> Fin: G=0.000 F=1.250</span> <span class=B>-1</span> <span class=B>1</span>"
       "<br>\n"
       "<br>\n<span class=A>Terminated at position x=7(x) y=12 after 5 iterations (0 overruns, "
       "0 knots) 0/0.5 s</span><br><br>"},
      {1,
       "<a name=\"1\"></a>\n"
       "<br>\n<span class=A>Terminated at position x=7(x) y=12 after 5 iterations (0 overruns, "
       "0 knots) 0/0.5 s</span><br><br>"},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    s.now = frozen;
    test::setsequence(s, kStalled);
    s.p.z = 1;
    s.p.html = c.html;
    s.urun[16] = 1;
    Helix h;
    h.a = 1;
    h.b = 3;
    h.c = 8;
    h.d = 10;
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
    s.run.events = 4;
    s.run.simtime = 0.5;
    s.run.runstart = frozen();
    RunTotals t;
    tallyrun(s, t, true);
    runresult(s, t, 0, true);
    EXPECT_EQ(ts.html.text(), c.want) << "html=" << c.html;
    EXPECT_EQ(s.win.ywin, 12);
  }
}

}  // namespace
}  // namespace tolvane
