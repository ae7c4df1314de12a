// The bare cost of one cached step of the run loop, the floor under the
// cost of an event: the sum of the current macrostate's cached rates, one
// pair of random numbers, the logarithm of the time step and the linear
// selection of the event. The macrostate is a real one: the first in a run
// of the trp leader with at least the given number of neighbours.
// xorshift:0 draws with the program's own generators (-N1), xorshift:1
// with a bare xorshift generator, for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "benchsupport.h"
#include "kinetics/rng.h"
#include "kinetics/runloop.h"
#include "kinetics/runstep.h"
#include "kinetics/sim.h"
#include "macro/macrostate.h"
#include "macro/neighborhood.h"

namespace {

// A Sim whose current macrostate is expanded and has at least `want`
// neighbours: the first such macrostate of run 0.
std::unique_ptr<tolvane::Sim> prepare(int want) {
  auto s = std::make_unique<tolvane::Sim>();
  if (!tolvane::bench::loadleader(*s, {"-O0", "-SV2024"})) return nullptr;
  tolvane::runstart(*s, 0);
  tolvane::RunTotals t;
  tolvane::Phase phase = tolvane::Phase::window;
  tolvane::Outcome err;
  for (;;) {
    if (phase == tolvane::Phase::window && !tolvane::windowstep(*s).ok()) return nullptr;
    tolvane::Macrostate& m = *s->run.current;
    if (tolvane::neighborhood(s->macro, m) != 0) return nullptr;
    if (m.nminus() + m.nplus() >= want) return s;
    phase = tolvane::macrostep(*s, t, err);
    if (phase != tolvane::Phase::window && phase != tolvane::Phase::macro) return nullptr;
  }
}

uint64_t xorshift(uint64_t& x) {
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

void BM_cachedstep(benchmark::State& state) {
  auto s = prepare(static_cast<int>(state.range(1)));
  if (!s) {
    state.SkipWithError("the run of trpL.seq ended or failed before the step");
    return;
  }
  const bool program = state.range(0) == 0;
  const tolvane::Macrostate& m = *s->run.current;
  tolvane::RunState& run = s->run;
  uint64_t x = 88172645463325252ull;
  double simtime = 0;
  for (auto _ : state) {
    double total = run.ribrate + run.polrate;
    for (double r : m.minusrate) total += r;
    for (double r : m.plusrate) total += r;
    double eta, xi;
    if (program) {
      tolvane::drawpair(s->rng, s->p.generator, eta, xi);
    } else {
      eta = static_cast<double>(xorshift(x) >> 11) * 0x1p-53;
      xi = static_cast<double>((xorshift(x) >> 11) + 1) * 0x1p-53;
    }
    simtime -= std::log(xi) / total;
    const tolvane::Event ev = tolvane::selectevent(run, m, eta * total, false, false);
    benchmark::DoNotOptimize(ev);
    benchmark::DoNotOptimize(simtime);
  }
  state.counters["neighbours"] = static_cast<double>(m.nminus() + m.nplus());
}
BENCHMARK(BM_cachedstep)->ArgNames({"xorshift", "neighbours"})->ArgsProduct({{0, 1}, {4, 8, 12}});

}  // namespace

BENCHMARK_MAIN();
