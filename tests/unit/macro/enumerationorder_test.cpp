// The pruned enumerations against the exhaustive ones: on the macrostates
// met by expanding neighbourhoods of sequences rich in competing helices (and
// in pseudoknots), the pruned searches must record exactly the microstates,
// in exactly the order, that trying every combination records.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "helix/window.h"
#include "macro/energy.h"
#include "macro/neighborhood.h"
#include "macro/resolve.h"
#include "macro/store.h"
#include "support/macrofixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

struct Source {
  std::string letters;
  std::vector<std::string> args;
};

// The helices of the whole sequence in one window.
bool prepare(Sim& s, const Source& src) {
  std::vector<std::string> args = src.args;
  args.push_back("x.seq");  // named, never read
  if (test::parse(s, args) != 0) return false;
  test::setsequence(s, src.letters);
  if (!findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok() || s.helices.count() == 0)
    return false;
  involvement(s.seq, s.helices, s.inv);
  helixrelation(s.p, s.helices, s.rel);
  s.win.xwin = 1;
  s.win.ywin = s.seq.N;
  s.win.wlen = s.seq.N;
  return selectwindow(s.win, s.helices, s.p.minhypo) > 0;
}

// The bracket lists of the macrostates met breadth-first from the empty one
// (until `limit` are queued) and on walks along plus neighbours picked at
// random (fixed seed), which reach the larger macrostates.
std::vector<Brackets> macrostates(Sim& s, int limit, int walks, int depth) {
  Macrostate* empty = startmacro(s.store, s.win, nullptr);
  std::vector<Macrostate*> queue{empty};
  for (size_t i = 0; i < queue.size() && static_cast<int>(queue.size()) < limit; ++i) {
    Macrostate* m = queue[i];
    if (m->status == kExpanded) continue;
    if (neighborhood(s.macro, *m) != 0) break;
    for (Macrostate* p : m->plus)
      if (p->status != kExpanded) queue.push_back(p);
  }
  std::mt19937 pick(7);
  for (int walk = 0; walk < walks; ++walk) {
    Macrostate* m = empty;
    for (int d = 0; d < depth; ++d) {
      if (neighborhood(s.macro, *m) != 0 || m->plus.empty()) break;
      m = m->plus[pick() % m->plus.size()];
    }
  }
  std::vector<Brackets> lists;
  for (const Macrostate* m = s.store.head; m; m = m->next)
    if (m->nbrackets > 0) lists.push_back(m->brackets);
  return lists;
}

std::unique_ptr<Macrostate> fresh(const Brackets& b) {
  auto m = std::make_unique<Macrostate>();
  m->brackets = b;
  while (m->nbrackets < kMaxBrackets && b[static_cast<size_t>(m->nbrackets)] != 0) ++m->nbrackets;
  m->hypohelices = m->nbrackets / 2;
  return m;
}

std::vector<double> energies(const Macrostate& m) {
  std::vector<double> g;
  for (const Microstate& q : m.microstates) g.push_back(q.g);
  return g;
}

