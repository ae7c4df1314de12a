// Run results: the result lines with their running fraction, the counters
// Y N O I R S X, the summary, the resolve statistics, the HTML lines, and
// the record of a run with its structure in dot-bracket.
#include <gtest/gtest.h>

#include "report/results.h"
#include "kinetics/runloop.h"
#include "kinetics/runrecord.h"
#include "macro/store.h"
#include "common/outputbits.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::TestSim;

// A fixed clock. Elapsed seconds in the expected text are 1007 minus the stored start, so a run
// started at 1000 shows as 7.
time_t at1007() { return 1007; }

// A finished run as the run loop leaves it.
void finish(Sim& s, int x, int y, char mark, int events, int overruns, int knots, double simtime) {
  // Only the fields that the result code reads are set here; no run loop is executed. Whether the
  // run terminated is not stored, so each test passes that to the calls itself.
  s.win.xwin = x;
  s.win.ywin = y;
  s.run.mark = mark;
  s.run.events = events;
  s.run.overruns = overruns;
  s.run.knots = knots;
  s.run.simtime = simtime;
  // The start of this one run, giving the 7 in "7/1.3 s". The summary measures from the separate
  // field start, which a test sets when it checks that time.
  test::writer(s).runstart = 1000;
}

// Shared set-up for the result tests. The reference s is bound to the Sim inside ts, so ts must
// stay declared before it.
struct ResultsTest : ::testing::Test {
  TestSim ts;
  Sim& s = *ts;
  void SetUp() override {
    test::setsequence(s, "atgaaacccgggtttaaacc");  // N = 20
    // With N = 20, a window ending at 16 has run off the end (16 + 5 = 21 > 20), while one ending
    // at 15 has not.
    s.params.polylen = 5;
    test::writer(s).now = at1007;
  }
};

TEST_F(ResultsTest, OneRunsResultLinesAndCounts) {
  struct Case {
    const char* name;
    int x, y;
    char mark;
    int events, overruns, knots;
    double simtime;
    bool terminated;
    const char *report, *console;
    // Expected counters after the one run. O is compared with overruns instead of having its own
    // column, and X is not checked here.
    int Y, N, I, R, S;
  };
  const Case cases[] = {
      {"ran off the end (16 + 5 > 20): not a step of its own", 13, 16, 'r', 42, 3, 2, 1.3, false,
       "   0: Anti-terminated at position x= 13(r) y= 16 after     42 iterations "
       "(3 overruns, 2 knots) 7/1.3 s [0.000]\n",
       "   0: Anti-terminated x= 13(r) y= 16:       42 iter (ov3 kn2) 7/1.3 s [0.000]\n",
       0, 1, 42, 1, 0},
      {"disengaged: the disengagement counts as a step", 28, 10, 's', 9, 0, 0, 0.24, true,
       "   0:      Terminated at position x= 28(s) y= 10 after     10 iterations "
       "(0 overruns, 0 knots) 7/0.2 s [1.000]\n",
       "   0:      Terminated x= 28(s) y= 10:       10 iter (ov0 kn0) 7/0.2 s [1.000]\n",
       1, 0, 10, 0, 1},
  };
  for (const Case& c : cases) {
    ts.report.clear();
    ts.console.clear();
    // Fresh totals for each case, since the expected counters and the bracketed fraction are those
    // of a single run.
    RunTotals t;
    finish(s, c.x, c.y, c.mark, c.events, c.overruns, c.knots, c.simtime);
    // The run is tallied before its line is written because the fraction includes the run itself:
    // the terminated case must show [1.000], which needs Y to be 1 already.
    tallyrun(s, t, c.terminated);
    runresult(test::writer(s), t, 0, c.terminated);
    EXPECT_EQ(ts.report.text(), c.report) << c.name;
    EXPECT_EQ(ts.console.text(), c.console) << c.name;
    EXPECT_EQ(t.Y, c.Y) << c.name;
    EXPECT_EQ(t.N, c.N) << c.name;
    EXPECT_EQ(t.I, c.I) << c.name;
    EXPECT_EQ(t.O, c.overruns) << c.name;
    EXPECT_EQ(t.R, c.R) << c.name;
    EXPECT_EQ(t.S, c.S) << c.name;
    EXPECT_DOUBLE_EQ(t.simtime, c.simtime) << c.name;
  }
}

