/*
 * Drives the program's own stages inside the test process, at three depths: the random streams
 * alone, the helix model, or a whole run. The sinks and clock come from the TestSim, so output
 * lands in its captures. Whole runs go through a sequence file, while the model is built straight
 * from letters.
 */
#include "support/runfixture.h"

#include "driver/pipeline.h"
#include "driver/program.h"
#include <gtest/gtest.h>

#include "kinetics/rng.h"

namespace tolvane::test {

void seedwith(Sim& s, int32_t seed) {
  s.params.seed = seed;
  seedstreams(s.rng, seed);
}

int runon(TestSim& ts, const std::string& dir, const std::string& letters,
          std::vector<std::string> args) {
  writefile(dir + "/seq", letters + "\n");
  args.push_back(dir + "/seq");
  std::vector<const char*> argv{"tolvane"};
  for (const auto& a : args) argv.push_back(a.c_str());
  // The closing null pointer is not counted in argc: args already holds the sequence path, and the
  // 1 added below is for the program name.
  argv.push_back(nullptr);
  return runprogram(static_cast<int>(args.size() + 1), argv.data(),
                    ProgramIO{ts.console.file(), ts.errout.file(), ts.w().now, {}});
}

Outcome buildmodel(TestSim& ts, const std::string& letters) {
  // A copy, so that setup does not read its parameters from the very Sim it fills.
  const Params p = ts->p;
  Sequence seq;
  std::string message;
  if (!encodesequence(letters, seq, message)) ADD_FAILURE() << "buildmodel: " << message;
  Sinks sinks;
  sinks.console = ts.w().console;
  sinks.errout = ts.w().errout;
  sinks.report = ts.w().report;
  sinks.html = ts.w().html;
  sinks.now = ts.w().now;
  setup(*ts, p, seq, sinks);
  // Qualified, since the plain name would look first at the helper in this namespace.
  return tolvane::buildmodel(*ts, sinks.console);
}

int runstaged(TestSim& ts, OutputFiles& files, const std::vector<std::string>& args,
              RunOutcome* out) {
  const ProgramIO io{ts.console.file(), ts.errout.file(), ts.w().now, {}};
  Params p;
  const int r = parseoptions(p, args, io.console, io.now);
  if (r != 0) return exitstatus(r);
  Sequence seq;
  // The sequence is read before any output file is opened, so a bad one ends the run with no files
  // opened.
  if (!readsequence(p.infile, seq, io.console).ok()) return exitstatus(-1);
  if (!openfiles(p, files, io.console).ok()) return exitstatus(-1);
  const Sinks sinks = programsinks(p, files, io);
  setup(*ts, p, seq, sinks);
  // The program's sinks, written by the reporter that stands in for ts's own.
  ts.reporter = std::make_unique<Reporter>(*ts, reportsinks(sinks), sinks.now);
  RunOutcome local;
  const Outcome done = runstages(*ts, &ts.w(), sinks, out ? *out : local);
  return exitcodeof(done);
}

}  // namespace tolvane::test
