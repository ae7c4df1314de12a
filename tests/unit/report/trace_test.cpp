// The macrostate trace: the bracket line, the microstate lines and the
// sequence diagram with its marks.
#include "report/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/simfixture.h"
#include "support/macrofixture.h"

namespace tolvane {
namespace {

using test::addhelix;
using test::addmacro;
using test::addmicro;
using test::setsequence;
using test::TestSim;

// 24 letters; helix 1 pairs 1..4 with 20..23, helix 2 pairs 6..8 with 14..16.
void fixture(Sim& s) {
  setsequence(s, "acgtacgtacgtacgtacgtacgt");
  addhelix(s, 1, 4, 20, 23);
  addhelix(s, 6, 8, 14, 16);
}

TEST(Macrotrace, BracketLineAndMicrostatesInListOrder) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  Macrostate& m = addmacro(s, {-1, -2, 2, 1});
  addmicro(m, {{1, 2, 3}, {2, 7, 2}}, {.gstack = -2.5, .gloop = 8.0});
  addmicro(m, {{1, 1, 4}, {2, 6, 3}}, {.gstack = -5.0, .gloop = 10.0});  // newest: listed first
  macrotrace(test::writer(s), outbit::macro | outbit::micro, m);
  EXPECT_EQ(ts.report.text(),
            "   Hypohelices:   2  { -1 -2 2 1 }  Microstates: 2\n"
            "     -3.078e+000 +6.157e+000 +3.078e+000 1(1,4; 20,4) 2(6,3; 14,3) \n"
            "     -1.539e+000 +4.925e+000 +3.386e+000 1(2,3; 20,3) 2(7,2; 14,2) \n");
}

TEST(Macrotrace, EmptyMacrostateAndTheFlagCombinations) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  Macrostate& m = addmacro(s, {});
  addmicro(m, {});
  macrotrace(test::writer(s), outbit::macro | outbit::micro, m);
  EXPECT_EQ(ts.report.text(),
            "   Hypohelices:   0  { }  Microstates: 1\n"
            "     +0.000e+000 +0.000e+000 +0.000e+000 \n");
  ts.report.clear();
  macrotrace(test::writer(s), outbit::macro, m);
  EXPECT_EQ(ts.report.text(), "   Hypohelices:   0  { }  Microstates: 1\n");
  ts.report.clear();
  macrotrace(test::writer(s), outbit::micro, m);  // microstate lines need the bracket line's bit
  EXPECT_EQ(ts.report.text(), "");
}

TEST(Macrotrace, BufferedUntilTheRunsEnd) {
  const std::string path = test::tempdir("trace-flush") + "/r.out";
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  Macrostate& m = addmacro(s, {});
  addmicro(m, {});
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  test::writer(s).report = f;
  std::fputs("pending\n", f);
  macrotrace(test::writer(s), outbit::macro | outbit::micro, m);
  EXPECT_EQ(test::readfile(path), "");
  test::writer(s).report = nullptr;
  std::fclose(f);
}

TEST(Tracediagram, MarksShowPairsAndTheWindow) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.win.xwin = 6;
  s.win.ywin = 22;
  Macrostate& m = addmacro(s, {-1, -2, 2, 1});
  addmicro(m, {{1, 1, 4}, {2, 6, 3}});
  tracediagram(test::writer(s), m);
  EXPECT_EQ(ts.report.text(),
            "ACGTaCGTacgtaCGTacgTACGt\n"
            "0000 111.....111...0000 \n");
}

TEST(Tracediagram, MarkIsTheArrayIndexAndEmptyHypohelicesLeaveNone) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.win.xwin = 1;
  s.win.ywin = 24;
  Macrostate& m = addmacro(s, {-2, 2});
  addmicro(m, {});
  addmicro(m, {{1, 1, 0},
               {1, 1, 0},
               {1, 1, 0},
               {1, 1, 0},
               {1, 1, 0},
               {1, 1, 0},
               {1, 1, 0},
               {1, 1, 0},
               {1, 1, 0},
               {1, 1, 0},
               {2, 6, 1}});
  tracediagram(test::writer(s), m);
  EXPECT_EQ(ts.report.text(),
            "acgtaCgtacgtacgTacgtacgt\n"
            ".....:.........:........\n"
            "acgtacgtacgtacgtacgtacgt\n"
            "........................\n");
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// The sequence diagram of the step trace when the window reaches past the
// sequence or lies beyond it (start positions moved with -SP, -SR, -LRIB):
// dots only for the part of the window inside the sequence.
namespace tolvane {
namespace {

using test::TestSim;

TEST(Tracediagram, WindowClippedToTheSequence) {
  struct Case {
    int xwin, ywin;
    const char* marks;
  };
  const Case cases[] = {
      {1, 200, "0000...............0000."},   // polymerase far beyond the end
      {13, 300, "0000        .......0000."},  // starts inside, ends beyond
      {30, 40, "0000               0000 "},   // wholly beyond the end
      {10, 5, "0000               0000 "},    // ribosome past the polymerase
      {0, 3, "0000               0000 "},    // from position 0: 1..3 are paired
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    test::setsequence(s, "acgtacgtacgtacgtacgtacgt");
    test::addhelix(s, 1, 4, 20, 23);
    s.win.xwin = c.xwin;
    s.win.ywin = c.ywin;
    Macrostate& m = test::addmacro(s, {-1, 1});
    test::addmicro(m, {{1, 1, 4}});
    tracediagram(test::writer(s), m);
    EXPECT_EQ(ts.report.text(), std::string("ACGTacgtacgtacgtacgTACGt\n") + c.marks + "\n")
        << c.xwin << ".." << c.ywin;
  }
}

}  // namespace
}  // namespace tolvane
