// The trajectory recorder: one row per counted event of a run.
//
// Rows and the run's event counter go together: a macrostate step is a row
// (entered as a window's first step, or by a fold or unfold transition), a
// shift of the polymerase or the ribosome is a row, and so is the
// disengagement; the polymerase's last move off the end of the sequence is
// not counted and has no row. So a run's row count is the iteration count
// of its result line.
#include "kinetics/recorder.h"

#include <algorithm>
#include <utility>

#include "helix/knot.h"
#include "kinetics/ribosome.h"
#include "kinetics/runstep.h"
#include "kinetics/sim.h"

namespace tolvane {

const char* stepkindname(StepKind k) {
  switch (k) {
    case StepKind::window: return "window";
    case StepKind::fold: return "fold";
    case StepKind::unfold: return "unfold";
    case StepKind::polymerase: return "polymerase";
    case StepKind::ribosome: return "ribosome";
    case StepKind::blocked: return "blocked";
    case StepKind::terminate: return "terminate";
  }
  return "?";
}

TrajectoryRecorder::TrajectoryRecorder(Sim& s, RunObserver& next, int keep,
                                       std::function<void(Trajectory&&)> handover)
    : s_(s), next_(next), keep_(keep), handover_(std::move(handover)) {
  s.observe(*this);
}

int TrajectoryRecorder::helixid(int h) {
  const Helix& x = s_.helices[h];
  const std::array<int, 4> key{x.a, x.b, x.c, x.d};
  const auto [at, added] = ids_.try_emplace(key, static_cast<int>(current_.helices.size()));
  if (added) current_.helices.push_back({x.a, x.b, x.c, x.d, x.g * s_.p.RT});
  return at->second;
}

void TrajectoryRecorder::runstarting(int r) {
  next_.runstarting(r);
  recording_ = r < keep_;
  if (!recording()) return;
  current_ = Trajectory{};
  ids_.clear();
  Trajectory& t = current_;
  const Params& p = s_.p;
  const Sequence& seq = s_.seq;
  t.run = r;
  t.sequence.assign(seq.text + 1, static_cast<size_t>(seq.N));
  t.ribolen = p.ribolen;
  t.polylen = p.polylen;
  RunState scratch;
  for (int pos = p.ribstart; pos >= 1 && pos + 2 <= seq.N; pos += 3) {
    const int kind = checkcodon(p, seq, scratch, pos);
    if (kind > 0) t.regulating.push_back(pos);
    if (kind < 0) t.stops.push_back(pos);
  }
  for (int pos = 1; pos <= seq.N; ++pos)
    if (onurun(s_.urun, seq.N, pos)) t.urun.push_back(pos);
  entered_ = StepKind::window;
}

void TrajectoryRecorder::windowstarting() {
  next_.windowstarting();
  entered_ = StepKind::window;
}

void TrajectoryRecorder::stepbegun(const Macrostate& m) {
  next_.stepbegun(m);
  if (!recording()) return;
  TrajectoryEvent e;
  e.number = s_.run.events;
  e.time = s_.run.simtime;
  e.kind = entered_;
  e.ribosome = s_.win.xwin;
  e.polymerase = s_.win.ywin;
  e.length = std::min(s_.win.ywin + s_.p.polylen, s_.seq.N);
  const int used = std::min<int>(m.nbrackets, kMaxBrackets);
  for (int k = 0; k < used; ++k) {
    const int entry = m.brackets[static_cast<size_t>(k)];
    if (entry >= 0 || -entry > s_.helices.count()) continue;
    const int id = helixid(-entry);
    if (std::find(e.helices.begin(), e.helices.end(), id) == e.helices.end())
      e.helices.push_back(id);
  }
  e.structure = dotbracket(s_, m);
  e.G = m.G * s_.p.RT;
  current_.events.push_back(std::move(e));
}

void TrajectoryRecorder::ratesknown(const Macrostate& m, const StepRates& r) {
  next_.ratesknown(m, r);
  rates_ = r;
  if (recording() && !current_.events.empty() && !s_.p.eqmode())
    current_.events.back().F = s_.run.F;
}

void TrajectoryRecorder::drawn(const Macrostate& m, double eta, double xi) {
  next_.drawn(m, eta, xi);
  if (!recording()) return;
  // The same selection the run loop makes next, to tell a fold from an unfold.
  const Event ev = selectevent(s_.run, m, eta * rates_.total, rates_.urun, s_.p.eqmode());
  entered_ = ev.kind == EventKind::plus    ? StepKind::fold
             : ev.kind == EventKind::minus ? StepKind::unfold
                                           : StepKind::window;
}

void TrajectoryRecorder::shift(StepKind kind, int number) {
  if (!recording() || current_.events.empty()) return;
  TrajectoryEvent e = current_.events.back();  // the structure stays as it was
  e.number = number;
  e.time = s_.run.simtime;
  e.kind = kind;
  e.ribosome = s_.win.xwin;
  e.polymerase = s_.win.ywin;
  e.length = std::min(s_.win.ywin + s_.p.polylen, s_.seq.N);
  current_.events.push_back(std::move(e));
}

void TrajectoryRecorder::polymeraseshifted() {
  next_.polymeraseshifted();
  shift(StepKind::polymerase, s_.run.events);
}

void TrajectoryRecorder::disengaging() {
  next_.disengaging();
  shift(StepKind::terminate, s_.run.events + 1);
}

void TrajectoryRecorder::ribosomeshifted() {
  next_.ribosomeshifted();
  shift(StepKind::ribosome, s_.run.events);
}

void TrajectoryRecorder::ribosomeovertakes() {
  next_.ribosomeovertakes();
  if (!recording() || current_.events.empty()) return;
  // The move is undone right after this: the ribosome stays where it was.
  TrajectoryEvent& e = current_.events.back();
  e.kind = StepKind::blocked;
  e.ribosome -= 3;
}

void TrajectoryRecorder::runended(int r, bool terminated, const RunTotals& t) {
  next_.runended(r, terminated, t);
  if (!recording()) return;
  current_.end = runrecord(s_, terminated);
  if (handover_)
    handover_(std::move(current_));
  else
    done_.push_back(std::move(current_));
  current_ = Trajectory{};
  recording_ = false;
}

}  // namespace tolvane
