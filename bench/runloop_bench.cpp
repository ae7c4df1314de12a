// Events per second of the run loop: one kinetic run of the bundled trp
// leader per iteration, with no report output.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "driver/params.h"
#include "driver/program.h"
#include "driver/sim.h"
#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "helix/urun.h"
#include "kinetics/runloop.h"
#include "kinetics/solution.h"

namespace {

std::unique_ptr<tolvane::Sim> prepare(FILE* sink) {
  auto s = std::make_unique<tolvane::Sim>();
  s->console = sink;
  s->report = sink;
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
  return s;
}

void BM_KineticRun(benchmark::State& state) {
  FILE* sink = std::fopen("/dev/null", "w");
  auto s = prepare(sink);
  int64_t events = 0;
  for (auto _ : state) {
    tolvane::simulate(*s);
    events += s->run.events;
  }
  state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  state.counters["events/run"] =
      benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
  s.reset();
  std::fclose(sink);
}
BENCHMARK(BM_KineticRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
