// The HTML trajectory writer: the head, the macrostate line with its colour
// slots, and the diagram spans.
#include "report/html.h"

#include <gtest/gtest.h>

#include <string>

#include "common/outputbits.h"
#include "support/simfixture.h"
#include "support/macrofixture.h"

namespace tolvane {
namespace {

using test::addhelix;
using test::addmacro;
using test::addmicro;
using test::setsequence;
using test::TestSim;

// Checks the exact HTML text written for a trajectory: the file head, escaped text, the macrostate
// line from htmlmacro and the sequence lines from htmldiagram. The writer belonging to a
// simulation keeps state between calls: colourof gives a helix its colour slot, colourslots maps a
// slot back to its helix, and shownof holds the step at which a helix was last drawn. htmlmacro
// hands out the slots and htmldiagram colours its spans by them, so tests that draw only the
// diagram fill them in by hand. Output gathers in ts.html until it is cleared.
TEST(Htmlhead, NineLines) {
  TestSim ts;
  htmlhead(ts.w());
  EXPECT_EQ(ts.html.text(),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
            "<html>\n"
            "<head>\n"
            "   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
            "   <link rel=stylesheet type=\"text/css\" href=\"traject.css\">\n"
            "   <title>Tolvane Results - Trajectory</title>\n"
            "</head>\n"
            "<body>\n"
            "<a name=\"0\"></a>\n");
}

// 24 letters and 17 helices: helix 1 pairs 1..4 with 20..23, helix 2 pairs
// 6..8 with 14..16, the others are only numbers to draw.
void fixture(Sim& s) {
  setsequence(s, "acgtacgtacgtacgtacgtacgt");
  addhelix(s, 1, 4, 20, 23);
  addhelix(s, 6, 8, 14, 16);
  // Seventeen helices are more than the fifteen colour slots, which lets the tests force a slot to
  // be reused. These fifteen share one position because only their numbers matter.
  for (int h = 3; h <= 17; ++h) addhelix(s, 9, 10, 12, 13);
  // The window is 6..22, so positions 1..5 and 23..24 are drawn as outside, in class x.
  s.win.xwin = 6;
  s.win.ywin = 22;
  s.params.polylen = 5;
  s.params.html = htmlbit::labels | htmlbit::diagram;
}

// An ampersand is escaped even where it already begins an entity, so escaping twice changes the
// text again: &amp; becomes &amp;amp;. Quotes of the single kind, tabs and bytes above ASCII pass
// through.
TEST(Htmlescape, MarkupCharactersBecomeEntitiesOtherBytesStay) {
  EXPECT_EQ(htmlescape("x<b>&\"y'.seq"), "x&lt;b&gt;&amp;&quot;y'.seq");
  EXPECT_EQ(htmlescape("&amp;"), "&amp;amp;");
  const std::string plain = "../leader \xe9\t.txt";
  EXPECT_EQ(htmlescape(plain), plain);
  EXPECT_EQ(htmlescape(""), "");
}

// G is scaled when written: -5.0 comes out as -3.078, a factor of about 0.616. Class A is for
// plain text, so slot 1 is class B and slot 2 is class C.
TEST(Htmlmacro, LabelEnergyFAndEntriesInTheirHelixColours) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.urun[27] = 1;  // ywin + polylen
  Macrostate& m = addmacro(s, {-1, -2, 2, 1});
  m.G = -5.0;
  m.F = 0.25;
  htmlmacro(test::writer(s), 5, m);
  EXPECT_EQ(ts.html.text(),
            "<span class=A>  5: G=-3.078 F=0.250</span> <span class=B>-1</span> <span "
            "class=C>-2</span> <span class=C>2</span> <span class=B>1</span><br>\n");
  // Slots are given in the order in which helices first appear in the entries, and both entries of
  // a helix use the same one. shownof takes the step number passed to htmlmacro.
  EXPECT_EQ(test::writer(s).colourof(1), 1);
  EXPECT_EQ(test::writer(s).colourof(2), 2);
  EXPECT_EQ(test::writer(s).shownof(1), 5);
  EXPECT_EQ(test::writer(s).colourslots[2], 2);
}

// Step 0 marks the final line and is written as Fin. A macrostate without entries gets the label
// alone.
TEST(Htmlmacro, FinalLineEmptyMacrostateAndPseudoknot) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  Macrostate& empty = addmacro(s, {});
  htmlmacro(test::writer(s), 0, empty);
  Macrostate& knot = addmacro(s, {-1, -2, 1, 2});
  // The marker is driven by this count, which the test sets by hand to go with the crossing
  // entries -1 -2 1 2.
  knot.pseudoknots = 1;
  htmlmacro(test::writer(s), 9, knot);
  EXPECT_EQ(ts.html.text(),
            "<span class=A> Fin: G=0.000</span><br>\n"
            "<span class=A>  9: G=0.000</span> <span class=B>-1</span> <span class=C>-2</span> "
            "<span class=B>1</span> <span class=C>2</span><span class=A> "
            "<b>Pseudoknot</b></span><br>\n");
}

