// The cache of resolutions and neighbourhoods: a kept result taken in
// another window, or after the store was emptied, is what the computation
// gives there, counters included; the generations drop old entries and
// keep the ones in use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "macro/cache.h"
#include "macro/neighborhood.h"
#include "macro/resolve.h"
#include "macro/store.h"
#include "support/macrofixture.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// The trp leader's helix model, with the cache as asked.
struct Model {
  test::TestSim ts;
  explicit Model(size_t cap) {
    EXPECT_EQ(test::parse(*ts, {"-SV1"}), 0);
    EXPECT_TRUE(test::buildmodel(ts, test::trpl()).ok());
    if (cap == 0)
      ts->cache.disable();
    else
      ts->cache.enable(cap);
  }
  Sim& operator*() { return *ts; }
  Sim* operator->() { return ts.sim.get(); }
  void window(int x, int y) {
    ts->win.xwin = x;
    ts->win.ywin = y;
    selectwindow(ts->win, ts->helices, ts->p.minhypo);
  }
};

// Everything resolution leaves in a macrostate, as text.
std::string describe(int rc, const Macrostate& m) {
  std::string t = "rc " + std::to_string(rc) + " status " + std::to_string(m.status) + " n " +
                  std::to_string(m.nmicro) + " knots " + std::to_string(m.pseudoknots) + " G " +
                  std::to_string(m.G) + "\n";
  char buf[128];
  for (const Microstate& q : m.microstates) {
    std::snprintf(buf, sizeof buf, "  %a %a %a %a :", q.gstack, q.gloop, q.g, q.weight);
    t += buf;
    for (const Hypohelix& h : q.hypos)
      t += " " + std::to_string(h.helix) + "/" + std::to_string(h.start) + "/" +
           std::to_string(h.len) + (h.link ? "k" : "");
    for (const KnotLink& l : q.links)
      t += " [" + std::to_string(l.l1) + "," + std::to_string(l.l2) + "," + std::to_string(l.l3) + "]";
    t += "\n";
  }
  return t;
}

std::string counters(const Sim& s) {
  const Counters& c = s.counters;
  return std::to_string(c.resolvehits) + "/" + std::to_string(c.resolvemisses) + "/" +
         std::to_string(c.knotstried) + "/" + std::to_string(c.knotsresolved) + " micro " +
         std::to_string(s.store.microcount);
}

// Bracket lists of one and two helices of the whole sequence's helix list:
// hairpins, two side by side, one inside the other (many do not resolve).
std::vector<std::vector<int>> lists(const Window& w) {
  std::vector<std::vector<int>> out;
  const std::vector<int>& t = w.tlist;
  for (size_t i = 0; i < t.size(); ++i) {
    out.push_back({-t[i], t[i]});
    for (size_t j = i + 1; j < t.size() && j < i + 6; ++j) {
      out.push_back({-t[i], t[i], -t[j], t[j]});
      out.push_back({-t[i], -t[j], t[j], t[i]});
      out.push_back({-t[j], t[j], -t[i], t[i]});
    }
  }
  return out;
}

TEST(ResolutionCache, KeptResultsMatchFreshOnesInEveryWindow) {
  Model fresh(0), kept(kDefaultCacheCap), tiny(64 << 10);
  fresh.window(1, fresh->seq.N);
  const auto all = lists(fresh->win);
  ASSERT_GT(all.size(), 100u);
  // Windows as the runs move them: the 3' edge growing, the 5' edge
  // stepping by codons; some edges cut helices, some lie outside them all.
  const int N = fresh->seq.N;
  const std::vector<std::pair<int, int>> windows = {
      {1, N}, {13, N}, {1, N - 1}, {13, 60}, {13, 61}, {16, 61}, {1, N}, {40, 100}, {13, N}};
  for (const auto& [x, y] : windows) {
    for (Model* m : {&fresh, &kept, &tiny}) m->window(x, y);
    for (const auto& entries : all) {
      std::string want;
      for (Model* model : {&fresh, &kept, &tiny}) {
        auto m = test::macro(entries);
        const int rc = resolve(model->ts->macro, *m);
        const std::string got = describe(rc, *m) + counters(**model);
        if (model == &fresh)
          want = got;
        else
          ASSERT_EQ(got, want) << (model == &kept ? "kept" : "tiny") << " window " << x << ".." << y;
      }
    }
  }
  EXPECT_GT(kept->cache.stats.resolvehits, kept->cache.stats.resolvemisses);
  EXPECT_LT(tiny->cache.stats.resolvehits, kept->cache.stats.resolvehits);
  EXPECT_LE(tiny->cache.bytes(), size_t{64} << 10);
}

// One expansion of m's bracket list in window (x, y) with an emptied store
// that holds `present` first (as if met earlier in the window): the
// neighbours with their rates, and the store's and resolution's counts.
std::string expandonce(Model& model, const std::vector<int>& entries, int x, int y,
                       const std::vector<std::vector<int>>& present) {
  model.window(x, y);
  Sim& s = *model;
  freemacros(s.store);
  Macrostate* m = startmacro(s.store, s.win, test::macro(entries).get());
  EXPECT_GT(resolve(s.macro, *m), 0);
  for (const auto& e : present) {
    auto p = test::macro(e);
    if (resolve(s.macro, *p) > 0) pushmacro(s.store, std::move(p));
  }
  EXPECT_EQ(neighborhood(s.macro, *m), 0);
  std::string t;
  char buf[64];
  for (int i = 0; i < m->nminus(); ++i) {
    std::snprintf(buf, sizeof buf, " %a", m->minusrate[static_cast<size_t>(i)]);
    t += "-" + std::to_string(m->minus[static_cast<size_t>(i)]->nbrackets) + buf;
  }
  for (int i = 0; i < m->nplus(); ++i) {
    const Macrostate& N = *m->plus[static_cast<size_t>(i)];
    std::snprintf(buf, sizeof buf, " %a", m->plusrate[static_cast<size_t>(i)]);
    t += "+";
    for (int k = 0; k < N.nbrackets; ++k) t += std::to_string(N.brackets[static_cast<size_t>(k)]) + ",";
    t += buf;
  }
  return t + "\nstore " + std::to_string(s.store.macrocount) + " " + counters(s);
}

