// The benches' start: the bundled trp leader through the program's own
// stages (command line, sequence file, setup, helix model), no output.
#pragma once
#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "driver/program.h"
#include "kinetics/sim.h"

namespace tolvane::bench {

inline std::string leaderfile() { return std::string(TOLVANE_SOURCE_DIR) + "/examples/trpL.seq"; }

// Parses options (the leader is added as the input), reads the leader and
// builds the helix model into s; false when any stage fails.
inline bool loadleader(Sim& s, std::vector<std::string> options) {
  options.push_back(leaderfile());
  Params p;
  if (parseoptions(p, options, nullptr) != 0) return false;
  Sequence seq;
  if (!readsequence(p.infile, seq, nullptr).ok() || seq.N == 0) return false;
  setup(s, p, seq, Sinks{});
  return buildmodel(s).ok();
}

}  // namespace tolvane::bench
