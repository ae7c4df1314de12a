// Window selection: the helices whose innermost pairs lie inside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helix/findhelices.h"
#include "helix/window.h"
#include "support/helixfixture.h"

namespace tolvane {
namespace {

TEST(SelectWindow, InnermostPairsMustLieInside) {
  struct Case {
    int hh, xwin, ywin;
    std::vector<int> want;
  };
  // Helix 1 = (2,6,12,16) of five pairs, helix 2 = (20,22,27,29) of three.
  const Case cases[] = {
      {3, 4, 14, {1}},     // b - 2 and c + 2 on the window edges
      {3, 5, 14, {}},      // innermost pairs straddle xwin
      {3, 4, 13, {}},      // ... or ywin
      {3, 1, 29, {1, 2}},  // outer pairs may lie outside
      {3, 21, 29, {}},
      {5, 18, 31, {2}},    // HH beyond a helix's length still counts from b and c
      {5, 19, 31, {}},
      {5, 18, 30, {}},
      {5, 1, 30, {1}},
      {7, 1, 40, {2}},     // helix 1 would need xwin <= 0
  };
  for (const Case& c : cases) {
    test::HelixSim s;
    s.params.minhypo = c.hh;
    Helix h1, h2;
    h1.a = 2, h1.b = 6, h1.c = 12, h1.d = 16;
    h2.a = 20, h2.b = 22, h2.c = 27, h2.d = 29;
    s.helices.slot.push_back(h1);
    s.helices.slot.push_back(h2);
    s.win.tlist = {7, 8, 9};  // refilled, not appended to
    s.win.xwin = c.xwin;
    s.win.ywin = c.ywin;
    EXPECT_EQ(selectwindow(s.win, s.helices, s.p.minhypo), static_cast<int>(c.want.size()))
        << c.hh << " " << c.xwin << " " << c.ywin;
    EXPECT_EQ(s.win.tlist, c.want) << c.hh << " " << c.xwin << " " << c.ywin;
    // The index gives the same list.
    WindowIndex index;
    buildwindowindex(s.helices, s.p.minhypo, index);
    s.win.tlist = {7};
    EXPECT_EQ(selectwindow(s.win, s.helices, s.p.minhypo, &index), static_cast<int>(c.want.size()));
    EXPECT_EQ(s.win.tlist, c.want) << c.hh << " " << c.xwin << " " << c.ywin;
  }
}

// Over every window edge of a real leader's helices (and edges beyond the
// sequence, where the index is not used), with and without the index.
TEST(SelectWindow, IndexGivesTheListOfTheScan) {
  test::HelixSim s;
  test::setsequence(s, test::trpl());
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok());
  ASSERT_GT(s.helices.count(), 64);  // more than one word of bits
  for (int hh : {1, 3, 6}) {
    WindowIndex index;
    buildwindowindex(s.helices, hh, index);
    for (int x = -2; x <= s.seq.N + 3; x += 1) {
      for (int y = x - 5; y <= kMaxSeq + 3; y += 7) {
        Window a, b;
        a.xwin = b.xwin = x;
        a.ywin = b.ywin = y;
        selectwindow(a, s.helices, hh);
        selectwindow(b, s.helices, hh, &index);
        ASSERT_EQ(a.tlist, b.tlist) << hh << " " << x << " " << y;
      }
    }
  }
}

}  // namespace
}  // namespace tolvane