TEST(EnumerationOrder, PrunedNestedSearchRecordsWhatEveryCombinationRecords) {
  const std::vector<Source> sources = {
      {std::string("gcgcgcgcgcgcgcgcgcgcgcgcgcgcgcgcgcgcgcgcgcgc"), {}},
      {"auuuuuuuucuuccaaaaaaauguagc", {"-HH1", "-AL2.28125"}},
      {"auuuuuuuucuuccaaaaaaauguagcaaaaaguuuuuuugcuuu", {"-HH1"}},
      {"ggccauggccaauuggccggauccggccaauugg", {"-HH2"}},
      {"uuaauuaauuaaggaauuaauuaauuccuuaauu", {"-HH1", "-PR4", "-PS4"}},
  };
  int pruned = 0, recorded = 0;
  for (const Source& src : sources) {
    test::TestSim ts;
    Sim& s = *ts;
    ASSERT_TRUE(prepare(s, src)) << src.letters << ": " << ts.console.text();
    const std::vector<Brackets> lists = macrostates(s, 400, 40, 4);
    for (const Brackets& b : lists) {
      auto m = fresh(b);
      const int r = resolve(s.macro, *m);
      ASSERT_GE(r, 0);
      // Only lists that reached a search over contested gaps leave a split
      // at 0 or above; the others never prune.
      ResolveWork& w = s.work;
      bool searched = false;
      for (int P = 0; P + 1 < m->nbrackets; ++P)
        if (w.split[static_cast<size_t>(P)] >= 0) searched = true;
      if (!searched) continue;
      ++pruned;

      // The work area as resolution hands it to the enumeration.
      for (int k = 0; k < w.ncands; ++k) {
        Candidate& x = w.cands[static_cast<size_t>(k)];
        x.i1 = x.i2 = x.j2 = x.j1 = x.len = 0;
      }
      for (int P = 0; P < m->nbrackets; ++P) {
        w.range[static_cast<size_t>(P)] = 0;
        w.split[static_cast<size_t>(P)] = -1;
      }
      w.nseen = 0;
      if (++w.stamp == 0) {
        for (auto& e : w.seen) e.stamp = 0;
        w.stamp = 1;
      }
      auto all = fresh(b);
      ASSERT_EQ(enumeratenestedfull(s.macro, *all), 0);
      EXPECT_EQ(test::shapes(*m), test::shapes(*all)) << src.letters;
      EXPECT_EQ(energies(*m), energies(*all)) << src.letters;
      recorded += all->nmicro;
    }
    freemacros(s.store);
    s.store.head = nullptr;
  }
  // The sources must exercise the search, and not only with empty results.
  EXPECT_GT(pruned, 2000);
  EXPECT_GT(recorded, 5000);
}

TEST(EnumerationOrder, PrunedPseudoknotSearchRecordsWhatTheSteppingRecords) {
  const std::vector<Source> sources = {
      {"gggaaacccuuugggaaacccuuugggaaaccc", {"-KN1"}},
      {"ggcgcaaagcgccaauuggcgcuugcgccaauugg", {"-KN1", "-HH2"}},
      {"auggcuuagccauaaggcuaaugccuuagcaaggcuuagccu", {"-KN1"}},
      {"gccaggcuuugccuggaaacagccuuugcaggcugg", {"-KN0.5", "-H4"}},
      {"aaaccgccccactcgctcagagaacctcacccattgaagtcaaacatagcggctaggaggtcttagggcc", {"-KN1"}},
      {"atgaaagcaattttcgtactgaaaggttggtggcgcacttcctgaaacgggcagtgtattcaccatgcg", {"-KN1"}},
  };
  int searched = 0, recorded = 0;
  for (const Source& src : sources) {
    test::TestSim ts;
    Sim& s = *ts;
    ASSERT_TRUE(prepare(s, src)) << src.letters << ": " << ts.console.text();
    const std::vector<Brackets> lists = macrostates(s, 1500, 200, 8);
    for (const Brackets& b : lists) {
      auto m = fresh(b);
      ResolveWork& w = s.work;
      // The search starts every arm at its largest extent: an arm left at
      // the mark shows that it never ran.
      constexpr int kMark = -12345;
      w.armlo.fill(kMark);
      const int r = resolve(s.macro, *m);
      ASSERT_GE(r, 0);
      if (m->pseudoknots == 0 || w.armlo[0] == kMark) continue;
      ++searched;

      // The work area as resolution hands it to the enumeration.
      for (int k = 0; k < w.ncands; ++k) {
        Candidate& x = w.cands[static_cast<size_t>(k)];
        x.i1 = x.i2 = x.j2 = x.j1 = x.len = 0;
      }
      for (int t = 1; t <= m->pseudoknots; ++t) {
        KnotSlot& slot = w.knottable[static_cast<size_t>(t)];
        slot.u1 = slot.l1 = slot.u2 = slot.l2 = slot.u3 = slot.l3 = 0;
      }
      w.nseen = 0;
      if (++w.stamp == 0) {
        for (auto& e : w.seen) e.stamp = 0;
        w.stamp = 1;
      }
      auto all = fresh(b);
      all->pseudoknots = m->pseudoknots;
      ASSERT_EQ(enumerateknotsfull(s.macro, *all), 0);
      EXPECT_EQ(test::shapes(*m), test::shapes(*all)) << src.letters;
      EXPECT_EQ(energies(*m), energies(*all)) << src.letters;
      recorded += all->nmicro;
    }
    freemacros(s.store);
    s.store.head = nullptr;
  }
  // The sources must exercise the search, and not only with empty results.
  EXPECT_GT(searched, 1000);
  EXPECT_GT(recorded, 1000);
}

