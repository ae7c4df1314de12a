// The bare cost of one cached step of the run loop, the floor under the
// cost of an event: the sum of the current macrostate's cached rates, one
// pair of random numbers, the logarithm of the time step and the linear
// selection of the event. The macrostate is a real one: the first in a run
// of the trp leader with at least the given number of neighbours.
// xorshift:0 draws with the program's own generators (-N1), xorshift:1
// with a bare xorshift generator, for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "driver/params.h"
#include "driver/program.h"
#include "driver/sim.h"
#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "helix/urun.h"
#include "kinetics/results.h"
#include "kinetics/rng.h"
#include "kinetics/runstep.h"
#include "kinetics/solution.h"
#include "macro/macrostate.h"
#include "macro/neighborhood.h"

namespace {

time_t frozen() { return 1000000000; }

// A Sim whose current macrostate is expanded and has at least `want`
// neighbours: the first such macrostate of run 0.
std::unique_ptr<tolvane::Sim> prepare(FILE* sink, int want) {
  auto s = std::make_unique<tolvane::Sim>();
  s->console = sink;
  s->report = sink;
  s->now = frozen;
  std::string file = std::string(TOLVANE_SOURCE_DIR) + "/examples/trpL.seq";
  const char* argv[] = {"tolvane", "-O0", "-SV2024", file.c_str(), nullptr};
  tolvane::parseargs(*s, 4, argv);
  tolvane::readsequence(*s);
  tolvane::uruns(*s);
  tolvane::findhelices(*s, 0);
  tolvane::involvement(*s);
  tolvane::helixrelation(*s);
  tolvane::solution(*s, s->p.HH, s->p.minloop);
  tolvane::sorthelices(*s);
  tolvane::runstart(*s, 0);
  tolvane::RunTotals t;
  tolvane::Phase phase = tolvane::Phase::window;
  int err = 0;
  for (;;) {
    if (phase == tolvane::Phase::window && tolvane::windowstep(*s) != 0) return nullptr;
    tolvane::Macrostate& m = *s->run.current;
    if (tolvane::neighborhood(*s, m) != 0) return nullptr;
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
  FILE* sink = std::fopen("/dev/null", "w");
  auto s = prepare(sink, static_cast<int>(state.range(1)));
  if (!s) {
    state.SkipWithError("the run of trpL.seq ended or failed before the step");
    std::fclose(sink);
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
      tolvane::drawpair(*s, eta, xi);
    } else {
      eta = static_cast<double>(xorshift(x) >> 11) * 0x1p-53;
      xi = static_cast<double>((xorshift(x) >> 11) + 1) * 0x1p-53;
    }
    simtime -= std::log(xi) / total;
    const tolvane::Event ev = tolvane::selectevent(*s, m, eta * total, false, false);
    benchmark::DoNotOptimize(ev);
    benchmark::DoNotOptimize(simtime);
  }
  state.counters["neighbours"] = static_cast<double>(m.nminus() + m.nplus());
  s.reset();
  std::fclose(sink);
}
BENCHMARK(BM_cachedstep)->ArgNames({"xorshift", "neighbours"})->ArgsProduct({{0, 1}, {4, 8, 12}});

}  // namespace

BENCHMARK_MAIN();
