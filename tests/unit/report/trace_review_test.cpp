// The sequence diagram of the step trace when the window reaches past the
// sequence or lies beyond it (start positions moved with -SP, -SR, -LRIB):
// dots only for the part of the window inside the sequence.
#include <gtest/gtest.h>

#include <string>

#include "report/trace.h"
#include "support/simfixture.h"
#include "unit/report/reportfixture.h"

namespace tolvane {
namespace {

using test::TestSim;

TEST(ReviewTracediagram, WindowClippedToTheSequence) {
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
    tracediagram(s, m);
    EXPECT_EQ(ts.report.text(), std::string("ACGTacgtacgtacgtacgTACGt\n") + c.marks + "\n")
        << c.xwin << ".." << c.ywin;
  }
}

}  // namespace
}  // namespace tolvane