// The energy of a recorded microstate, read arm by arm, must be the one the
// base-by-base reading gives, to the last bit: hairpins, interior loops,
// multiloops, dangling arms at the window's ends and pseudoknots.
TEST(EnumerationOrder, EnergiesReadArmByArmAreTheBaseByBaseOnes) {
  const std::vector<Source> sources = {
      {"aaaccgccccactcgctcagagaacctcacccattgaagtcaaacatagcggctaggaggtcttagggcc", {}},
      {"atgaaagcaattttcgtactgaaaggttggtggcgcacttcctgaaacgggcagtgtattcaccatgcg", {"-AL0.5"}},
      {"ggccauggccaauuggccggauccggccaauugg", {"-HH2", "-MN3", "-ME1.5", "-MH2"}},
      {"gggaaacccuuugggaaacccuuugggaaaccc", {"-KN1"}},
      {"auggcuuagccauaaggcuaaugccuuagcaaggcuuagccu", {"-KN1"}},
      {"aaaccgccccactcgctcagagaacctcacccattgaagtcaaacatagcggctaggaggtcttagggcc", {"-KN1"}},
  };
  int checked = 0, knotted = 0;
  for (const Source& src : sources) {
    test::TestSim ts;
    Sim& s = *ts;
    ASSERT_TRUE(prepare(s, src)) << src.letters << ": " << ts.console.text();
    const EnergyModel model{s.p, s.seq, s.helices};
    for (const Brackets& b : macrostates(s, 600, 100, 8)) {
      auto m = fresh(b);
      ASSERT_GE(resolve(s.macro, *m), 0);
      for (const Microstate& q : m->microstates) {
        // A copy with its own arrays, read base by base.
        Microstate copy;
        copy.hypos.resize(q.hypos.size());
        copy.links.resize(q.links.size());
        for (size_t k = 0; k < q.hypos.size(); ++k) {
          copy.hypos[k] = q.hypos[k];
          if (q.hypos[k].link) copy.hypos[k].link = &copy.links[static_cast<size_t>(q.hypos[k].link - q.links.data())];
        }
        for (size_t t = 0; t < q.links.size(); ++t) {
          copy.links[t] = q.links[t];
          copy.links[t].first = &copy.hypos[static_cast<size_t>(q.links[t].first - q.hypos.data())];
          copy.links[t].second = &copy.hypos[static_cast<size_t>(q.links[t].second - q.hypos.data())];
        }
        microstateenergy(model, copy, *m);
        EXPECT_EQ(copy.gstack, q.gstack) << src.letters;
        EXPECT_EQ(copy.gloop, q.gloop) << src.letters;
        EXPECT_EQ(copy.g, q.g) << src.letters;
        for (size_t k = 0; k < q.hypos.size(); ++k) {
          const Helix& hx = s.helices[q.hypos[k].helix];
          EXPECT_EQ(q.hypos[k].gstack,
                    hypohelixenergy(model, q.hypos[k].start, hx.b + hx.c - q.hypos[k].start,
                                    q.hypos[k].len));
        }
        ++checked;
        if (!q.links.empty()) ++knotted;
      }
    }
    freemacros(s.store);
    s.store.head = nullptr;
  }
  EXPECT_GT(checked, 5000);
  EXPECT_GT(knotted, 300);
}

}  // namespace
}  // namespace tolvane
