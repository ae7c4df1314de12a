// A leader's model built once and run one run at a time, each run from a
// seed of its own and at a concentration of its own:
//
//   ModelRuns m(p, seq);                 // p: the model options (-Z, -SV, -C unused)
//   if (!m.built().ok()) ... m.built().message ("No helices found", ...)
//   SimResult r = m.run(seed, 0.5);      // r.Y, r.runs[0].structure ...
//
// run(seed, conc) gives exactly what `tolvane -Z1 -SV<seed> -C<conc>` with
// the same options gives (its counts, its run record), writing nothing. The
// helix model, the table of roots and the resolutions met in earlier runs
// are kept from run to run (none of them depends on the seed or the
// concentration), so a run costs what the run itself costs.
//
// One ModelRuns belongs to one thread at a time; many may run side by side.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "common/params.h"
#include "common/sequence.h"
#include "common/status.h"
#include "driver/simulation.h"

namespace tolvane {

struct Sim;

class ModelRuns {
 public:
  // Builds the helix model of seq under p (kinetic mode; p.eqstates,
  // p.sort and the HTML bits are not looked at).
  ModelRuns(const Params& p, const Sequence& seq, const EngineLimits& limits = {});
  ~ModelRuns();
  ModelRuns(const ModelRuns&) = delete;
  ModelRuns& operator=(const ModelRuns&) = delete;

  // ok, or why the model cannot be built (tolvane's console line).
  const Outcome& built() const { return built_; }
  // One run. status nomemory or internal (with tolvane's console line and
  // exit status) when the run fails; the model stays usable after a failed
  // run. keeprecord: r.runs holds the run's record.
  [[nodiscard]] SimResult run(int32_t seed, double conc, bool keeprecord = true);
  // The same with each amino-acid slot's own concentration (as
  // Params::aaconc, -1 where it follows conc): tolvane's -D<name>:<conc>.
  [[nodiscard]] SimResult run(int32_t seed, double conc, const std::array<double, 3>& own,
                              bool keeprecord = true);

 private:
  struct Tables;
  std::unique_ptr<Sim> s_;
  std::unique_ptr<Tables> base_;  // the tables as built, when excluded segments may rebuild them
  Outcome built_;
};

}  // namespace tolvane
