// Test support for whole runs: random streams seeded as the command line
// seeds them, and the program run in-process on a sequence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "driver/sim.h"
#include "support/simfixture.h"

namespace tolvane::test {

// Seeds the random streams as the command line does.
void seedwith(Sim& s, int32_t seed);
// Runs the program in-process on `letters` (one line, written to dir/seq,
// which is added as the last argument).
int runon(TestSim& ts, const std::string& dir, const std::string& letters,
          std::vector<std::string> args);

}  // namespace tolvane::test