TEST_F(ResultsTest, OneRunWithoutZHasNoProbabilityLine) {
  RunTotals t;
  test::writer(s).start = 1000;
  finish(s, 13, 16, 'r', 42, 3, 2, 1.3);
  // The tally leaves this sum alone: the run also has 2 knots, yet the summary still prints 2 and
  // not 4.
  t.knots = 2;  // the run loop's sum over all runs
  tallyrun(s, t, false);
  summary(test::writer(s), t);  // z = 0: no probability line
  EXPECT_EQ(ts.report.text(),
            "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 2 (0;0)\n"
            "===================================================================\n\n");
  EXPECT_EQ(ts.console.text(), "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 2 (0;0)\n");
  EXPECT_EQ(ts.html.text(), "");
}

TEST_F(ResultsTest, TenRunsNumberedWithFractionsAndSummary) {
  s.params.runs = 10;
  RunTotals t;
  // Ten seconds before the runstart that finish sets, so the two times can be told apart: result
  // lines show 7 s, the summary 1007 - 990 = 17 s.
  test::writer(s).start = 990;
  // Runs 0..9: terminated at runs 1, 4, 5, 9; marks cycle r, s, x.
  const bool term[10] = {false, true, false, false, true, true, false, false, false, true};
  const char marks[3] = {'r', 's', 'x'};
  for (int r = 0; r < 10; ++r) {
    // The values are chosen to give distinct sums: odd runs have one overrun each (O=5), the marks
    // fall 4, 3 and 3 times on r, s and x, and ten times 0.5 gives 5.0 s.
    finish(s, 13, term[r] ? 12 : 16, marks[r % 3], 10 + r, r % 2, 0, 0.5);
    tallyrun(s, t, term[r]);
    runresult(test::writer(s), t, r, term[r]);
  }
  const std::string rep = ts.report.text();
  // The bracketed fraction is Y so far over the runs so far.
  EXPECT_NE(rep.find("   1:      Terminated at position x= 13(s) y= 12 after     12 iterations "
                     "(1 overruns, 0 knots) 7/0.5 s [0.500]\n"),
            std::string::npos);
  // Runs 1, 4 and 5 have terminated by now, so the fraction is 3/7 = 0.429. This run did not, so
  // its iterations are its 16 events with no extra step.
  EXPECT_NE(rep.find("   6: Anti-terminated at position x= 13(r) y= 16 after     16 iterations "
                     "(0 overruns, 0 knots) 7/0.5 s [0.429]\n"),
            std::string::npos);
  // Four of ten runs terminated, hence 0.400; the 19 events plus the disengagement make 20
  // iterations.
  EXPECT_NE(rep.find("   9:      Terminated at position x= 13(r) y= 12 after     20 iterations "
                     "(1 overruns, 0 knots) 7/0.5 s [0.400]\n"),
            std::string::npos);
  // Runs are numbered from 0, so the tenth is run 9.
  EXPECT_EQ(rep.find("  10:"), std::string::npos);

  ts.report.clear();
  ts.console.clear();
  s.counters.resolvehits = 2;
  s.counters.resolvemisses = 1;
  // These two fill the pair (4;3) at the end of the statistics line. The number before the pair is
  // the knots total in t, which is still 0.
  s.counters.knotstried = 4;
  s.counters.knotsresolved = 3;
  summary(test::writer(s), t);
  // I = 10+..+19 = 145 plus one step for each of the four terminations.
  EXPECT_EQ(ts.report.text(),
            "Probability of termination: 0.400 (Y=4 N=6 O=5 I=149 R=4 S=3 X=3) Time=17/5.0 s\n"
            "Resolve miss: 1  hit: 2 (33.33%)  Pseudoknots: 0 (4;3)\n"
            "===================================================================\n\n");
  EXPECT_EQ(ts.console.text(),
            "P(termination)=0.400 (Y=4 N=6 O=5 I=149 R=4 S=3 X=3) Time=17/5.0 s\n"
            "Resolve miss: 1  hit: 2 (33.33%)  Pseudoknots: 0 (4;3)\n");
}

