// Test support for whole runs: random streams seeded as the command line
// seeds them, and the program run in-process on a sequence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "driver/program.h"
#include "kinetics/sim.h"
#include "kinetics/runloop.h"
#include "support/simfixture.h"

namespace tolvane::test {

// Seeds the random streams as the command line does.
void seedwith(Sim& s, int32_t seed);
// Runs the program in-process on `letters` (one line, written to dir/seq,
// which is added as the last argument), with ts's console, error stream and
// clock. Returns the exit status.
int runon(TestSim& ts, const std::string& dir, const std::string& letters,
          std::vector<std::string> args);

// The helix model of `letters` built by the program's stages (setup and
// buildmodel) from ts->p as it stands, with ts's sinks and clock.
Outcome buildmodel(TestSim& ts, const std::string& letters);

// The program's steps on args (no argv[0]) with *ts kept for inspection:
// the command line, the sequence file, the output files (left open in
// files), then the stages over *ts with ts's console, error stream and
// clock. Returns the exit status the program would end with.
int runstaged(TestSim& ts, OutputFiles& files, const std::vector<std::string>& args,
              RunOutcome* out = nullptr);

}  // namespace tolvane::test
