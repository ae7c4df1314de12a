// The text report: the parameter header and its HTML form, the helix
// section (list, inverted index, sparse and full relations) and the two
// window lines. Expected lines are written out from the formats by hand.
#include "report/textreport.h"

#include "report/results.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/outputbits.h"
#include "support/simfixture.h"
#include "support/macrofixture.h"
#include "common/params.h"
#include "driver/program.h"
#include "support/runfixture.h"

namespace tolvane {
namespace {

using test::addhelix;
using test::addmacro;
using test::lines;
using test::setsequence;
using test::TestSim;

// The third parameter line under default settings, shared by the text and HTML header tests. It
// carries no line end because the two forms close it differently: a bare newline in the report,
// <br> and a newline in HTML.
const char* const kLine3 =
    "minloop=3  maxloop=50  ribolen=12  polylen=5  uralen=5(f>0.800,#1)  T=310  ef=1  knot=0  "
    "v.2.8.3";

TEST(Header, DefaultsWithColumnHeaderAndNoHtml) {
  TestSim ts;
  Sim& s = *ts;
  s.params.infile = "trp.seq";
  s.params.seed = 12345;
  setsequence(s, "acgt");
  writereport(test::writer(s), kReportHeader);  // odd, but never a statistics line
  EXPECT_EQ(ts.report.text(),
            "\ntrp.seq  c=0.5  c0=1  aacid=TRP  F={ L1=27.10 p0=0.1826 r0=1.000 delta=30.00 "
            "beta=1 MAX  }\n"
            "alpha=0 Gloop={ Bl=6.50 Bp=4.00 Bi=0.00 C=5.00 }  H=3  HH=3  K=1.00e+003  ex={ }\n" +
                std::string(kLine3) +
                "\n"
                "lambda={ rib=15.0 pol=40.0 ur=10.0 }  maxbulge=(2,2)  start=(13,13) z=0 [12345] "
                "maxiter=50000\n\n"
                "  X    Y   L Tlst Macro Micro Diag Knot  Iter  Peak   Time      Tmod\n");
  EXPECT_EQ(ts.html.text(), "");
  EXPECT_EQ(ts.console.text(), "");
}

// Sets the optional fields to values that differ from the defaults, so that a swapped or dropped
// item shows in the expected text.
TEST(Header, EveryOptionalItem) {
  TestSim ts;
  Sim& s = *ts;
  s.params.infile = "trp.seq";
  s.params.conc = 2;
  s.params.conc0 = 0.25;
  // Amino acids are numbers counted from 0 in the order of their three-letter names: 10 is LEU, 1
  // is ARG, 19 is VAL. The header lists them in field order, not sorted.
  s.params.aacid = 10;
  s.params.aacid2 = 1;
  s.params.aacid3 = 19;
  // fmode turns MAX into SUM and fsimple adds FA. Without FA its place stays as a second blank
  // before the closing brace, as the default header shows.
  s.params.fmode = 1;
  s.params.fsimple = 1;
  s.params.slowclosure = 1e-3;
  // nex says how many exstart/exend pairs are printed; both ends appear as given, so the pairs
  // become 10-14 and 20-25.
  s.params.nex = 2;
  s.params.exstart[0] = 10, s.params.exend[0] = 14;
  s.params.exstart[1] = 20, s.params.exend[1] = 25;
  s.params.eqstates = 5;
  s.params.manhelix = 7, s.params.manenergy = 2.5, s.params.manhh = 4;
  // A ufrac above 1 selects the U-run form, which prints ufrac, ugap and maxurun as 1.5(g=3,#2) in
  // place of the uralen item.
  s.params.ufrac = 1.5, s.params.ugap = 3, s.params.maxurun = 2;
  s.params.rateformula = 3, s.params.qf = 50;
  // The first start value is ribstart + ribolen = 4 + 10 = 14; the second is polstart itself,
  // giving start=(14,30).
  s.params.ribstart = 4, s.params.ribolen = 10, s.params.polstart = 30;
  s.params.runs = 10;  // EQ mode makes one run: z=0
  // The seed is printed as an unsigned 32-bit number, so -1 comes out as 2^32 - 1 = 4294967295.
  s.params.seed = -1;
  s.params.out = 0;
  writereport(test::writer(s), kReportHeader);
  EXPECT_EQ(ts.report.text(),
            "\ntrp.seq  c=2  c0=0.25  aacid=LEU,ARG,VAL  F={ L1=27.10 p0=0.1826 r0=1.000 "
            "delta=30.00 beta=1 SUM FA }\n"
            "alpha=0 Gloop={ Bl=6.50 Bp=4.00 Bi=0.00 C=5.00 }  H=3  HH=3  K=1.00e-003  "
            "ex={ 10-14 20-25 } EQ-mode: j=5  man={7 2.5 4}\n"
            "minloop=3  maxloop=50  ribolen=10  polylen=5  U-run=1.5(g=3,#2)  T=310  ef=3  "
            "knot=0  v.2.8.3\n"
            "lambda={ rib=15.0 pol=40.0 ur=10.0 }  maxbulge=(2,2)  start=(14,30) z=0 "
            "[4294967295] maxiter=50000 qf=50.0\n\n");
}

TEST(Header, UrunFormAndQfactorItemFollowTheirSwitches) {
  struct Case {
    double ufrac;
    int ef;
    const char* line3part;
    const char* line4end;
  };
  // The first two rows pin the border: ufrac of exactly 1.0 still gives the uralen form, and 1.5
  // gives the U-run form. The last two pin the qf item, which appears for ef 2 but not for ef 0 or
  // 1; 100.0 is its default.
  const Case cases[] = {
      {1.0, 1, "  uralen=5(f>1.000,#1)  ", " maxiter=50000"},
      {1.5, 1, "  U-run=1.5(g=3,#1)  ", " maxiter=50000"},
      {0.8, 2, "  uralen=5(f>0.800,#1)  ", " maxiter=50000 qf=100.0"},
      {0.8, 0, "  uralen=5(f>0.800,#1)  ", " maxiter=50000"},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    s.params.ufrac = c.ufrac;
    s.params.rateformula = c.ef;
    s.params.out = 0;
    writereport(test::writer(s), kReportHeader);
    const auto l = lines(ts.report.text());
    // The header opens with a newline and closes with a blank line, so the four parameter lines
    // sit between two empty ones: l[1] to l[4] of six. Hence l[3] is the third parameter line and
    // l[4] the fourth.
    ASSERT_EQ(l.size(), 6u);
    EXPECT_NE(l[3].find(c.line3part), std::string::npos) << l[3];
    const std::string end = c.line4end;
    // Comparing the end of the line, instead of searching in it, also proves that nothing follows
    // maxiter=50000 in the rows without qf.
    EXPECT_EQ(l[4].substr(l[4].size() - end.size()), end) << l[4];
  }
}

TEST(Header, HtmlVariantRepeatsTheNameAndEndsWithTheUrunLine) {
  TestSim ts;
  Sim& s = *ts;
  s.params.infile = "trp.seq";
  s.params.seed = 12345;
  s.params.html = htmlbit::labels;
  setsequence(s, "acgtt");
  // Sequence positions count from 1, so these two marks fall on the two t of acgtt and the U-run
  // line reads ...UU.
  s.urun[4] = s.urun[5] = 1;
  writereport(test::writer(s), kReportHeader);
  // The file name stands twice, once as a title line of its own and once at the start of the first
  // parameter line. The span opened before the title closes after the U-run line.
  EXPECT_EQ(ts.html.text(),
            "<span class=A>trp.seq<br>\n"
            "trp.seq  c=0.5  c0=1  aacid=TRP  F={ L1=27.10 p0=0.1826 r0=1.000 delta=30.00 "
            "beta=1 MAX  }<br>\n"
            "alpha=0 Gloop={ Bl=6.50 Bp=4.00 Bi=0.00 C=5.00 }  H=3  HH=3  K=1.00e+003  "
            "ex={ }<br>\n" +
                std::string(kLine3) +
                "<br>\n"
                "lambda={ rib=15.0 pol=40.0 ur=10.0 }  maxbulge=(2,2)  start=(13,13) z=0 [12345] "
                "maxiter=50000<br>\n"
                "...UU<br></span>\n");
  // The report keeps its own form, column header included.
  EXPECT_NE(ts.report.text().find("maxiter=50000\n\n  X    Y"), std::string::npos);
}

// gggaaaaccc ttttt with two helices on the g/c stem and a U-run at 11..15.
void twohelices(Sim& s) {
  // The input is written with u, but the listings print these bases as t; the capital U appears in
  // the U-run line above the helices.
  setsequence(s, "gggaaaacccuuuuu");
  for (int p = 11; p <= 15; ++p) s.urun[static_cast<size_t>(p)] = 1;
  // Helix 1 pairs 1-10, 2-9 and 3-8; helix 2 holds just the inner two of these pairs. Their
  // numbers in the listings follow the order in which they are added here.
  addhelix(s, 1, 3, 8, 10, -5.0, 10.0);
  addhelix(s, 2, 3, 8, 9, -2.5, 8.0);
}

TEST(HelixList, PrefixIsSixtyFiveWideAndTheStrandsAreUpperCase) {
  TestSim ts;
  Sim& s = *ts;
  twohelices(s);
  writereport(test::writer(s), outbit::helices);
  const std::string text = ts.report.text();
  // HELICES and 58 blanks make 7 + 58 = 65 characters, the width of the prefix, so the U-run marks
  // stand right above their bases. Energies are stored in units of RT and printed multiplied by
  // RT: the loop term 10.0 becomes 6.157 at T=310, an RT of about 0.6157.
  EXPECT_EQ(text,
            "HELICES" + std::string(58, ' ') +
                "..........UUUUU\n"
                "  1)    1    3    8   10 -3.078e+000 +6.157e+000 +3.078e+000   3 GGGaaaaCCCttttt\n"
                "  2)    2    3    8    9 -1.539e+000 +4.925e+000 +3.386e+000   2 gGGaaaaCCcttttt\n"
                "\n");
  for (const std::string& l : lines(text)) {
    // The blank line that closes the section is exempt; the title line and both helix lines must
    // be 65 + 15 = 80 characters long.
    if (!l.empty()) {
      EXPECT_EQ(l.size(), 65u + 15u) << l;
    }
  }
}

TEST(HelixList, InvertedIndexListsBothStrands) {
  TestSim ts;
  Sim& s = *ts;
  twohelices(s);
  s.params.outindex = 1;
  // Sixteen entries for fifteen bases, since entry 0 is unused. The index is filled by hand to
  // match twohelices: position 2 lies in the 5' strand of both helices, position 10 in the 3'
  // strand of helix 1 alone. list5 is printed before the dashes and list3 after them.
  s.inv.pos.resize(16);
  s.inv.pos[1].list5 = {1};
  s.inv.pos[2].list5 = {1, 2};
  s.inv.pos[3].list5 = {1, 2};
  s.inv.pos[8].list3 = {1, 2};
  s.inv.pos[9].list3 = {1, 2};
  s.inv.pos[10].list3 = {1};
  writereport(test::writer(s), outbit::helices);
  const std::string text = ts.report.text();
  const size_t at = text.find("INVERTED INDEX\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.substr(at),
            "INVERTED INDEX\n"
            "g   1)  1 ---\n"
            "g   2)  1 2 ---\n"
            "g   3)  1 2 ---\n"
            "a   4)  ---\n"
            "a   5)  ---\n"
            "a   6)  ---\n"
            "a   7)  ---\n"
            "c   8)  --- 1 2\n"
            "c   9)  --- 1 2\n"
            "c  10)  --- 1\n"
            "t  11)  ---\n"
            "t  12)  ---\n"
            "t  13)  ---\n"
            "t  14)  ---\n"
            "t  15)  ---\n"
            "\n");
}

void setquad(Quad& q, int e1, int e2, int s1, int s2) { q = Quad{e1, e2, s1, s2}; }

// Makes an (n+1) by (n+1) table so that helix numbers from 1 to n index it directly; row and
// column 0 stay unused. Untouched quadruples are all zero, which the sparse form treats as absent.
void relations(Sim& s, int n) {
  s.rel.n = n;
  s.rel.cells.assign(static_cast<size_t>((n + 1) * (n + 1)), RelationCell{});
}

// One quadruple of a relation cell: cell (i, j), its kind, its value.
struct SetQuad {
  int i, j;
  char kind;  // 'L', 'R', 'X', 'Y'
  Quad q;
};

TEST(Relations, SparseListsPresentQuadruplesAndTheFirstLargestCell) {
  struct Case {
    const char* name;
    int n;  // helices (1 and 2 of twohelices, 3 added)
    std::vector<SetQuad> quads;
    const char* want;
  };
  // In the first case cells (1,2) and (3,1) both hold two quadruples, and the earlier one in row
  // order is reported. Row 2 has an empty diagonal, yet its brackets are still printed. In the
  // second case cell (2,2) also holds two, but diagonal cells do not count, so the maximum is 0
  // with the pair (0,0).
  const std::vector<Case> cases = {
      {"diagonal in brackets, the first largest cell counted", 3,
       {{1, 1, 'X', {3, 3, 8, 8}}, {1, 2, 'L', {1, 2, 3, 4}}, {1, 2, 'R', {5, 6, 7, 8}},
        {2, 3, 'Y', {10, 11, 12, 13}}, {3, 1, 'L', {-1, 1, 1, 1}}, {3, 1, 'X', {2, 2, 2, 2}},
        {3, 3, 'X', {4, 5, 6, 7}}},
       "RELATIONS\n"
       "  1) [1:X3-3,8-8] 2:L1-2,3-4:R5-6,7-8\n"
       "  2) [] 3:Y10-11,12-13\n"
       "  3) 1:L-1-1,1-1:X2-2,2-2 [3:X4-5,6-7]\n"
       "Maximum co-relations 2 (1,2)\n"},
      {"only diagonal cells: zero co-relations", 2,
       {{1, 1, 'X', {3, 3, 8, 8}}, {2, 2, 'X', {3, 3, 8, 8}}, {2, 2, 'L', {1, 1, 2, 2}}},
       "RELATIONS\n"
       "  1) [1:X3-3,8-8]\n"
       "  2) [2:L1-1,2-2:X3-3,8-8]\n"
       "Maximum co-relations 0 (0,0)\n"},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    twohelices(s);
    // The third helix brings the helix count up to n. Its strands would pair u with u, which does
    // not matter here: the helix list is cut off before the comparison.
    if (c.n > 2) addhelix(s, 11, 12, 14, 15);
    s.params.outrel = 1;
    relations(s, c.n);
    for (const SetQuad& q : c.quads) {
      RelationCell& cell = s.rel.at(q.i, q.j);
      // A kind other than L, R or X ends up in Y.
      Quad& into = q.kind == 'L' ? cell.L : q.kind == 'R' ? cell.R : q.kind == 'X' ? cell.X : cell.Y;
      setquad(into, q.q.e1, q.q.e2, q.q.s1, q.q.s2);
    }
    writereport(test::writer(s), outbit::helices);
    const std::string text = ts.report.text();
    const size_t at = text.find("RELATIONS\n");
    ASSERT_NE(at, std::string::npos) << c.name;
    EXPECT_EQ(text.substr(at), c.want) << c.name;
  }
}

TEST(Relations, FullGridHasFiveMoreBlanksAndTheRowNumberBeforeEveryFifthColumn) {
  TestSim ts;
  Sim& s = *ts;
  twohelices(s);
  s.params.outrel = 2;
  relations(s, 5);
  setquad(s.rel.at(1, 1).X, 3, 3, 8, 8);
  // Values are padded to two hex digits but never cut: 300 is 12C, so this quadruple prints as
  // 0102-0312C and is one character wider than the others.
  setquad(s.rel.at(1, 2).L, 1, 2, 3, 300);  // whole value: three hex digits
  setquad(s.rel.at(2, 5).Y, -1, 0, 0, 0);   // a negative int as %X prints it
  writereport(test::writer(s), outbit::helices);
  const std::string blanks(34, ' ');
  // An empty cell: a blank, then L, R, X and Y in this order, separated by dots. Each is e1 e2 -
  // s1 s2 with two hex digits per value.
  const std::string zero = " 0000-0000.0000-0000.0000-0000.0000-0000";
  std::string want = "RELATIONS\n    ";
  want += "    1" + blanks + "    2" + blanks + "    3" + blanks + "    4" + blanks;
  // The extra blanks in the column header make room for the row number that the rows repeat before
  // column 5.
  want += "     " + std::string("    5") + blanks + "\n";
  want += "  1) 0000-0000.0000-0000.0303-0808.0000-0000 0102-0312C.0000-0000.0000-0000.0000-0000" +
          zero + zero + "  1)" + zero + "\n";
  want +=
      "  2)" + zero + zero + zero + zero + "  2) 0000-0000.0000-0000.0000-0000.FFFFFFFF00-0000\n";
  for (int k = 3; k <= 5; ++k) {
    const std::string row = "  " + std::to_string(k) + ")";
    want += row + zero + zero + zero + zero + row + zero + "\n";
  }
  want += "\n";
  const std::string text = ts.report.text();
  EXPECT_EQ(text.substr(text.find("RELATIONS\n")), want);
}

TEST(Relations, FullGridRepeatsTheColumnHeaderEveryTwentyRows) {
  TestSim ts;
  Sim& s = *ts;
  setsequence(s, "acgu");
  s.params.outrel = 2;
  // One row more than twenty, the smallest table that needs a second column header. No helix is
  // added: the size of the grid comes from rel.n.
  relations(s, 21);
  writereport(test::writer(s), outbit::helices);
  const std::string text = ts.report.text();
  const auto l = lines(text.substr(text.find("RELATIONS\n")));
  // The title, two column headers, 21 rows and the closing blank line make 25 lines. Rows 1 to 20
  // are l[2] to l[21], so the repeated header is l[22] and row 21 is l[23].
  ASSERT_EQ(l.size(), 1u + 2u + 21u + 1u);
  EXPECT_EQ(l[1].substr(0, 9), "        1");
  EXPECT_EQ(l[2].substr(0, 4), "  1)");
  EXPECT_EQ(l[22], l[1]);
  EXPECT_EQ(l[23].substr(0, 4), " 21)");
  EXPECT_EQ(l[24], "");
}

// Fills a window with figures that tell their sources apart. The store counters (4 and 17)
// deliberately differ from what the three macrostates add up to (3 and 6 + 5 + 3 = 14), so a line
// that counted the list instead of reading the counters would fail.
void window(Sim& s) {
  s.win.xwin = 13;
  s.win.ywin = 40;
  s.win.wlen = 28;
  s.win.tlist = {1, 2, 3};
  s.run.diag = 2;
  s.run.changes = 250;
  // The writer belongs to the simulation, so the time set here is seen by later calls to
  // writereport.
  test::writer(s).walltime = 3.26;
  s.run.simtime = 0.12345;
  Macrostate& m1 = addmacro(s, {-1, 1});
  m1.visits = 5, m1.eqvisits = 7, m1.nmicro = 6;
  Macrostate& m2 = addmacro(s, {-1, -2, 2, 1, -3, 3});
  m2.visits = 2, m2.eqvisits = 0, m2.nmicro = 5;
  // Helix 1 closes before helix 2, which was opened inside it, so the two cross; this is the one
  // macrostate given a pseudoknot. Its 9 visits are also the largest number, hence the peak of 9.
  Macrostate& m3 = addmacro(s, {-1, -2, 1, 2});
  m3.visits = 9, m3.eqvisits = 4, m3.nmicro = 3, m3.pseudoknots = 1;
  s.store.macrocount = 4;
  s.store.microcount = 17;
}

TEST(WindowLines, StatisticsLineOnReportAndConsole) {
  TestSim ts;
  Sim& s = *ts;
  window(s);
  writereport(test::writer(s), outbit::digest);
  EXPECT_EQ(ts.report.text(),
            " 13   40  28    3     4    17    2    1   250     9      3.3     0.123\n");
  // The console rounds more coarsely than the report: 3.26 and 0.12345 appear as 3 and 0.1 here,
  // as 3.3 and 0.123 there.
  EXPECT_EQ(ts.console.text(),
            "x= 13 y=  40 l=  28 #h=  3 M=    4 m=   17 d= 2 kn= 1 #i=  250 q=    9 t=3/0.1\n");
  EXPECT_EQ(ts.html.text(), "");
}

TEST(WindowLines, SeveralRunsKeepTheConsoleQuietAndBitOneWinsOverTheOthers) {
  TestSim ts;
  Sim& s = *ts;
  window(s);
  s.params.runs = 2;
  // With the digest bit set, the helix and window list bits add nothing: the report holds the
  // statistics line alone.
  writereport(test::writer(s), outbit::digest | outbit::helices | outbit::windowlist);
  EXPECT_EQ(ts.report.text(),
            " 13   40  28    3     4    17    2    1   250     9      3.3     0.123\n");
  EXPECT_EQ(ts.console.text(), "");
}

TEST(WindowLines, EquilibriumModeAddsTheHtmlLineOverVisitedMacrostates) {
  TestSim ts;
  Sim& s = *ts;
  window(s);
  s.params.eqstates = 5;
  s.params.eqlast = 100;
  writereport(test::writer(s), outbit::digest);
  // The first half uses the same counters as the report line. The second looks at macrostates with
  // eqvisits above 0: m1 and m3 give M=2, m = 6 + 3 = 9 and a peak of 7, while m2 with 0 is left
  // out.
  EXPECT_EQ(ts.html.text(),
            "<span class=A>x=13 y=40 l=28 #h=3 M=4 m=17 d=2 i=250 peak=9 t=3.3    Last 100 "
            "transitions: M=2 m=9 d=2 peak=7</span><br><br>\n");
}

TEST(WindowLines, HelixListOfTheWindow) {
  TestSim ts;
  Sim& s = *ts;
  window(s);
  s.params.outindex = 1;  // the index belongs to the helix section only
  s.params.outrel = 1;
  writereport(test::writer(s), outbit::windowlist);
  EXPECT_EQ(ts.report.text(), "  13   40 ( 28)    3: 1 2 3 \n");
  // An empty helix list still gives a line, with the count 0 and the blank after the colon.
  ts.report.clear();
  s.win.tlist.clear();
  writereport(test::writer(s), outbit::windowlist);
  EXPECT_EQ(ts.report.text(), "  13   40 ( 28)    0: \n");
}

TEST(WindowLines, HelixSectionComesBeforeTheWindowListAndModeZeroWritesNothing) {
  TestSim ts;
  Sim& s = *ts;
  twohelices(s);
  window(s);
  writereport(test::writer(s), 0);
  EXPECT_EQ(ts.report.text(), "");
  writereport(test::writer(s), outbit::helices | outbit::windowlist);
  const std::string text = ts.report.text();
  EXPECT_EQ(text.rfind("HELICES", 0), 0u);
  // The tail has 31 characters: 29 for the window line with its newline, and two newlines before
  // it, which end the last helix line and form the blank line closing the helix section.
  EXPECT_EQ(text.substr(text.size() - 31), "\n\n  13   40 ( 28)    3: 1 2 3 \n");
}

TEST(WindowLines, BufferedUntilTheRunsResultLine) {
  // Written at every window, the lines reach the file with the run's end.
  const std::string dir = test::tempdir("report-flush");
  const std::string path = dir + "/r.out";
  TestSim ts;
  Sim& s = *ts;
  window(s);
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // A full buffer of 64 KiB is far larger than the two lines, so they stay in memory until
  // something flushes the stream. The call has to come before the first write.
  std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  test::writer(s).report = f;
  writereport(test::writer(s), outbit::windowlist);
  writereport(test::writer(s), outbit::digest);
  // Reads the file through its path while the stream is still open, so it sees just what has been
  // flushed: nothing yet.
  EXPECT_EQ(test::readfile(path), "");
  RunTotals t;
  runresult(test::writer(s), t, 0, false);
  const std::vector<std::string> written = lines(test::readfile(path));
  // One result line brings out the two waiting lines as well, in the order written: window list,
  // statistics, result.
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], "  13   40 ( 28)    3: 1 2 3 ");
  EXPECT_EQ(written[2].substr(0, 22), "   0: Anti-terminated ");
  // Detached before the close, so that the writer is not left with a pointer to a closed stream
  // when ts goes away.
  test::writer(s).report = nullptr;
  std::fclose(f);
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// Whole reports of -R runs on a one-helix sequence through the program,
// every line worked out by hand below.
namespace tolvane {
namespace {

using test::runon;

// gggaaaccca holds exactly one helix, (1,3,7,9) with a loop of n = 3:
//   stacks GC/GC twice, -3.30 each; hairpin mismatch GC with AA, -1.10;
//   no exterior term (a = 1): gstack * RT = -7.700.
//   gloop = 1.77 ln 4 + 6.5 + 5/4 = 10.20374 (units of RT), printed * RT:
//   T 310: 6.282, g -1.418;  T 300: 6.079, g -1.621.
// No t, so no U-run. Diagonal X = (a+h-1, b, c, d-h+1) = (3,3,7,7); a helix
// shorter than 2h (or 3h with knots) has no diagonal L or R.
const char* const kSeq = "gggaaaccca";

TEST(ProgramReport, HelixListingWithIndexAndSparseRelations) {
  const std::string dir = test::tempdir("listing-r1");
  TestSim ts;
  // -SV7 sets the seed shown as [7]. The -O2 header has no column titles, unlike the one under -O3
  // in the next test.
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

TEST(ProgramReport, EnergySortWithFullGridDigestHeaderAndHtmlHeader) {
  const std::string dir = test::tempdir("listing-r4");
  TestSim ts;
  EXPECT_EQ(runon(ts, dir, kSeq,
                  {"-R4", "-O3", "-OR2", "-OH1", "-Q5", "-X2,3", "-D3m", "-KN0.5", "-T300",
                   "-SV7"}),
            0);
  EXPECT_EQ(ts.console.text(), "");
  const std::string name = dir + "/seq";
  const std::string l1 =
      "  c=0.5  c0=1  aacid=TRP,MET  F={ L1=27.10 p0=0.1826 r0=1.000 delta=30.00 beta=1 MAX  }";
  // -X2,3 gives a start and a length: the range runs from 2 to 2 + 3 - 1 = 4.
  const std::string l2 =
      "alpha=0 Gloop={ Bl=6.50 Bp=4.00 Bi=0.00 C=5.00 }  H=3  HH=3  K=1.00e+003  ex={ 2-4 }";
  const std::string l3 =
      "minloop=3  maxloop=50  ribolen=12  polylen=5  uralen=5(f>0.800,#1)  T=300  ef=3  "
      "knot=0.5  v.2.8.3";
  const std::string l4 =
      "lambda={ rib=15.0 pol=40.0 ur=10.0 }  maxbulge=(2,2)  start=(13,13) z=0 [7] "
      "maxiter=50000 qf=5.0";
  // Without -OI the inverted index is missing and the relations follow the helix list directly.
  // The one cell holds the diagonal X (3,3,7,7), written 0303-0707 in the third place of the grid.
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
  // Read after the reset because text may wait in the stream's buffer until the file is closed.
  // From here on ts holds no simulation.
  const std::string html = test::readfile(dir + "/seq.html");
  const std::string tail = "<span class=A>" + name + "<br>\n" + name + l1 + "<br>\n" + l2 +
                           "<br>\n" + l3 + "<br>\n" + l4 + "<br>\n" + "..........<br></span>\n";
  // Guards the subtraction below: with a shorter file the unsigned difference would wrap round and
  // substr would throw instead of giving a plain test failure.
  ASSERT_GE(html.size(), tail.size());
  EXPECT_EQ(html.substr(html.size() - tail.size()), tail);
  EXPECT_EQ(html.find("</body>"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
