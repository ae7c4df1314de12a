// Cost of one drawpair per generator choice, and of an F evaluation's
// table look-up.
#include <benchmark/benchmark.h>

#include "kinetics/sim.h"
#include "kinetics/rng.h"
#include "kinetics/solution.h"

namespace {

void BM_drawpair(benchmark::State& state) {
  tolvane::Sim s;
  s.params.generator = static_cast<int>(state.range(0));
  s.rng.etastate = -20061954;
  s.rng.xistate = -20061954;
  tolvane::ansiseed(s.rng, 20061954u);
  double eta = 0, xi = 0;
  // Seeding stays outside the timed loop, and each iteration continues the stream where the last
  // one stopped.
  for (auto _ : state) {
    tolvane::drawpair(s.rng, s.p.generator, eta, xi);
    benchmark::DoNotOptimize(eta);
    benchmark::DoNotOptimize(xi);
  }
}
BENCHMARK(BM_drawpair)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(5);

// A new Sim in each iteration means s.fmodel carries nothing over from the one before; the time
// therefore includes constructing and destroying the Sim.
void BM_solutiontable(benchmark::State& state) {
  for (auto _ : state) {
    tolvane::Sim s;
    benchmark::DoNotOptimize(tolvane::solution(s.fmodel, s.p.minhypo, s.p.minloop));
  }
}
BENCHMARK(BM_solutiontable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