TEST_F(ResultsTest, HtmlHeadersAnchorsResultAndProbabilityLines) {
  s.params.runs = 3;
  s.params.html = htmlbit::labels;
  runheader(test::writer(s), 0);
  // The last of three runs. Run r links back to anchor r - 1 and on to anchor r + 1, and "End" in
  // the first header points to the anchor numbered like the run count, 3.
  runheader(test::writer(s), 2);
  EXPECT_EQ(ts.html.text(),
            "<span class=A>Run 0 ( <a href=\"#3\">End</a> <a href=\"#1\">Next</a> )</span><br>\n"
            "<span class=A>Run 2 ( <a href=\"#1\">Last</a> <a href=\"#3\">Next</a> )</span><br>\n");
  ts.html.clear();

  RunTotals t;
  test::writer(s).start = 1000;
  finish(s, 13, 16, 'x', 7, 0, 1, 2.0);
  tallyrun(s, t, false);
  // Run r writes the anchor r + 1 when it ends, so run 2 leaves the "3" that the headers above
  // link to. Unlike the report line, the HTML line has no bracketed fraction.
  runresult(test::writer(s), t, 2, false);
  EXPECT_EQ(ts.html.text(),
            "<a name=\"3\"></a>\n<br>\n<span class=A>Anti-terminated at position x=13(x) y=16 "
            "after 7 iterations (0 overruns, 1 knots) 7/2.0 s</span><br><br>");
  ts.html.clear();

  // Only one run was tallied, so N is 1 although three runs are set. The "Last" link follows the
  // run count instead: 3 - 1 = 2.
  summary(test::writer(s), t);
  EXPECT_EQ(ts.html.text(),
            "<br>\n<span class=A>Probability of termination: 0.000 (Y=0 N=1 O=0 I=7 R=0 S=0 X=1) "
            "Time=7/2.0 s ( <a href=\"#2\">Last</a> <a href=\"#0\">Begin</a> )</span><br>\n");
}

TEST_F(ResultsTest, HtmlFinBitDropsHeadersResultLineAndLinks) {
  s.params.runs = 2;
  s.params.html = htmlbit::finals;
  // Leaves no trace in the expected text, which begins with the anchor written by runresult. That
  // anchor is kept even though the result line itself is dropped.
  runheader(test::writer(s), 0);
  RunTotals t;
  test::writer(s).start = 1000;
  finish(s, 13, 16, 'x', 7, 0, 0, 2.0);
  tallyrun(s, t, false);
  runresult(test::writer(s), t, 0, false);
  summary(test::writer(s), t);
  EXPECT_EQ(ts.html.text(),
            "<a name=\"1\"></a>\n"
            "<br>\n<span class=A>Probability of termination: 0.000 (Y=0 N=1 O=0 I=7 R=0 S=0 X=1) "
            "Time=7/2.0 s </span><br>\n");
}

