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
// The equilibrium mode's store: lean as the program sets it up, or full.
enum class Store { asset, full };

struct Written {
  std::string text;  // report, console and HTML
  MacroCache::Stats stats;
  size_t entries = 0;
  size_t records = 0;  // the store's records at the end
  int macrocount = 0;
};

Written simulate(const std::string& letters, const std::vector<std::string>& options, Cache mode,
                 Store store = Store::asset) {
  test::TestSim ts;
  ts.w().now = frozen;
  EXPECT_EQ(test::parse(*ts, options), 0);
  EXPECT_TRUE(test::buildmodel(ts, letters).ok());
  if (mode == Cache::off) ts->cache.disable();
  if (mode == Cache::tiny) ts->cache.setcap(8 << 10);
  if (store == Store::full) ts->store.lean = false;
  writeheader(&ts.w());
  Sinks sinks;
  RunOutcome out;
  const Outcome ran = runall(*ts, &ts.w(), sinks, out);
  EXPECT_TRUE(ran.ok()) << ran.message;
  Written w;
  w.text = ts.report.text() + "\n--- console ---\n" + ts.console.text() + "\n--- html ---\n" +
           ts.html.text();
  w.stats = ts->cache.stats;
  w.entries = ts->cache.entries();
  w.records = ts->store.used;
  w.macrocount = ts->store.macrocount;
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

// The equilibrium mode's lean store keeps a record only for what has been
// current and the current one's neighbours, and gets the rest back when it
// meets it again: the same listing, trace and counts as the full store.
TEST(CacheRuns, LeanEquilibriumStoreWritesWhatTheFullOneWrites) {
  const Case cases[] = {
      {"listing by energy", false, {"-J5", "-I3000", "-SV3"}},
      {"by frequency, analysis window", false, {"-J4", "-JF1", "-JI200", "-I3000", "-SV4"}},
      {"q-factor rates", false, {"-J3", "-E3", "-I2000", "-SV5"}},
      {"pseudoknots", true, {"-J3", "-KN1", "-I1500", "-SV6"}},
      {"step and macrostate trace", true, {"-J2", "-O57", "-I300", "-SV7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string letters = c.trp ? test::trpl() : scrambled();
    const Written full = simulate(letters, c.options, Cache::off, Store::full);
    const Written lean = simulate(letters, c.options, Cache::standard);
    const Written leantiny = simulate(letters, c.options, Cache::tiny);
    const Written leanalone = simulate(letters, c.options, Cache::off);
    EXPECT_EQ(lean.text, full.text);
    EXPECT_EQ(leantiny.text, full.text);
    EXPECT_EQ(leanalone.text, full.text);
    // Far fewer records than macrostates met.
    EXPECT_EQ(full.records, static_cast<size_t>(full.macrocount));
    EXPECT_LT(4 * lean.records, static_cast<size_t>(lean.macrocount));
  }
}

}  // namespace
}  // namespace tolvane
