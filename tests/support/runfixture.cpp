#include "support/runfixture.h"

#include "driver/program.h"
#include "kinetics/rng.h"

namespace tolvane::test {

void seedwith(Sim& s, int32_t seed) {
  s.p.seed = seed;
  s.rng.etastate = -seed;
  s.rng.xistate = -seed;
  ansiseed(s.rng, static_cast<uint32_t>(seed));
}

int runon(TestSim& ts, const std::string& dir, const std::string& letters,
          std::vector<std::string> args) {
  writefile(dir + "/seq", letters + "\n");
  args.push_back(dir + "/seq");
  std::vector<const char*> argv{"tolvane"};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return runprogram(*ts, static_cast<int>(args.size() + 1), argv.data());
}

}  // namespace tolvane::test
