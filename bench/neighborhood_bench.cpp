// Neighbourhood expansion on a real-sized window: the trp leader over its
// whole length. Every iteration starts the window anew from the empty
// macrostate and expands macrostates breadth-first along their plus
// neighbours, so the cost includes finding, creating and resolving the
// neighbours and computing their rates. Reported as macrostates expanded
// per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "kinetics/sim.h"
#include "helix/window.h"
#include "macro/neighborhood.h"
#include "macro/store.h"

namespace {

using tolvane::Macrostate;
using tolvane::Sim;

constexpr int kExpansions = 400;  // macrostates expanded per iteration

// Sequence, helices, relations and a window over the whole sequence.
bool prepare(Sim& s, double knot) {
  if (!tolvane::bench::loadleader(s, {knot != 0 ? "-KN1" : "-KN0"})) return false;
  s.win.xwin = 1;
  s.win.ywin = s.seq.N;
  s.win.wlen = s.seq.N;
  return tolvane::selectwindow(s.win, s.helices, s.p.minhypo) > 0;
}

void BM_neighborhood(benchmark::State& state) {
  Sim s;
  const double knot = state.range(0) != 0 ? 1.0 : 0.0;
  const bool ready = prepare(s, knot);
  if (!ready) {
    state.SkipWithError("no helices in the window (trpL.seq not read or helix search missing)");
    return;
  }
  std::vector<Macrostate*> queue;
  queue.reserve(1 << 16);
  int64_t expanded = 0;
  for (auto _ : state) {
    queue.clear();
    queue.push_back(tolvane::startmacro(s.store, s.win, nullptr));
    int done = 0;
    for (size_t i = 0; i < queue.size() && done < kExpansions; ++i) {
      Macrostate* m = queue[i];
      if (m->status == tolvane::kExpanded) continue;
      const int r = tolvane::neighborhood(s.macro, *m);
      if (r != 0) {
        state.SkipWithError("neighborhood failed");
        break;
      }
      ++done;
      for (Macrostate* p : m->plus) {
        if (p->status != tolvane::kExpanded) queue.push_back(p);
      }
    }
    expanded += done;
  }
  state.SetItemsProcessed(expanded);
  state.counters["helices"] = static_cast<double>(s.win.count());
  state.counters["store"] = static_cast<double>(s.store.macrocount);
  tolvane::freemacros(s.store);
}
BENCHMARK(BM_neighborhood)->ArgName("knots")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
