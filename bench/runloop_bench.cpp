// Events per second of the run loop: one kinetic run of the bundled trp
// leader per iteration, with no report output.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "benchsupport.h"
#include "kinetics/runloop.h"

namespace {

void BM_KineticRun(benchmark::State& state) {
  auto s = std::make_unique<tolvane::Sim>();
  if (!tolvane::bench::loadleader(*s, {"-O0", "-SV2024"})) {
    state.SkipWithError("the leader did not load");
    return;
  }
  int64_t events = 0;
  for (auto _ : state) {
    tolvane::RunOutcome out;
    if (!tolvane::simulate(*s, &out).ok()) {
      state.SkipWithError("the run failed");
      break;
    }
    events += s->run.events;
  }
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  state.counters["events/run"] =
      benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
  s.reset();
}
BENCHMARK(BM_KineticRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
