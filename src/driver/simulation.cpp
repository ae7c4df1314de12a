// The library entry point: the option parser over a word list, and one
// whole simulation from a parameter record through the stages of
// driver/pipeline.h.
//
// Sections: parseoptions; the stages; runsimulation.
#include "driver/simulation.h"

#include <memory>
#include <optional>

#include "common/format.h"
#include "common/guard.h"
#include "common/outputbits.h"
#include "driver/commandline.h"
#include "driver/nomemory.h"
#include "driver/pipeline.h"
#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "helix/urun.h"
#include "helix/window.h"
#include "kinetics/recorder.h"
#include "kinetics/rng.h"
#include "kinetics/runloop.h"
#include "kinetics/runstep.h"
#include "kinetics/sim.h"
#include "kinetics/solution.h"
#include "report/html.h"
#include "report/htmlpost.h"
#include "report/policy.h"
#include "report/reporter.h"
#include "report/textreport.h"

namespace tolvane {

// --------------------------------------------------------------- parseoptions

int parseoptions(Params& p, const std::vector<std::string>& args, FILE* console, Clock now) {
  std::vector<const char*> argv{"tolvane"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  p = Params{};
  return parseargs(p, static_cast<int>(args.size() + 1), argv.data(), console, now);
}

// ----------------------------------------------------------------- the stages

void eqoverrides(Params& p, int length) {
  p.ribolen = 0;
  p.polylen = 0;
  if (p.polstart == Params{}.polstart) p.polstart = length;
}

void setup(Sim& s, const Params& params, const Sequence& seq, const Sinks& sinks) {
  s.params = params;
  s.seq = seq;
  if (s.p.seed == kNoSeed) s.params.seed = clockseed(sinks.now);
  seedstreams(s.rng, s.p.seed);
  if (s.p.eqmode()) eqoverrides(s.params, s.seq.N);
  // Kinetic runs meet the same bracket lists window after window. The
  // equilibrium mode's one window meets each macrostate once and visits
  // few of them: its store is lean, and the cache keeps resolutions only
  // (for the microstates and energies the lean store lets go).
  s.cache.enable();
  if (s.p.eqmode()) {
    s.store.lean = true;
    s.cache.keepneighbourhoods = false;
  }
}

Outcome buildmodel(Sim& s, FILE* console) {
  const Params& p = s.p;
  const bool eq = p.eqmode();
  if (!eq) uruns(p, s.seq, s.urun);
  if (Outcome built = helixmodel(p, s.seq, Excluded::ignored, s.helices, s.inv, s.rel);
      !built.ok()) {
    outf(console, "%s\n", built.message.c_str());
    return built;
  }
  if (!eq) (void)solution(s.fmodel, p.minhypo, p.minloop);  // builds the table of roots
  sorthelices(s.helices, p.sort);
  return {};
}

void writeheader(Reporter* w) {
  if (w) w->header();
}

Outcome writecheck(const Sinks& sinks, bool flush) {
  auto failed = [flush](FILE* f) {
    return f && ((flush && std::fflush(f) != 0) || std::ferror(f));
  };
  const std::string* name = nullptr;
  if (failed(sinks.report))
    name = &sinks.reportpath;
  else if (failed(sinks.html))
    name = &sinks.htmlpath;
  if (!name) return {};
  outf(sinks.console, "Cannot write output file \"%s\"\n\n", name->c_str());
  return failure(Status::io, strf("Cannot write output file \"%s\"", name->c_str()));
}

Outcome runall(Sim& s, Reporter* w, const Sinks& sinks, RunOutcome& out) {
  const Params& p = s.p;
  const int html = htmlbits(p);
  if (Outcome ran = simulate(s, &out); !ran.ok()) return ran;
  if (out.interrupted) return {};
  if (out.stopped) {
    if (Outcome written = writecheck(sinks, false); !written.ok()) return written;
    return failure(Status::io, "Cannot write output file");
  }
  if (w) w->close();
  // Everything is written before the HTML file is read back.
  if (Outcome written = writecheck(sinks, true); !written.ok()) return written;
  if (p.eqmode() || !sinks.html) return {};
  HtmlPost post;
  post.html = sinks.html;
  post.htmlpath = sinks.htmlpath;
  post.limit = p.htmllines;
  post.console = sinks.console;
  post.errout = sinks.errout;
  if (html & htmlbit::unique) return htmlunique(post);
  if (html != 0 && p.htmllines != 0) return htmllimit(post);
  return {};
}

Outcome runstages(Sim& s, Reporter* w, const Sinks& sinks, RunOutcome& out) {
  try {
    if (Outcome built = buildmodel(s, sinks.console); !built.ok()) return built;
    writeheader(w);
    if (s.p.sort != 0) return writecheck(sinks, true);  // -R: the helix listing only
    if (Outcome written = writecheck(sinks, false); !written.ok()) return written;
    return runall(s, w, sinks, out);
  } catch (const NoMemory& e) {
    nomemory(sinks.console, sinks.report, e.label);
    return failure(Status::nomemory, strf("***** No memory at the point %s *****", e.label));
  }
}

void takeresult(SimResult& res, RunOutcome& o) {
  const RunTotals& t = o.totals;
  res.Y = t.Y;
  res.N = t.N;
  res.O = t.O;
  res.I = t.I;
  res.R = t.R;
  res.S = t.S;
  res.X = t.X;
  res.simtime = t.simtime;
  res.runs = std::move(o.runs);
}

ReportSinks reportsinks(const Sinks& sinks) {
  return {sinks.console, sinks.errout, sinks.report, sinks.html};
}

int exitcodeof(const Outcome& o) {
  switch (o.status) {
    case Status::ok:
      return 0;
    case Status::help:
    case Status::badargs:  // the program itself ends with minus the number of errors
    case Status::badinput:
    case Status::nohelices:
    case Status::toomanyhelices:
    case Status::io:  // an output that could not be written, or its rewrite failed
      return exitstatus(-1);
    case Status::internal:
      return o.error == EngineError::none ? exitstatus(-1) : exitstatus(errornumber(o.error));
    case Status::nomemory:
      return 1;
  }
  return exitstatus(-1);
}

// -------------------------------------------------------------- runsimulation

namespace {

bool writesanything(const Sinks& sinks) {
  return sinks.console || sinks.errout || sinks.report || sinks.html;
}

}  // namespace

SimResult runsimulation(const Params& params, const Sequence& seq, const Sinks& sinks,
                        const EngineLimits& limits) {
  SimResult res;
  auto holder = std::make_unique<Sim>();
  Sim& s = *holder;
  setup(s, params, seq, sinks);
  s.macro.maxplus = limits.maxplus;
  res.seed = s.p.seed;
  // Without any sink nothing is formatted: the engine tells no one.
  std::optional<Reporter> reporter;
  if (writesanything(sinks)) reporter.emplace(s, reportsinks(sinks), sinks.now);
  // A trajectory asked for: the recorder stands in front of the reporter.
  std::optional<TrajectoryRecorder> recorder;
  if (sinks.trajectories > 0)
    recorder.emplace(s, reporter ? static_cast<RunObserver&>(*reporter) : s.quiet,
                     sinks.trajectories, sinks.ontrajectory);

  RunOutcome o;
  o.keepruns = sinks.keeprecords;
  o.interrupt = sinks.interrupt;
  Outcome done = runstages(s, reporter ? &*reporter : nullptr, sinks, o);
  res.interrupted = o.interrupted;
  takeresult(res, o);
  for (const Macrostate* m : s.eqranked) res.equilibrium.push_back(eqstate(s, *m));
  if (recorder) res.trajectories = recorder->take();
  res.status = done.status;
  res.error = done.error;
  res.exitcode = exitcodeof(done);
  res.message = std::move(done.message);
  return res;
}

}  // namespace tolvane
