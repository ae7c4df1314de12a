// The cache of resolutions and neighbourhoods changes nothing a run shows:
// the same simulation with the cache off, at its default size, and with a
// cap so small that it drops entries all the time writes the same report,
// console and HTML bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/pipeline.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

time_t frozen() { return 1234567890; }

enum class Cache { off, standard, tiny };

struct Written {
  std::string text;  // report, console and HTML
  MacroCache::Stats stats;
  size_t entries = 0;
};

Written simulate(const std::string& letters, const std::vector<std::string>& options, Cache mode) {
  test::TestSim ts;
  ts->now = frozen;
  EXPECT_EQ(test::parse(*ts, options), 0);
  EXPECT_TRUE(test::buildmodel(ts, letters).ok());
  if (mode == Cache::off) ts->cache.disable();
  if (mode == Cache::tiny) ts->cache.setcap(8 << 10);
  writeheader(*ts);
  Sinks sinks;
  RunOutcome out;
  EXPECT_TRUE(runall(*ts, sinks, out).ok()) << ts->failure;
  Written w;
  w.text = ts.report.text() + "\n--- console ---\n" + ts.console.text() + "\n--- html ---\n" +
           ts.html.text();
  w.stats = ts->cache.stats;
  w.entries = ts->cache.entries();
  return w;
}

// A 120-nt sequence of many short helices (fixed, so that failures repeat).
std::string scrambled() {
  std::string s;
  uint32_t x = 12345;
  for (int i = 0; i < 120; ++i) {
    x = x * 1103515245u + 12345u;
    s += "acgu"[(x >> 16) & 3];
  }
  return s;
}

struct Case {
  const char* what;
  bool trp;  // the trp leader, else the scrambled sequence
  std::vector<std::string> options;
};

TEST(CacheRuns, SameOutputWithTheCacheOffDefaultAndDroppingAllTheTime) {
  const Case cases[] = {
      {"every resolution traced", true, {"-Z12", "-O24", "-SV3"}},
      {"step trace with F's terms", true, {"-Z3", "-O33", "-SV4"}},
      {"pseudoknots", true, {"-Z8", "-KN1", "-SV5"}},
      {"q-factor rates", true, {"-Z8", "-E3", "-SV6"}},
      {"asymmetric rates, excluded segment", true, {"-Z8", "-E0", "-X60,4", "-O5", "-SV7"}},
      {"HTML steps and diagrams", false, {"-Z4", "-OH7", "-SV8"}},
      {"short hypohelices", false, {"-Z4", "-HH2", "-O1", "-SV9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string letters = c.trp ? test::trpl() : scrambled();
    const Written off = simulate(letters, c.options, Cache::off);
    const Written standard = simulate(letters, c.options, Cache::standard);
    const Written tiny = simulate(letters, c.options, Cache::tiny);
    EXPECT_EQ(standard.text, off.text);
    EXPECT_EQ(tiny.text, off.text);
    // The runs did take kept results, and the tiny cap did drop them.
    EXPECT_EQ(off.stats.resolvehits + off.stats.resolvemisses, 0);
    EXPECT_GT(standard.stats.resolvehits, 0);
    EXPECT_GT(tiny.stats.resolvemisses, standard.stats.resolvemisses);
    EXPECT_LT(tiny.entries, standard.entries);
  }
}

}  // namespace
}  // namespace tolvane
