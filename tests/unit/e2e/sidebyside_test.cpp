// Two simulations in one process keep to themselves: run side by side in
// two threads, each writes exactly what it writes alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "driver/program.h"
#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "helix/urun.h"
#include "kinetics/runloop.h"
#include "kinetics/solution.h"
#include "report/textreport.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

time_t frozen() { return 1234567890; }

// The program's stages on the bundled leader, report and console captured.
std::string simulate(const std::vector<std::string>& options) {
  test::TestSim ts;
  ts->now = frozen;
  std::vector<std::string> args = options;
  args.push_back(test::sourcedir() + "/examples/trpL.seq");
  EXPECT_EQ(test::parse(*ts, args), 0);
  EXPECT_EQ(readsequence(*ts), 0);
  uruns(*ts);
  EXPECT_EQ(findhelices(*ts, 0), 0);
  involvement(*ts);
  helixrelation(*ts);
  solution(*ts, ts->p.HH, ts->p.minloop);
  sorthelices(*ts);
  writereport(*ts, 777);
  EXPECT_EQ(tolvane::simulate(*ts), 0);
  return ts.report.text() + "\n--- console ---\n" + ts.console.text();
}

TEST(SideBySide, ConcurrentSimulationsMatchTheirSoloRuns) {
  const std::vector<std::string> a = {"-Z4", "-SV11", "-O33"};
  const std::vector<std::string> b = {"-Z4", "-SV12", "-N3", "-KN1", "-X60,4"};
  const std::string soloa = simulate(a), solob = simulate(b);
  ASSERT_NE(soloa, solob);
  std::string para, parb;
  std::thread ta([&] { para = simulate(a); });
  std::thread tb([&] { parb = simulate(b); });
  ta.join();
  tb.join();
  EXPECT_EQ(para, soloa);
  EXPECT_EQ(parb, solob);
}

}  // namespace
}  // namespace tolvane
