// The calls into the simulator: its library entry point.
#include "sweep/engine.h"

namespace tolvane::sweep {

int parsemodel(Params& p, const std::vector<std::string>& args, FILE* console) {
  return parseoptions(p, args, console);
}

bool encodeleader(std::string_view letters, Sequence& seq, std::string& message) {
  return encodesequence(letters, seq, message);
}

std::string checkmodel(const Params& p, const Sequence& seq) {
  Params listing = p;
  listing.sort = 1;  // -R: the helix model and its listing only, no run
  listing.runs = 0;
  const SimResult r = runsimulation(listing, seq, Sinks{});
  return r.status == Status::ok ? std::string() : r.message;
}

UnitOutcome simulateunit(const Params& p, const Sequence& seq, bool keepruns,
                         const EngineLimits& limits) {
  const SimResult r = runsimulation(p, seq, Sinks{}, limits);
  UnitOutcome u;
  if (r.status != Status::ok) {
    u.ok = false;
    u.message = r.message;
    return u;
  }
  u.Y = r.Y;
  u.N = r.N;
  u.O = r.O;
  u.I = r.I;
  u.R = r.R;
  u.S = r.S;
  u.X = r.X;
  if (keepruns) {
    u.runs.reserve(r.runs.size());
    for (const RunRecord& rr : r.runs)
      u.runs.push_back(RunDetail{rr.terminated, rr.mark, rr.xwin, rr.ywin, rr.iterations,
                                 rr.overruns, rr.knots, rr.simtime, rr.structure});
  }
  return u;
}

}  // namespace tolvane::sweep