TEST(NeighbourhoodCache, KeptNeighbourhoodFindsOrCreatesItsNeighboursAsTheRunWould) {
  Model fresh(0), kept(kDefaultCacheCap);
  fresh.window(13, fresh->seq.N);
  const std::vector<int> h = fresh->win.tlist;
  ASSERT_GE(h.size(), 4u);
  // The same macrostate expanded in the same window again and again, with
  // different neighbours already in the store; and once in other windows.
  const std::vector<int> hairpin = {-h[0], h[0]};
  const std::vector<std::vector<int>> none, some = {{-h[1], h[1]}, {-h[0], h[0], -h[3], h[3]}};
  struct Step {
    std::vector<int> entries;
    int x, y;
    const std::vector<std::vector<int>>* present;
  };
  const int N = fresh->seq.N;
  const Step steps[] = {{hairpin, 13, N, &none},   {hairpin, 13, N, &none},
                        {hairpin, 13, N, &some},   {hairpin, 13, N - 1, &none},
                        {{}, 13, N, &some},        {{}, 13, N, &none},
                        {hairpin, 13, N, &some}};
  for (const Step& st : steps) {
    const std::string want = expandonce(fresh, st.entries, st.x, st.y, *st.present);
    EXPECT_EQ(expandonce(kept, st.entries, st.x, st.y, *st.present), want);
  }
  EXPECT_GE(kept->cache.stats.neighbourhits, 3);
}

// A kept candidate holds its list as a change of its macrostate's list:
// plus candidates put in two entries, minus candidates leave entries out
// (merged copies of a helix included); anything else is refused.
TEST(NeighbourhoodCache, ACandidateIsKeptAsAChangeOfItsMacrostatesList) {
  struct Row {
    std::vector<int> from, list;
    bool fits;
  };
  const Row rows[] = {
      {{}, {-3, 3}, true},
      {{-1, 1}, {-2, -1, 1, 2}, true},
      {{-1, 1}, {-1, 1, -2, 2}, true},
      {{-1, 1}, {-1, -1, 1, 1}, true},                 // a split helix
      {{-1, -2, 2, 1}, {-1, -2, 2, -2, 2, 1}, true},   // two copies side by side
      {{-1, -2, 2, 1}, {-1, 1}, true},
      {{-7, -12, -7, 7, 12, 7}, {-7, 7}, true},        // left out, then merged
      {{-4, 4, -5, 5}, {}, true},
      {{-1, 1}, {-1, 1}, true},                        // no change at all
      {{-1, 1}, {-2, 2}, false},
      {{-1, 1}, {-2, -3, 3, 2}, false},
      {{-1, -2, 2, 1}, {-2, -1, 1, 2}, false},
  };
  for (const Row& r : rows) {
    NeighbourOp op;
    const Brackets from = test::brackets(r.from), list = test::brackets(r.list);
    const bool fits = op.describe(from, static_cast<int>(r.from.size()), list,
                                  static_cast<int>(r.list.size()));
    EXPECT_EQ(fits, r.fits) << ::testing::PrintToString(r.list);
    if (!fits) continue;
    Brackets again;
    again.fill(99);
    op.list(from, again);
    EXPECT_EQ(again, list) << ::testing::PrintToString(r.list);
  }
}

// An entry whose key is its number.
struct Numbered {
  struct Key {
    int n = 0;
    uint64_t hash = 0;
    bool operator==(const Key& o) const { return n == o.n; }
  } key;
  mutable uint32_t age = 0;
};

std::shared_ptr<const Numbered> numbered(int n) {
  auto e = std::make_shared<Numbered>();
  e->key.n = n;
  e->key.hash = static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull;
  return e;
}

TEST(AgedMap, DropsTheOldGenerationAndKeepsWhatIsUsed) {
  AgedMap<Numbered, Numbered::Key> map;
  map.setbudget(1000000);  // generations of half a million bytes: four entries
  for (int n = 0; n < 100; ++n) {
    map.insert(numbered(n), 100000);
    // Entry 7 is looked up all the time and so survives.
    if (n >= 7) {
      ASSERT_NE(map.find(numbered(7)->key), nullptr) << n;
    }
    EXPECT_LE(map.bytes(), 1000000u);
  }
  EXPECT_NE(map.find(numbered(99)->key), nullptr);
  EXPECT_EQ(map.find(numbered(3)->key), nullptr);
  EXPECT_EQ(map.find(numbered(50)->key), nullptr);
  EXPECT_LE(map.entries(), 10u);
  // An entry still held outside the map outlives its generation.
  auto held = map.find(numbered(99)->key);
  for (int n = 100; n < 120; ++n) map.insert(numbered(n), 100000);
  EXPECT_EQ(map.find(numbered(99)->key), nullptr);
  EXPECT_EQ(held->key.n, 99);
}

}  // namespace
}  // namespace tolvane