TEST_F(ResultsTest, FinalMacrostateLineSeesTheWindowOneShorter) {
  s.params.runs = 0;
  s.params.html = htmlbit::diagram | htmlbit::fresh;
  RunTotals t;
  // The final diagram is drawn from the current macrostate, so one must exist before runresult is
  // called.
  s.run.current = startmacro(s.store, s.win, nullptr);
  finish(s, 13, 16, 'x', 7, 0, 0, 2.0);
  tallyrun(s, t, false);
  runresult(test::writer(s), t, 0, false);
  EXPECT_EQ(s.win.ywin, 16);  // restored after the final line
  // The final diagram is numbered 0 and drawn with ywin 15: positions 16..20
  // lie outside the window.
  const std::string html = ts.html.text();
  // Positions 16 to 20 read "aaacc". With the window still at 16, only "aacc" from 17 on would lie
  // outside, so the extra letter shows the shortened window.
  EXPECT_NE(html.find("<span class=x>aaacc</span>"), std::string::npos) << html;
}

TEST(Results, FinalDiagramEndsWithTheRunsOutcome) {
  // N = 20, polylen 5: ywin 16 is the anti-terminated end (16 + 5 > 20),
  // ywin 15 and 14 are terminated ends; the lowered window of the final
  // line would call every one of them terminated.
  struct Case {
    int ywin;
    bool terminated;
    const char* marker;
  };
  // The first case is the telling one: lowered to 15, its window gives 15 + 5 = 20, which no
  // longer exceeds N. The marker therefore has to come from the flag passed to runresult.
  for (const Case c : {Case{16, false, "..A"}, Case{15, true, "T.."}, Case{14, true, "T.."}}) {
    TestSim ts;
    Sim& s = *ts;
    test::setsequence(s, "atgaaacccgggtttaaacc");
    s.params.polylen = 5;
    test::writer(s).now = at1007;
    s.params.runs = 1;
    s.params.html = htmlbit::diagram | htmlbit::fresh | htmlbit::finals;
    RunTotals t;
    s.run.current = startmacro(s.store, s.win, nullptr);
    finish(s, 13, c.ywin, 'x', 7, 0, 0, 2.0);
    runresult(test::writer(s), t, 0, c.terminated);
    const std::string html = ts.html.text();
    const std::string tail = std::string("&nbsp;<span class=A>") + c.marker + "</span><br>\n";
    // Checked first because the subtraction below would wrap around for a shorter text and make
    // substr throw.
    ASSERT_GE(html.size(), tail.size());
    EXPECT_EQ(html.substr(html.size() - tail.size()), tail) << c.ywin << "\n" << html;
  }
}

TEST_F(ResultsTest, EquilibriumModeWritesNoResultLineButTheStatistics) {
  s.params.eqstates = 3;
  s.params.html = htmlbit::labels | htmlbit::diagram;
  s.params.eqlast = 10;
  RunTotals t;
  s.run.current = startmacro(s.store, s.win, nullptr);
  finish(s, 1, 20, 'x', 10, 1, 0, 4.5);
  tallyrun(s, t, false);
  runresult(test::writer(s), t, 0, false);
  EXPECT_EQ(ts.report.text(), "");
  // The run had 10 events and one overrun, yet nothing is counted in this mode; only the simulated
  // time is added up.
  EXPECT_EQ(t.N + t.Y + t.R + t.S + t.X + t.I + t.O, 0);
  EXPECT_DOUBLE_EQ(t.simtime, 4.5);
  summary(test::writer(s), t);
  EXPECT_EQ(ts.report.text(),
            "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n"
            "===================================================================\n\n");
  EXPECT_EQ(ts.console.text(), "Resolve miss: 0  hit: 0 (0.00%)  Pseudoknots: 0 (0;0)\n");
}