// After step 16 helix 1 was last drawn at 16 and helix 2 at 2, so helix 16 takes slot 2, class C.
// The helix that loses its slot has colourof set back to 0; otherwise two helices would claim one
// colour.
TEST(Htmlmacro, SixteenthHelixTakesTheSlotDrawnLongestAgo) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.params.html = htmlbit::labels;
  for (int h = 1; h <= 15; ++h) htmlmacro(test::writer(s), h, addmacro(s, {-h, h}));
  htmlmacro(test::writer(s), 16, addmacro(s, {-1, 1}));  // helix 1 drawn again: helix 2 is now the oldest
  ts.html.clear();
  htmlmacro(test::writer(s), 17, addmacro(s, {-16, 16}));
  EXPECT_EQ(ts.html.text(),
            "<span class=A>  17: G=0.000</span> <span class=C>-16</span> <span "
            "class=C>16</span><br>\n");
  EXPECT_EQ(test::writer(s).colourof(2), 0);
  EXPECT_EQ(test::writer(s).colourslots[2], 16);
  ts.html.clear();
  // By now helix 3, last drawn at step 3, is the oldest, so its slot 3, class D, is the next to
  // change hands.
  htmlmacro(test::writer(s), 18, addmacro(s, {-2, 2}));  // helix 2 comes back in helix 3's slot
  EXPECT_EQ(ts.html.text(),
            "<span class=A>  18: G=0.000</span> <span class=D>-2</span> <span "
            "class=D>2</span><br>\n");
  EXPECT_EQ(test::writer(s).colourof(3), 0);
}

// Helices with shownof 0 count as drawn longest ago, and among equals the lowest slot goes first.
// Helix 17 therefore gets slot 1 and helix 5 gets slot 2, although helix 5 held slot 5 before.
TEST(Htmlmacro, NewRunTakesTheOldSlotsBackInOrder) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.params.html = htmlbit::labels;
  for (int h = 1; h <= 15; ++h) htmlmacro(test::writer(s), h, addmacro(s, {-h, h}));
  // colourslots is left as it was, so all fifteen slots still name helices of the earlier steps
  // when the next line is written.
  for (int h = 1; h <= s.helices.count(); ++h) test::writer(s).colourof(h) = test::writer(s).shownof(h) = 0;
  htmlmacro(test::writer(s), 1, addmacro(s, {-17, -5, 5, 17}));
  EXPECT_EQ(test::writer(s).colourof(17), 1);
  EXPECT_EQ(test::writer(s).colourof(5), 2);
  EXPECT_EQ(test::writer(s).colourslots[1], 17);
  EXPECT_EQ(test::writer(s).colourslots[2], 5);
}

TEST(Htmlmacro, NewBitSkipsStepsWithoutAFreshHelix) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.params.html = htmlbit::labels | htmlbit::fresh;
  Macrostate& m = addmacro(s, {-1, 1});
  htmlmacro(test::writer(s), 3, m);
  htmlmacro(test::writer(s), 4, m);  // helix 1 drawn before: nothing, shown unchanged
  // The skipped step must not touch shownof: htmldiagram compares it with the step number to
  // decide whether to draw under the same bit.
  EXPECT_EQ(test::writer(s).shownof(1), 3);
  htmlmacro(test::writer(s), 5, addmacro(s, {}));  // the empty macrostate gets no numbered line
  htmlmacro(test::writer(s), 0, m);                // the final line is always written
  EXPECT_EQ(ts.html.text(),
            "<span class=A>  3: G=0.000</span> <span class=B>-1</span> <span "
            "class=B>1</span><br>\n"
            "<span class=A> Fin: G=0.000</span> <span class=B>-1</span> <span "
            "class=B>1</span><br>\n");
}

