// The summary and the plot from rows made by hand: which leaders are tested,
// Holm's adjustment over them, a switch only for a leader that responds, and
// what each panel says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sweep/records.h"
#include "sweep/svg.h"
#include "sweep/tables.h"

namespace tolvane::sweep {
namespace {

// One leader's rows: k[i] of n runs terminated at 0.01, 0.1, 1, ...
std::vector<Row> leader(const std::string& name, const std::vector<int>& k, int n) {
  std::vector<Row> rows;
  double c = 0.01;
  for (int x : k) {
    Row r;
    r.leader = name;
    r.length = 100;
    r.aa = "TRP";
    r.conc.value = c;
    r.conc.text = decimal(c);
    r.conc0 = 1;
    r.runs = n;
    r.terminated = x;
    r.model = "-KN1";
    rows.push_back(r);
    c *= 10;
  }
  return rows;
}

size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(Summary, TestsHolmAndSwitchesOverTheLeaders) {
  const std::vector<std::vector<Row>> byleader = {
      leader("rise", {200, 220, 900, 1700}, 2000),  // responds
      leader("flat", {1000, 1010, 990, 1005}, 2000),
      leader("one", {700}, 2000),                // one point: no test, not counted by Holm
      leader("falls", {1500, 900, 300, 200}, 2000),  // responds, but has no switch
  };
  const std::vector<Analysis> a = analyse(byleader, kDefaultAlpha);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].test.test, Method::chisquare);
  EXPECT_TRUE(a[0].responds);
  ASSERT_TRUE(a[0].switchconc);
  ASSERT_TRUE(a[0].switchci.ci);
  EXPECT_LT(a[0].switchci.ci->low, *a[0].switchconc);
  EXPECT_GT(a[0].switchci.ci->high, *a[0].switchconc);
  EXPECT_FALSE(a[1].responds);
  EXPECT_FALSE(a[1].switchconc);
  EXPECT_FALSE(a[1].switchci.ci);
  // three tested leaders: the flat one's p is the largest, so Holm multiplies it by 1
  // unless a smaller adjusted value lies above it
  ASSERT_TRUE(a[1].holm);
  EXPECT_EQ(*a[1].holm, std::max(a[1].test.p, 2 * std::min(a[0].test.p, a[3].test.p)));
  EXPECT_EQ(a[2].test.test, Method::none);
  EXPECT_FALSE(a[2].holm);
  EXPECT_FALSE(a[2].responds);
  EXPECT_TRUE(a[3].responds);
  EXPECT_FALSE(a[3].switchconc);

  EXPECT_EQ(summaryrow(byleader[2], a[2]),
            "one\tTRP\t1\t0.3500\t0.01\t0.3500\t0.01\t0.0000\tnone\t\t\t\t\tno\t\t\t\t-KN1\t2.8.3\n");
  // another level: the same p-values, the verdict from them
  const std::vector<Analysis> loose = analyse(byleader, 0.999);
  EXPECT_EQ(loose[1].holm, a[1].holm);
  EXPECT_EQ(loose[1].responds, *a[1].holm < 0.999);
}

TEST(Plot, PanelsSayWhatTheTestSays) {
  const std::vector<std::vector<Row>> byleader = {
      leader("rise", {200, 220, 900, 1700}, 2000),
      leader("flat", {1000, 1010, 990, 1005}, 2000),
      leader("falls", {1500, 900, 300, 200}, 2000),
  };
  // one point: nothing to test, and the panel says so
  EXPECT_NE(plotsvg({leader("one", {700}, 2000)}).find(">one point: no test of a response</text>"),
            std::string::npos);
  PlotOptions o;
  o.title = "Three & more";
  const std::string svg = plotsvg(byleader, o);
  EXPECT_EQ(count(svg, "class=\"switch\""), 1u);
  EXPECT_EQ(count(svg, "class=\"switchband\""), 1u);
  EXPECT_EQ(count(svg, "class=\"flatlabel\">no response (p = "), 1u);
  EXPECT_EQ(count(svg, "), no switch</text>"), 1u);
  EXPECT_EQ(count(svg, "<title>Three &amp; more</title>"), 1u);
  EXPECT_EQ(count(svg, "model: -KN1 \u00b7 c0 = 1 \u00b7 2000 runs per point"), 1u);
  EXPECT_EQ(svg, plotsvg(byleader, analyse(byleader, o.alpha), o));

  // a size: the picture takes it, the panels share it; too small is refused
  double w = 0, h = 0;
  ASSERT_TRUE(parsesize("1200x900", w, h));
  EXPECT_TRUE(parsesize("640\u00d7480", w, h));
  EXPECT_EQ(w, 640);
  for (const char* bad : {"", "x", "800", "800x", "0x100", "-1x5", "1.5x2", "800x600x2"})
    EXPECT_FALSE(parsesize(bad, w, h)) << bad;
  o.width = 1200;
  o.height = 900;
  EXPECT_NE(plotsvg(byleader, o).find("width=\"1200.0\" height=\"900.0\""), std::string::npos);
  o.width = 400;
  EXPECT_THROW(plotsvg(byleader, o), SweepError);
  EXPECT_THROW(checkplotsize(3, "", o), SweepError);
  o.width = 800;
  EXPECT_NO_THROW(checkplotsize(3, "", o));
}

}  // namespace
}  // namespace tolvane::sweep
