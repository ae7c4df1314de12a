// Regressions found by differential checks of the HTML trajectory.
#include <gtest/gtest.h>

#include <string>

#include "report/html.h"
#include "support/simfixture.h"
#include "unit/report/reportfixture.h"

namespace tolvane {
namespace {

using test::addmacro;
using test::addmicro;
using test::setsequence;
using test::TestSim;

// Start options can put the ribosome's edge beyond the polymerase
// (-SR4: xwin 16, ywin 13). The diagram still writes positions 1..xwin-1
// and then ywin+1..N, so the positions between the two appear twice.
TEST(DiffhtmlRegression, DiagramWithTheRibosomeBeyondThePolymerase) {
  struct Case {
    int xwin, ywin;
    const char* want;
  };
  const Case cases[] = {
      {7, 4,
       "<span class=x>acgtac</span><span class=x>acgtac</span>&nbsp;<span "
       "class=A>0.250</span><br>\n"},
      {5, 4,
       "<span class=x>acgt</span><span class=x>acgtac</span>&nbsp;<span "
       "class=A>0.250</span><br>\n"},
      {5, 5,
       "<span class=x>acgt</span><span class=A>a</span><span class=x>cgtac</span>&nbsp;<span "
       "class=A>0.250</span><br>\n"},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    setsequence(s, "acgtacgtac");
    s.p.html = 2;
    s.win.xwin = c.xwin;
    s.win.ywin = c.ywin;
    s.run.simtime = 0.25;
    Macrostate& m = addmacro(s, {});
    addmicro(m, {});
    htmldiagram(s, m, 1);
    EXPECT_EQ(ts.html.text(), c.want) << c.xwin << " " << c.ywin;
  }
}

}  // namespace
}  // namespace tolvane
