// The calls into the simulator: its library entry points.
#include "sweep/engine.h"

#include "driver/modelruns.h"

namespace tolvane::sweep {

int parsemodel(Params& p, const std::vector<std::string>& args, FILE* console) {
  return parseoptions(p, args, console);
}

bool encodeleader(std::string_view letters, Sequence& seq, std::string& message) {
  return encodesequence(letters, seq, message);
}

LeaderModel::LeaderModel(const Params& p, const Sequence& seq, const EngineLimits& limits)
    : m_(std::make_unique<ModelRuns>(p, seq, limits)) {}

// Defaulted here and not in the header, where ModelRuns is only declared: unique_ptr needs the
// complete type to delete it.
LeaderModel::~LeaderModel() = default;

std::string LeaderModel::problem() const { return m_->built().ok() ? "" : m_->built().message; }
Status LeaderModel::status() const { return m_->built().status; }

OneRun LeaderModel::run(int32_t seed, double conc, bool keepdetail) {
  return result(m_->run(seed, conc, keepdetail));
}

OneRun LeaderModel::run(int32_t seed, double conc, const std::array<double, 3>& own,
                        bool keepdetail) {
  return result(m_->run(seed, conc, own, keepdetail));
}

// Both run() overloads end here, where the simulator's totals become one run's outcome. The rvalue
// parameter lets the error message be moved out.
OneRun LeaderModel::result(SimResult&& r) {
  OneRun o;
  o.status = r.status;
  if (r.status != Status::ok) {
    // A failed run carries its status and message alone; mark, iterations and detail keep their
    // defaults.
    o.message = std::move(r.message);
    return o;
  }
  o.terminated = r.Y > 0;
  o.iterations = r.I;
  // Without a run record the mark comes from R and S, with R tested first, and d keeps its
  // defaults.
  if (!r.runs.empty()) {
    const RunRecord& rr = r.runs.front();
    o.mark = rr.mark;
    o.d = RunDetail{rr.terminated, rr.mark, rr.xwin, rr.ywin, rr.iterations,
                    rr.overruns, rr.knots, rr.simtime, rr.structure};
  } else {
    o.mark = r.R ? 'r' : r.S ? 's' : 'x';
  }
  return o;
}

}  // namespace tolvane::sweep
