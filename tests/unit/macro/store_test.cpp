// The macrostate store: starting a window's macrostate, the directory, and
// the newest-first list.
#include <gtest/gtest.h>

#include <vector>

#include "macro/store.h"
#include "support/neighbourfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::brackets;

// Runs startmacro, pushmacro and findmacro on a fresh simulation and checks the returned
// macrostate together with the store's counters, list and directory. startmacro opens a window and
// leaves one macrostate in the store; pushmacro then takes ownership of further ones and puts them
// at the head, and findmacro looks them up by their whole bracket array. The tests that push call
// startmacro first. entries cuts the fixed-size array down to its used part, so that it compares
// with a plain vector.
std::vector<int> entries(const Macrostate& m) {
  return std::vector<int>(m.brackets.begin(), m.brackets.begin() + m.nbrackets);
}

// A null previous macrostate gives the open strand, already resolved: its one microstate is
// counted in microcount, and the empty bracket array finds it.
TEST(Store, EmptyMacrostateHasOneMicrostateOfWeightOne) {
  test::TestSim ts;
  Macrostate* m = startmacro(ts->store, ts->win, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nbrackets, 0);
  EXPECT_EQ(m->nmicro, 1);
  EXPECT_EQ(m->status, kResolved);
  EXPECT_EQ(m->microstates.front().weight, 1.0);
  EXPECT_EQ(ts->store.macrocount, 1);
  EXPECT_EQ(ts->store.microcount, 1);
  EXPECT_EQ(findmacro(ts->store, Brackets{}), m);
}

// tlist holds the helices still in the window and prev the old entries, negative where a helix
// opens and positive where it closes. hypo is half the length of want, since each copy has two
// entries.
struct FilterCase {
  std::vector<int> tlist;
  std::vector<int> prev;
  std::vector<int> want;
  int hypo;
};

// In the first case, dropping 12 leaves -5 5 -7 -7 7 7. The copies of 7 are now directly nested
// and become one, so hypohelices goes from 4 to 2.
TEST(Store, StartFiltersByWindowAndMergesDoubledHypohelices) {
  const FilterCase cases[] = {
      // helix 12 gone: the two copies of 7 merge
      {{5, 7}, {-5, 5, -7, -12, -7, 7, 12, 7}, {-5, 5, -7, 7}, 2},
      // an outer copy opening at entry 0 is never examined
      {{7}, {-7, -12, -7, 7, 12, 7}, {-7, -7, 7, 7}, 2},
      // every helix gone: no brackets, status new
      {{3}, {-7, 7}, {}, 0},
      // nothing to merge
      {{7, 12}, {-7, -12, 12, 7}, {-7, -12, 12, 7}, 2},
  };
  for (const auto& c : cases) {
    test::TestSim ts;
    ts->win.tlist = c.tlist;
    Macrostate prev;
    for (size_t i = 0; i < c.prev.size(); ++i) prev.brackets[i] = static_cast<int16_t>(c.prev[i]);
    prev.nbrackets = static_cast<int>(c.prev.size());
    prev.hypohelices = prev.nbrackets / 2;
    // prev lives on the stack, outside the store, so startmacro may read it but must not keep or
    // free it.
    Macrostate* m = startmacro(ts->store, ts->win, &prev);
    EXPECT_EQ(entries(*m), c.want);
    EXPECT_EQ(m->hypohelices, c.hypo);
    EXPECT_EQ(m->status, kNew);
    EXPECT_EQ(m->nmicro, 0);
    // The tail has to be zero because it is part of the key that findmacro compares.
    for (int k = m->nbrackets; k < kMaxBrackets; ++k) EXPECT_EQ(m->brackets[static_cast<size_t>(k)], 0);
    EXPECT_EQ(ts->store.macrocount, 1);
    EXPECT_EQ(ts->store.microcount, 0);
  }
}

TEST(Store, StartFreesThePreviousWindowsMacrostates) {
  test::TestSim ts;
  ts->win.tlist = {7};
  Macrostate* first = startmacro(ts->store, ts->win, nullptr);
  auto extra = std::make_unique<Macrostate>();
  extra->brackets = brackets({-7, 7});
  extra->nbrackets = 2;
  extra->hypohelices = 1;
  Macrostate* stored = pushmacro(ts->store, std::move(extra));
  EXPECT_EQ(ts->store.macrocount, 2);
  EXPECT_EQ(ts->store.head, stored);
  EXPECT_EQ(stored->next, first);
  // stored belongs to the window being freed and is also the source of the new macrostate, so its
  // entries must be read before it goes. Afterwards both first and stored dangle.
  Macrostate* next = startmacro(ts->store, ts->win, stored);
  EXPECT_EQ(ts->store.macrocount, 1);
  EXPECT_EQ(ts->store.head, next);
  EXPECT_EQ(next->next, nullptr);
  EXPECT_EQ(findmacro(ts->store, brackets({-7, 7})), next);
  EXPECT_EQ(findmacro(ts->store, Brackets{}), nullptr);
}

TEST(Store, FindMatchesTheWholeKey) {
  test::TestSim ts;
  startmacro(ts->store, ts->win, nullptr);
  EXPECT_EQ(findmacro(ts->store, brackets({-1, 1})), nullptr);
  std::vector<Macrostate*> made;
  // well past the first directory's 500 entries
  for (int h = 1; h <= 600; ++h) {
    auto m = std::make_unique<Macrostate>();
    // For h = 1 the key is -1 1 -1001 1001. The largest helix number is 1600, which fits the
    // 16-bit entries.
    m->brackets = brackets({-h, h, -(h + 1000), h + 1000});
    m->nbrackets = 4;
    made.push_back(pushmacro(ts->store, std::move(m)));
  }
  EXPECT_EQ(ts->store.macrocount, 601);
  for (int h = 1; h <= 600; ++h) {
    // Comparing pointers shows that growth of the directory neither loses a macrostate nor moves
    // it.
    EXPECT_EQ(findmacro(ts->store, brackets({-h, h, -(h + 1000), h + 1000})), made[static_cast<size_t>(h - 1)]);
    // a shorter list with its zero tail is another key
    EXPECT_EQ(findmacro(ts->store, brackets({-h, h})), nullptr);
  }
  // newest first
  EXPECT_EQ(ts->store.head, made.back());
  int n = 0;
  for (Macrostate* m = ts->store.head; m; m = m->next) ++n;
  EXPECT_EQ(n, 601);
}

// No startmacro has run here, so the lookup has to cope with a store that has no directory yet.
TEST(Store, FindWithoutDirectoryIsNull) {
  test::TestSim ts;
  EXPECT_EQ(findmacro(ts->store, Brackets{}), nullptr);
}

}  // namespace
}  // namespace tolvane
