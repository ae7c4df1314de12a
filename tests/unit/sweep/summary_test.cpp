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

// Two amino acids: a leader's rows are split into its curves along the
// first (one per value of the second), each tested, Holm over all curves;
// the summary names the second's value; the plot draws the curves in one
// panel, each in its colour of a sequential palette, with a legend.
TEST(Plot, AFamilyOfCurvesPerLeader) {
  auto at = [](std::vector<Row> rows, const std::string& ile) {
    for (Row& r : rows) {
      r.aa = "THR,ILE";
      r.concs = {r.conc, Concentration{std::stod(ile), ile}};
    }
    return rows;
  };
  std::vector<Row> thr = at(leader("thrL", {200, 210, 190, 205}, 2000), "0.5");
  for (const Row& r : at(leader("thrL", {200, 220, 900, 1700}, 2000), "2")) thr.push_back(r);
  const std::vector<std::vector<Row>> bycurve = splitcurves({thr});
  ASSERT_EQ(bycurve.size(), 2u);
  EXPECT_EQ(bycurve[1].front().concs[1].text, "2");
  const std::vector<Analysis> a = analyse(bycurve, kDefaultAlpha);
  EXPECT_FALSE(a[0].responds);
  EXPECT_TRUE(a[1].responds);
  ASSERT_TRUE(a[1].switchconc);
  EXPECT_EQ(*a[0].holm, a[0].test.p);      // two curves: the larger p times 1,
  EXPECT_EQ(*a[1].holm, 2 * a[1].test.p);  // the smaller times 2
  EXPECT_EQ(summaryheader({"THR", "ILE"}).substr(0, 25), "leader\taa\tconc_ILE\tpoints");
  EXPECT_EQ(summaryrow(bycurve[1], a[1]).substr(0, 20), "thrL\tTHR,ILE\t2\t4\t0.1");

  const std::string svg = plotsvg(bycurve, a, PlotOptions{});
  EXPECT_EQ(count(svg, "<g class=\"panel\""), 1u);
  EXPECT_EQ(count(svg, "class=\"curve\""), 2u);
  EXPECT_NE(svg.find("stroke=\"#7fcdbb\""), std::string::npos);  // the palette's light end
  EXPECT_NE(svg.find("stroke=\"#081d58\""), std::string::npos);  // and its dark end
  EXPECT_NE(svg.find(">ILE (c / c0):</text>"), std::string::npos);
  EXPECT_EQ(count(svg, "class=\"legendcurve\""), 2u);
  EXPECT_NE(svg.find(">THR concentration relative to the"), std::string::npos);
  EXPECT_NE(svg.find(">responds at 1 of 2 ILE values</text>"), std::string::npos);
  EXPECT_EQ(count(svg, "class=\"switchmark\""), 1u);
  EXPECT_EQ(count(svg, "class=\"switch\""), 0u);
}

}  // namespace
}  // namespace tolvane::sweep
