// Resolution throughput on a real leader: every single helix, every pair of
// helices side by side or nested, and every helix enclosing such a pair, of
// examples/trpL.seq in one window over the whole sequence. Reports
// microstates per second.
//
// Sections: the macrostate set; the benchmarks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "kinetics/sim.h"
#include "macro/energy.h"
#include "macro/resolve.h"

namespace tolvane {
namespace {

// Bracket lists of the macrostates to resolve, built from the relation
// matrix so that every neighbouring pair of arms has its quadruple.
std::vector<std::vector<int>> macrostates(const Sim& s) {
  const int n = s.helices.count();
  std::vector<std::vector<int>> lists;
  auto X = [&](int k, int l) { return s.rel.at(k, l).X.present(); };
  auto L = [&](int k, int l) { return s.rel.at(k, l).L.present(); };
  auto R = [&](int k, int l) { return s.rel.at(k, l).R.present(); };
  for (int k = 1; k <= n; ++k) {
    lists.push_back({-k, k});
    for (int l = 1; l <= n; ++l) {
      if (l == k) continue;
      if (X(k, l)) lists.push_back({-k, k, -l, l});
      if (L(k, l) && R(l, k)) lists.push_back({-k, -l, l, k});
    }
  }
  // A helix enclosing two side-by-side helices: a multiloop.
  for (int e = 1; e <= n; ++e)
    for (int k = 1; k <= n; ++k) {
      if (k == e || !L(e, k)) continue;
      for (int l = 1; l <= n; ++l)
        if (l != e && l != k && X(k, l) && R(l, e)) lists.push_back({-e, -k, k, -l, l, e});
    }
  return lists;
}

struct Leader {
  std::unique_ptr<Sim> sim = std::make_unique<Sim>();
  std::vector<std::vector<int>> lists;
  std::vector<std::unique_ptr<Macrostate>> macros;
  bool ok = false;

  Leader() {
    Sim& s = *sim;
    if (!bench::loadleader(s, {})) return;
    s.win.xwin = 1;
    s.win.ywin = s.seq.N;
    s.win.wlen = s.seq.N;
    lists = macrostates(s);
    for (const auto& list : lists) {
      auto m = std::make_unique<Macrostate>();
      for (size_t i = 0; i < list.size(); ++i) m->brackets[i] = static_cast<int16_t>(list[i]);
      m->nbrackets = static_cast<int32_t>(list.size());
      m->hypohelices = m->nbrackets / 2;
      macros.push_back(std::move(m));
    }
    ok = !macros.empty();
  }
};

void BM_Resolve(benchmark::State& state) {
  Leader l;
  if (!l.ok) {
    state.SkipWithError("examples/trpL.seq has no helices to resolve");
    return;
  }
  Sim& s = *l.sim;
  int64_t micro = 0, macros = 0;
  for (auto _ : state) {
    for (auto& m : l.macros) {
      m->status = kNew;
      m->microstates.clear();
      m->nmicro = 0;
      const int r = resolve(s.macro, *m);
      benchmark::DoNotOptimize(m->G);
      if (r > 0) micro += r;
      ++macros;
    }
  }
  state.counters["macrostates"] = static_cast<double>(l.macros.size());
  state.counters["micro/s"] =
      benchmark::Counter(static_cast<double>(micro), benchmark::Counter::kIsRate);
  state.counters["macro/s"] =
      benchmark::Counter(static_cast<double>(macros), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Resolve)->Unit(benchmark::kMillisecond);

// The energy of the microstates found, alone.
void BM_MicrostateEnergy(benchmark::State& state) {
  Leader l;
  if (!l.ok) {
    state.SkipWithError("examples/trpL.seq has no helices to resolve");
    return;
  }
  Sim& s = *l.sim;
  for (auto& m : l.macros) {
    m->status = kNew;
    m->microstates.clear();
    m->nmicro = 0;
    resolve(s.macro, *m);
  }
  int64_t micro = 0;
  for (auto _ : state) {
    for (auto& m : l.macros)
      for (Microstate& q : m->microstates) {
        microstateenergy(s.energy(), q, *m);
        benchmark::DoNotOptimize(q.g);
        ++micro;
      }
  }
  state.counters["micro/s"] =
      benchmark::Counter(static_cast<double>(micro), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MicrostateEnergy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane

BENCHMARK_MAIN();
