// A leader's model built once, run after run from seeds of their own.
#include "driver/modelruns.h"

#include <new>

#include "common/format.h"
#include "common/guard.h"
#include "driver/options.h"
#include "driver/pipeline.h"
#include "kinetics/rng.h"
#include "kinetics/runloop.h"
#include "kinetics/sim.h"

namespace tolvane {

// Copies of the three tables, taken from the Sim after the build and copied back into it before
// each run.
struct ModelRuns::Tables {
  HelixTable helices;
  RelationMatrix rel;
  InvolvementIndex inv;
};

ModelRuns::ModelRuns(const Params& p, const Sequence& seq, const EngineLimits& limits) {
  Params kinetic = p;
  // These fields play no part in a single kinetic run, so they get values that pass; otherwise a
  // sort of 9, outside 0..7, would make checkparams refuse the model.
  kinetic.eqstates = 0;
  kinetic.sort = 0;
  kinetic.runs = 1;
  kinetic.html = 0;
  kinetic.seed = 1;  // every run sets its own
  if (const std::vector<ParamProblem> why = checkparams(kinetic); !why.empty()) {
    // Only the first problem is reported. s_ stays null on this path, which the short run overload
    // has to test.
    built_ = failure(Status::badargs, why.front().message);
    return;
  }
  try {
    s_ = std::make_unique<Sim>();
    setup(*s_, kinetic, seq, Sinks{});
    s_->macro.maxplus = limits.maxplus;
    built_ = buildmodel(*s_);
    // Excluded segments rebuild the helix table during a run: each run
    // starts again from the table as built.
    if (built_.ok() && kinetic.nex > 0)
      base_ = std::make_unique<Tables>(Tables{s_->helices, s_->rel, s_->inv});
  } catch (const NoMemory& e) {
    built_ = failure(Status::nomemory, strf("***** No memory at the point %s *****", e.label));
  } catch (const std::bad_alloc&) {
    built_ = failure(Status::nomemory, "***** No memory at the point MODEL #1 *****");
  }
}

ModelRuns::~ModelRuns() = default;

SimResult ModelRuns::run(int32_t seed, double conc, bool keeprecord) {
  // Without a Sim there are no slot concentrations to read; the -1s are placeholders, as the other
  // overload returns the build failure before it looks at them.
  if (!s_) return run(seed, conc, {-1, -1, -1}, keeprecord);
  return run(seed, conc, {s_->params.aaconc[0], s_->params.aaconc[1], s_->params.aaconc[2]},
             keeprecord);
}

SimResult ModelRuns::run(int32_t seed, double conc, const std::array<double, 3>& own,
                         bool keeprecord) {
  SimResult res;
  res.seed = seed;
  if (!built_.ok()) {
    res.status = built_.status;
    res.message = built_.message;
    res.exitcode = exitcodeof(built_);
    return res;
  }
  Sim& s = *s_;
  // The run's values are tried on a copy, so a refused one, such as a conc of -0.5, leaves the Sim
  // as the last run left it.
  Params withrun = s.p;
  withrun.seed = seed;
  withrun.conc = conc;
  for (size_t k = 0; k < own.size(); ++k) withrun.aaconc[k] = own[k];
  if (const std::vector<ParamProblem> why = checkparams(withrun); !why.empty()) {
    res.status = Status::badargs;
    res.message = why.front().message;
    res.exitcode = exitcodeof(failure(Status::badargs, res.message));
    return res;
  }
  s.params.seed = seed;
  s.params.conc = conc;
  for (size_t k = 0; k < own.size(); ++k) s.params.aaconc[k] = own[k];
  // Starting from a fresh state keeps draws of the previous run out of this one, so the result
  // depends on the seed and not on the order of runs.
  s.rng = RngState{};
  seedstreams(s.rng, seed);
  RunOutcome o;
  o.keepruns = keeprecord;
  try {
    // The cache goes together with the restored tables, since its entries may stem from the tables
    // the last run rebuilt. Without excluded segments it is kept.
    if (base_) {
      s.helices = base_->helices;
      s.rel = base_->rel;
      s.inv = base_->inv;
      s.cache.clear();
    }
    Outcome ran = simulate(s, &o);
    if (!ran.ok()) {
      res.status = ran.status;
      res.error = ran.error;
      res.exitcode = exitcodeof(ran);
      res.message = std::move(ran.message);
      s.cache.clear();  // what a broken run left there is not trusted
      return res;
    }
  } catch (const NoMemory& e) {
    s.cache.clear();
    res.status = Status::nomemory;
    res.message = strf("***** No memory at the point %s *****", e.label);
    res.exitcode = 1;
    return res;
  } catch (const std::bad_alloc&) {
    s.cache.clear();
    res.status = Status::nomemory;
    res.message = "***** No memory at the point RUN #1 *****";
    res.exitcode = 1;
    return res;
  }
  // Reached only when simulate succeeded; the failure paths return res without taking anything
  // from o.
  takeresult(res, o);
  return res;
}

}  // namespace tolvane
