// Simulations in one process keep to themselves: run side by side in two
// threads through the library entry point, each writes exactly what it
// writes alone and returns the same records.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "driver/simulation.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

time_t frozen() { return 1234567890; }

struct Solo {
  std::string text;  // report, then console
  SimResult result;
};

// One simulation of the bundled leader, report and console captured.
Solo simulate(const std::vector<std::string>& options) {
  test::Capture console, report;
  std::vector<std::string> args = options;
  args.push_back(test::sourcedir() + "/examples/trpL.seq");
  Params p;
  EXPECT_EQ(parseoptions(p, args, console.file(), frozen), 0);
  Sequence seq;
  std::string message;
  EXPECT_TRUE(encodesequence(test::trpl(), seq, message)) << message;
  Sinks sinks;
  sinks.console = console.file();
  sinks.report = report.file();
  sinks.now = frozen;
  Solo solo;
  solo.result = runsimulation(p, seq, sinks);
  solo.text = report.text() + "\n--- console ---\n" + console.text();
  return solo;
}

void expectsame(const SimResult& a, const SimResult& b) {
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.Y, b.Y);
  EXPECT_EQ(a.N, b.N);
  EXPECT_EQ(a.I, b.I);
  EXPECT_EQ(a.simtime, b.simtime);
  ASSERT_EQ(a.runs.size(), b.runs.size());
  for (size_t k = 0; k < a.runs.size(); ++k) {
    EXPECT_EQ(a.runs[k].iterations, b.runs[k].iterations) << k;
    EXPECT_EQ(a.runs[k].structure, b.runs[k].structure) << k;
  }
}

TEST(SideBySide, ConcurrentSimulationsMatchTheirSoloRuns) {
  const std::vector<std::string> a = {"-Z4", "-SV11", "-O33"};
  const std::vector<std::string> b = {"-Z4", "-SV12", "-N3", "-KN1", "-X60,4"};
  const Solo soloa = simulate(a), solob = simulate(b);
  ASSERT_NE(soloa.text, solob.text);
  Solo para, parb;
  std::thread ta([&] { para = simulate(a); });
  std::thread tb([&] { parb = simulate(b); });
  ta.join();
  tb.join();
  EXPECT_EQ(para.text, soloa.text);
  EXPECT_EQ(parb.text, solob.text);
  expectsame(para.result, soloa.result);
  expectsame(parb.result, solob.result);
}

}  // namespace
}  // namespace tolvane
