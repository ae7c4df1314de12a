// The formatter on the program's most frequent lines, beside the C
// library's snprintf on the same lines (which lacks the three-digit
// exponent, so it is a reference for scale, not a substitute).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "common/format.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

// The per-window report line, the run result line and a trace fragment.
void BM_windowline(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    ++k;
    std::string t = tolvane::strf("%3d %4d%4d %4d%6d%6d %4d %4d%6d%6d%9.1f%10.3f\n", 13 + k % 50,
                                  40 + k % 60, 28, 17, 120 + k % 7, 900 + k % 13, 3, 0,
                                  k % 2000, 44, 0.0, 0.0137 * k);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_windowline);

void BM_resultline(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    ++k;
    std::string t = tolvane::strf(
        "%4d:      Terminated at position x=%3d(%c) y=%3d after %6d iterations (%d overruns,%2d "
        "knots) %.0f/%.1f s [%.3f]\n",
        k % 1000, 55, 's', 107, 1227 + k % 100, 0, 0, 0.0, 2.9 + k * 1e-3, 0.693);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_resultline);

void BM_traceexponent(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    ++k;
    std::string t = tolvane::strf("}=%5.3f(%7.3e) %+7.3e ", 0.001 * (k % 1000), 12.34 * k, -1.5 * k);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_traceexponent);

void BM_snprintf_windowline(benchmark::State& state) {
  int k = 0;
  char buf[256];
  for (auto _ : state) {
    ++k;
    int n = std::snprintf(buf, sizeof buf, "%3d %4d%4d %4d%6d%6d %4d %4d%6d%6d%9.1f%10.3f\n",
                          13 + k % 50, 40 + k % 60, 28, 17, 120 + k % 7, 900 + k % 13, 3, 0,
                          k % 2000, 44, 0.0, 0.0137 * k);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_snprintf_windowline);

#pragma GCC diagnostic pop

}  // namespace

BENCHMARK_MAIN();