// Two helices crossing as a pseudoknot: helix 1 pairs 2-12 .. 4-10,
// helix 2 pairs 7-16 .. 8-15 (its 5' arm inside helix 1's loop).
struct KnotRecord : ::testing::Test {
  TestSim ts;
  Sim& s = *ts;
  Macrostate m;
  void SetUp() override {
    test::setsequence(s, "aggcaacgcgcaaagcaa");  // N = 18; letters do not matter here
    // Helices are numbered from 1, so slot 0 is left unused and three slots hold two helices.
    s.helices.slot.resize(3);
    s.helices[1] = Helix{2, 4, 10, 12};
    s.helices[2] = Helix{7, 8, 15, 16};
  }
  // Adds a microstate (newest first) with hypohelices (helix, start, len).
  void micro(double weight, std::initializer_list<std::array<int, 3>> hypos) {
    // Each call puts its microstate at the front, so the one added last is met first. Tests of
    // equal weights depend on this order.
    Microstate& q = m.microstates.emplace_front();
    for (const auto& h : hypos) q.hypos.push_back(Hypohelix{h[0], h[1], h[2]});
    q.weight = weight;
    ++m.nmicro;
  }
  void brackets(std::initializer_list<int16_t> list) {
    int k = 0;
    // A negative entry opens a helix and a positive one closes it: -1 -2 1 2 is a crossing, -1 -2
    // 2 1 a nesting.
    for (int16_t v : list) m.brackets[static_cast<size_t>(k++)] = v;
    m.nbrackets = k;
    // Every hypohelix has one opening and one closing entry, so the list must have an even length.
    m.hypohelices = k / 2;
  }
};

TEST_F(KnotRecord, SecondStemOfACrossingIsWrittenWithSquareBrackets) {
  s.params.knot = 1;
  brackets({-1, -2, 1, 2});
  micro(0.7, {{1, 2, 3}, {2, 7, 2}});
  micro(0.3, {{1, 3, 2}, {2, 7, 1}});  // newer but less probable
  // The 0.7 microstate wins although it is older. Its helix 1 pairs 2-12, 3-11 and 4-10 in round
  // brackets; helix 2 opens at 7 and 8 before those close, so 7-16 and 8-15 get square ones.
  EXPECT_EQ(dotbracket(s, m), ".(((..[[.)))..]]..");
}

TEST_F(KnotRecord, NestedHelicesAndTheFirstOfEqualWeights) {
  s.helices[2] = Helix{5, 5, 8, 8};  // pairs 5-8 inside helix 1
  brackets({-1, -2, 2, 1});
  micro(0.5, {{1, 2, 2}});            // older: 2-12, 3-11
  micro(0.5, {{1, 2, 3}, {2, 5, 1}});  // newest first, equal weight: taken
  // On equal weights the first in the list stays chosen. The older microstate would have left out
  // the pairs 4-10 and 5-8.
  EXPECT_EQ(dotbracket(s, m), ".((((..).)))......");
  Macrostate empty;
  // Without any microstate the result is still one dot per position, here N = 18.
  EXPECT_EQ(dotbracket(s, empty), std::string(18, '.'));
}

TEST_F(KnotRecord, RecordTakesTheResultLineValues) {
  brackets({-1, 1});
  micro(1, {{1, 2, 3}});
  s.run.current = &m;
  finish(s, 13, 16, 's', 40, 2, 1, 0.25);
  const RunRecord r = runrecord(s, true);
  EXPECT_TRUE(r.terminated);
  EXPECT_EQ(r.mark, 's');
  EXPECT_EQ(r.xwin, 13);
  EXPECT_EQ(r.ywin, 16);
  EXPECT_EQ(r.iterations, 41);  // the disengagement counts as a step
  EXPECT_EQ(r.overruns, 2);
  EXPECT_EQ(r.knots, 1);
  EXPECT_EQ(r.simtime, 0.25);
  EXPECT_EQ(r.structure, ".(((.....)))......");
  // The extra step belongs to the record alone: the earlier call left the run's own event count at
  // 40.
  EXPECT_EQ(runrecord(s, false).iterations, 40);
  // The macrostate belongs to the fixture and is destroyed before ts, so the Sim must not keep
  // pointing to it.
  s.run.current = nullptr;
}

}  // namespace
}  // namespace tolvane
