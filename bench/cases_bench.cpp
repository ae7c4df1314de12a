// The cases of bench/cases.txt run in-process, one whole program run per
// iteration (report into a temporary folder, console discarded, clock
// frozen). Items per second are runs per second (-Z, one in equilibrium
// mode). Without a --benchmark_filter only the quick group runs; ask for
// the others with --benchmark_filter=slow/NAME or --benchmark_filter=.
// Peak memory is measured by bench/sidebyside.sh, per process.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/inputs.h"
#include "driver/program.h"

namespace {

struct Case {
  std::string name, group, input;
  std::vector<std::string> options;
  int runs = 1;
};

// The first three words of a line become name, group and input, and the rest are kept unchanged as
// options; a line with fewer than three words is dropped. Scanning the options only works out
// runs: "-Z50" gives 50, and a later -Z replaces an earlier one.
std::vector<Case> readcases() {
  std::vector<Case> cases;
  std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/bench/cases.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Case c;
    if (!(words >> c.name >> c.group >> c.input)) continue;
    bool eq = false;
    for (std::string w; words >> w;) {
      c.options.push_back(w);
      // For a one-letter word w[1] is the string's terminating null, so the test simply fails. The
      // digit check leaves runs alone for a bare -Z.
      if ((w[1] == 'Z' || w[1] == 'z') && w.size() > 2 && std::isdigit(static_cast<unsigned char>(w[2])))
        c.runs = std::atoi(w.c_str() + 2);
      if ((w[1] == 'J' || w[1] == 'j') && w.size() > 2 && std::isdigit(static_cast<unsigned char>(w[2])))
        eq = std::atoi(w.c_str() + 2) != 0;
    }
    // Settled after the whole line is read, because -J may stand before or after -Z: "-Z50 -J1"
    // and "-J1 -Z50" both count as one run.
    if (eq || c.runs < 1) c.runs = 1;
    cases.push_back(c);
  }
  return cases;
}

time_t frozen() { return 1000000000; }

// The path is settled on the first call and shared by the cases: those with the same input rewrite
// one .seq file, while reports stay apart by case name.
std::string workdir() {
  static std::string dir = [] {
    char pattern[] = "/tmp/tolvane-bench-XXXXXX";
    const char* d = mkdtemp(pattern);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

void BM_case(benchmark::State& state, const Case& c) {
  const std::string letters = tolvane::bench::input(c.input);
  if (letters.empty()) {
    state.SkipWithError(("unknown input " + c.input).c_str());
    return;
  }
  const std::string seq = workdir() + "/" + c.input + ".seq";
  const std::string out = workdir() + "/" + c.name + ".out";
  std::ofstream(seq) << letters << "\n";
  // argv holds bare pointers into c.options, seq and out, so none of these may change before the
  // loop ends.
  std::vector<const char*> argv = {"tolvane"};
  for (const std::string& o : c.options) argv.push_back(o.c_str());
  argv.push_back(seq.c_str());
  argv.push_back(out.c_str());
  FILE* sink = std::fopen("/dev/null", "w");
  tolvane::ProgramIO io;
  io.console = sink;
  io.errout = sink;
  io.now = frozen;
  for (auto _ : state) {
    const int rc = tolvane::runprogram(static_cast<int>(argv.size()), argv.data(), io);
    if (rc != 0) {
      state.SkipWithError("the program failed");
      break;
    }
  }
  std::fclose(sink);
  // 20 iterations of a case with -Z50 count as 1000 items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * c.runs);
}

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : readcases()) {
    auto* b = benchmark::RegisterBenchmark((c.group + "/" + c.name).c_str(), BM_case, c);
    b->Unit(benchmark::kMillisecond);
    // A fixed count keeps the library from repeating a long case to steady its timing.
    if (c.group != "quick") b->Iterations(1);
  }
  std::vector<char*> args(argv, argv + argc);
  bool filtered = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--benchmark_filter", 0) == 0) filtered = true;
  // A writable array, since args holds char*; it must be added before Initialize, which parses the
  // filter.
  static char quick[] = "--benchmark_filter=^quick/";
  if (!filtered) args.push_back(quick);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(workdir(), ignored);
  return 0;
}
