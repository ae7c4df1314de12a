// The one place where the sweep calls the simulator: parsing tolvane's own
// options, encoding a leader, and one whole simulation of a unit.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/params.h"
#include "common/sequence.h"
#include "driver/simulation.h"

namespace tolvane::sweep {

struct RunDetail {
  bool terminated = false;
  char mark = 'x';   // ribosome mark at the end: 'x', 'r', 's'
  int x = 0, y = 0;  // final window
  int iterations = 0;
  int overruns = 0, knots = 0;
  double simtime = 0;     // model time
  std::string structure;  // final structure in dot-bracket notation
};

struct UnitOutcome {
  bool ok = true;
  std::string message;  // tolvane's error line when !ok
  int Y = 0, N = 0, O = 0, R = 0, S = 0, X = 0;
  long long I = 0;              // summed iterations
  std::vector<RunDetail> runs;  // filled when asked for
};

// tolvane's parser on option words (no program name): 0 or minus the
// number of errors; its messages go to console (null: nowhere).
[[nodiscard]] int parsemodel(Params& p, const std::vector<std::string>& args, FILE* console);
// tolvane's encoding of a sequence; false with tolvane's message.
[[nodiscard]] bool encodeleader(std::string_view letters, Sequence& seq, std::string& message);
// Builds the helix model of seq under p without any run: empty when it can
// be simulated, else tolvane's message ("No helices found", ...).
[[nodiscard]] std::string checkmodel(const Params& p, const Sequence& seq);
// One simulation with p.runs runs from p.seed, writing nothing. An internal
// error of the engine fails the unit with its console line.
[[nodiscard]] UnitOutcome simulateunit(const Params& p, const Sequence& seq, bool keepruns,
                                       const EngineLimits& limits = {});

}  // namespace tolvane::sweep