// The bookkeeping has to go on without the text, since a diagram drawn for the same step relies on
// colourof and shownof.
TEST(Htmlmacro, WithoutTheMacroBitNothingIsWrittenButColoursAreGiven) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.params.html = htmlbit::fresh;
  htmlmacro(test::writer(s), 4, addmacro(s, {-2, 2}));
  EXPECT_EQ(ts.html.text(), "");
  EXPECT_EQ(test::writer(s).colourof(2), 1);
  EXPECT_EQ(test::writer(s).shownof(2), 4);
}

// With eqstates set, the line starts with the share of visits, 25 / 100 = 0.250, and the entries
// stay inside the label's span without colours.
TEST(Htmlmacro, EquilibriumLineHasFrequencyAndPlainEntries) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.params.eqstates = 5;
  s.params.eqlast = 100;
  Macrostate& m = addmacro(s, {-1, -2, 2, 1});
  m.visits = 25;
  m.G = -5.0;
  htmlmacro(test::writer(s), 1, m);
  EXPECT_EQ(ts.html.text(), "<span class=A>  1: p=0.250 G=-3.078 -1 -2 2 1</span><br>\n");
}

// Helix 1 in slot 1 (B), helix 2 in slot 2 (C).
Macrostate& coloured(Sim& s) {
  test::writer(s).colourof(1) = 1;
  test::writer(s).colourof(2) = 2;
  Macrostate& m = addmacro(s, {-1, -2, 2, 1});
  // The three numbers are helix, first position and length: helix 2 from 6 over 3 letters. Its
  // other strand, 14..16, comes from the helix itself.
  addmicro(m, {{2, 6, 3}}, {.gstack = -2.0});
  addmicro(m, {{1, 1, 4}, {2, 6, 3}}, {.gstack = -5.0});  // newest: drawn first
  return m;
}

// Both helices are drawn, with paired letters in capitals. Positions 1..4 and 23 belong to helix 1
// but lie outside the window, so they are capitals in class x; only 20..22 show its colour B.
const char* const kFirst =
    "<span class=x>ACGTa</span><span class=C>CGT</span><span class=A>acgta</span><span "
    "class=C>CGT</span><span class=A>acg</span><span class=B>TAC</span><span "
    "class=x>Gt</span>";
// Without helix 1 the letters 17..22 have no owner and form a single class A span.
const char* const kSecond =
    "<span class=x>acgta</span><span class=C>CGT</span><span class=A>acgta</span><span "
    "class=C>CGT</span><span class=A>acgtac</span><span class=x>gt</span>";

TEST(Htmldiagram, SpansPerOwnerRunAndTheTimeOnTheFirstLine) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.run.simtime = 1.5;
  Macrostate& m = coloured(s);
  htmldiagram(test::writer(s), m, 7);
  EXPECT_EQ(ts.html.text(),
            std::string(kFirst) + "&nbsp;<span class=A>1.500</span><br>\n" + kSecond + "<br>\n");
  // Drawing the diagram also stamps its helices with the step, just as the macrostate line does.
  EXPECT_EQ(test::writer(s).shownof(1), 7);
  EXPECT_EQ(test::writer(s).shownof(2), 7);
}

