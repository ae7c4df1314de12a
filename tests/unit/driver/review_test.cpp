// A second look at the command line and the helix-listing mode: file-name
// places, and whole reports of -R runs on a one-helix sequence whose every
// line is worked out by hand below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/params.h"
#include "driver/program.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::parse;
using test::runon;
using test::TestSim;

TEST(ReviewNames, ATooLongNameStillTakesItsPlace) {
  // The refused first name is still the first name: the next one is the
  // report, and a third one is an extra name.
  const std::string longname(128, 'n');
  TestSim ts;
  EXPECT_EQ(parse(*ts, {longname, "b", "c"}), -2);
  EXPECT_EQ(ts.console.text(),
            "Extra name \"c\" in arguments\n\n"
            "2 error(s) in command arguments\n");
  EXPECT_EQ(ts->p.infile, "");
  EXPECT_EQ(ts->p.outfile, "b");

  TestSim second;  // a refused second name leaves the report to be derived
  EXPECT_EQ(parse(*second, {"a.seq", longname, "c"}), -2);
  EXPECT_EQ(second->p.infile, "a.seq");
  EXPECT_EQ(second->p.outfile, "a.out");
}

// gggaaaccca holds exactly one helix, (1,3,7,9) with a loop of n = 3:
//   stacks GC/GC twice, -3.30 each; hairpin mismatch GC with AA, -1.10;
//   no exterior term (a = 1): gstack * RT = -7.700.
//   gloop = 1.77 ln 4 + 6.5 + 5/4 = 10.20374 (units of RT), printed * RT:
//   T 310: 6.282, g -1.418;  T 300: 6.079, g -1.621.
// No t, so no U-run. Diagonal X = (a+h-1, b, c, d-h+1) = (3,3,7,7); a helix
// shorter than 2h (or 3h with knots) has no diagonal L or R.
const char* const kSeq = "gggaaaccca";

TEST(ReviewReport, HelixListingWithIndexAndSparseRelations) {
  const std::string dir = test::tempdir("review-r1");
  TestSim ts;
  EXPECT_EQ(runon(ts, dir, kSeq, {"-R1", "-O2", "-OI1", "-OR1", "-SV7"}), 0);
  EXPECT_EQ(ts.console.text(), "");
  const std::string want =
      "\n" + dir +
      "/seq  c=0.5  c0=1  aacid=TRP  F={ L1=27.10 p0=0.1826 r0=1.000 delta=30.00 beta=1 MAX  }\n"
      "alpha=0 Gloop={ Bl=6.50 Bp=4.00 Bi=0.00 C=5.00 }  H=3  HH=3  K=1.00e+003  ex={ }\n"
      "minloop=3  maxloop=50  ribolen=12  polylen=5  uralen=5(f>0.800,#1)  T=310  ef=1  knot=0  "
      "v.2.8.3\n"
      "lambda={ rib=15.0 pol=40.0 ur=10.0 }  maxbulge=(2,2)  start=(13,13) z=0 [7] "
      "maxiter=50000\n"
      "\n"
      "HELICES" + std::string(58, ' ') + "..........\n"
      "  1)    1    3    7    9 -7.700e+000 +6.282e+000 -1.418e+000   3 GGGaaaCCCa\n"
      "\n"
      "INVERTED INDEX\n"
      "g   1)  1 ---\n"
      "g   2)  1 ---\n"
      "g   3)  1 ---\n"
      "a   4)  ---\n"
      "a   5)  ---\n"
      "a   6)  ---\n"
      "c   7)  --- 1\n"
      "c   8)  --- 1\n"
      "c   9)  --- 1\n"
      "a  10)  ---\n"
      "\n"
      "RELATIONS\n"
      "  1) [1:X3-3,7-7]\n"
      "Maximum co-relations 0 (0,0)\n";
  EXPECT_EQ(test::readfile(dir + "/seq.out"), want);
}

TEST(ReviewReport, EnergySortWithFullGridDigestHeaderAndHtmlHeader) {
  const std::string dir = test::tempdir("review-r4");
  TestSim ts;
  EXPECT_EQ(runon(ts, dir, kSeq,
                  {"-R4", "-O3", "-OR2", "-OH1", "-Q5", "-X2,3", "-D3m", "-KN0.5", "-T300",
                   "-SV7"}),
            0);
  EXPECT_EQ(ts.console.text(), "");
  const std::string name = dir + "/seq";
  const std::string l1 =
      "  c=0.5  c0=1  aacid=TRP,MET  F={ L1=27.10 p0=0.1826 r0=1.000 delta=30.00 beta=1 MAX  }";
  const std::string l2 =
      "alpha=0 Gloop={ Bl=6.50 Bp=4.00 Bi=0.00 C=5.00 }  H=3  HH=3  K=1.00e+003  ex={ 2-4 }";
  const std::string l3 =
      "minloop=3  maxloop=50  ribolen=12  polylen=5  uralen=5(f>0.800,#1)  T=300  ef=3  "
      "knot=0.5  v.2.8.3";
  const std::string l4 =
      "lambda={ rib=15.0 pol=40.0 ur=10.0 }  maxbulge=(2,2)  start=(13,13) z=0 [7] "
      "maxiter=50000 qf=5.0";
  const std::string report =
      "\n" + name + l1 + "\n" + l2 + "\n" + l3 + "\n" + l4 + "\n\n" +
      "  X    Y   L Tlst Macro Micro Diag Knot  Iter  Peak   Time      Tmod\n"
      "HELICES" + std::string(58, ' ') + "..........\n"
      "  1)    1    3    7    9 -7.700e+000 +6.079e+000 -1.621e+000   3 GGGaaaCCCa\n"
      "\n"
      "RELATIONS\n"
      "        1" + std::string(34, ' ') + "\n"
      "  1) 0000-0000.0000-0000.0303-0707.0000-0000\n"
      "\n";
  EXPECT_EQ(test::readfile(dir + "/seq.out"), report);

  // The HTML file: its head, then the header with <br> line ends and the
  // U-run line; the listing mode stops before the document is closed.
  ts.sim.reset();  // closes the files the driver opened
  const std::string html = test::readfile(dir + "/seq.html");
  const std::string tail = "<span class=A>" + name + "<br>\n" + name + l1 + "<br>\n" + l2 +
                           "<br>\n" + l3 + "<br>\n" + l4 + "<br>\n" + "..........<br></span>\n";
  ASSERT_GE(html.size(), tail.size());
  EXPECT_EQ(html.substr(html.size() - tail.size()), tail);
  EXPECT_EQ(html.find("</body>"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