// The ending depends on the settings. With finals, each line ends in a mark that differs between
// polylen 5 and 2. With onemicro, only the newest microstate is drawn, followed by the time. With
// eqstates set, each line ends in its own gstack, scaled and without its sign: -5.0 gives 3.08 and
// -2.0 gives 1.23.
TEST(Htmldiagram, EndingsUnderTheFinOneMicroAndEquilibriumSettings) {
  struct Case {
    int html, j, polylen;
    std::string want;
  };
  const Case cases[] = {
      {htmlbit::diagram | htmlbit::finals, 0, 5,
       std::string(kFirst) + "&nbsp;<span class=A>..A</span><br>\n" + kSecond +
           "&nbsp;<span class=A>..A</span><br>\n"},
      {htmlbit::diagram | htmlbit::finals, 0, 2,
       std::string(kFirst) + "&nbsp;<span class=A>T..</span><br>\n" + kSecond +
           "&nbsp;<span class=A>T..</span><br>\n"},
      {htmlbit::diagram | htmlbit::onemicro, 0, 5, std::string(kFirst) + "&nbsp;<span class=A>1.500</span><br>\n"},
      {htmlbit::labels | htmlbit::diagram, 5, 0,
       std::string(kFirst) + "&nbsp;<span class=A>3.08</span><br>\n" + kSecond +
           "&nbsp;<span class=A>1.23</span><br>\n"},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    fixture(s);
    s.params.html = c.html;
    s.params.eqstates = c.j;
    s.params.polylen = c.polylen;
    s.run.simtime = 1.5;
    // coloured adds its microstates to the simulation of this case only, so the slots and steps of
    // one case cannot leak into the next.
    htmldiagram(test::writer(s), coloured(s), 0);
    EXPECT_EQ(ts.html.text(), c.want) << c.html << " " << c.j << " " << c.polylen;
  }
}

// With xwin 1 and ywin at the last letter both outside parts are empty, and no empty span may be
// written for them.
TEST(Htmldiagram, WholeSequenceWindowHasNoOutsideSpans) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.win.xwin = 1;
  s.win.ywin = 24;
  s.run.simtime = 0;
  Macrostate& m = addmacro(s, {});
  // The unpaired strand is a microstate too, one with no helices, and gives the single line.
  addmicro(m, {});
  htmldiagram(test::writer(s), m, 1);
  EXPECT_EQ(ts.html.text(),
            "<span class=A>acgtacgtacgtacgtacgtacgt</span>&nbsp;<span class=A>0.000</span><br>\n");
}

TEST(Htmldiagram, NewBitDrawsOnlyStepsWithAHelixOfThisOrNoStep) {
  TestSim ts;
  Sim& s = *ts;
  fixture(s);
  s.params.html = htmlbit::diagram | htmlbit::fresh;
  Macrostate& m = coloured(s);
  // Both helices were last drawn at step 3, so step 4 brings nothing new: no text is written and
  // shownof stays 3.
  test::writer(s).shownof(1) = test::writer(s).shownof(2) = 3;
  htmldiagram(test::writer(s), m, 4);
  EXPECT_EQ(ts.html.text(), "");
  EXPECT_EQ(test::writer(s).shownof(1), 3);
  htmldiagram(test::writer(s), m, 3);  // drawn at this very step by the macrostate line
  EXPECT_NE(ts.html.text(), "");
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// The diagram of a window whose ribosome edge lies beyond the polymerase.
namespace tolvane {
namespace {

using test::addmacro;
using test::addmicro;
using test::setsequence;
using test::TestSim;

// Start options can put the ribosome's edge beyond the polymerase
// (-SR4: xwin 16, ywin 13). The diagram still writes positions 1..xwin-1
// and then ywin+1..N, so the positions between the two appear twice.
TEST(Htmldiagram, DiagramWithTheRibosomeBeyondThePolymerase) {
  struct Case {
    int xwin, ywin;
    const char* want;
  };
  // For xwin 7 and ywin 4 the line holds 1..6 and then 5..10, so letters 5 and 6 come twice. At 5
  // and 4 the parts just meet, with no window span between them; at 5 and 5 the window is the one
  // letter a.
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
    s.params.html = htmlbit::diagram;
    s.win.xwin = c.xwin;
    s.win.ywin = c.ywin;
    s.run.simtime = 0.25;
    Macrostate& m = addmacro(s, {});
    // There are no helices here, so the spans depend on the window edges alone.
    addmicro(m, {});
    htmldiagram(test::writer(s), m, 1);
    EXPECT_EQ(ts.html.text(), c.want) << c.xwin << " " << c.ywin;
  }
}

}  // namespace
}  // namespace tolvane
