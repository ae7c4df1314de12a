// The record of a finished run and the dot-bracket text of its structure.
#include "kinetics/runrecord.h"

#include <vector>

#include "kinetics/runloop.h"
#include "kinetics/sim.h"
#include "helix/knot.h"

namespace tolvane {

// Scans for the heaviest microstate and leaves the drawing to the three-argument overload; the
// strict comparison keeps the earlier of two equal weights.
std::string dotbracket(const Sim& s, const Macrostate& m) {
  const Microstate* best = nullptr;
  for (const Microstate& q : m.microstates)
    if (best == nullptr || q.weight > best->weight) best = &q;
  // With no microstate to draw, the text is all dots; a negative N counts as 0, since the cast
  // would turn it into a huge length.
  if (best == nullptr) return std::string(static_cast<size_t>(s.seq.N > 0 ? s.seq.N : 0), '.');
  return dotbracket(s, m, *best);
}

std::string dotbracket(const Sim& s, const Macrostate& m, const Microstate& q) {
  const int n = s.seq.N;
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '.');

  // In each crossing the knot detection removes (-p -q +p +q), the stem
  // that opens second is written with square brackets.
  KnotMarks marks{};
  std::vector<int> square;
  // The entries of crossing c carry the mark -c. For brackets -3 -7 +3 +7 all marked -1, the
  // second one seen is -7, so helix 7 goes into square.
  if (knotcount(s.p.knot, m.brackets, &marks) > 0) {
    const int used = m.nbrackets < kMaxBrackets ? m.nbrackets : kMaxBrackets;
    for (int c = 1; c <= kMaxBrackets; ++c) {
      int seen = 0;
      for (int e = 0; e < used; ++e) {
        if (marks[static_cast<size_t>(e)] != -c) continue;
        if (++seen == 2) square.push_back(-m.brackets[static_cast<size_t>(e)]);
      }
      // The search ends at the first crossing number that no entry carries.
      if (seen == 0) break;
    }
  }

  for (const Hypohelix& y : q.hypos) {
    if (y.helix < 1 || y.helix > s.helices.count()) continue;
    const Helix& h = s.helices[y.helix];
    bool knotted = false;
    for (int v : square) knotted = knotted || v == y.helix;
    const char open = knotted ? '[' : '(', close = knotted ? ']' : ')';
    for (int k = 0; k < y.len; ++k) {
      // Paired positions add up to b + c: with b + c = 30, start 5 and len 3 the pairs are 5-25,
      // 6-24 and 7-23.
      const int i = y.start + k, j = h.b + h.c - y.start - k;
      // Keeps both 1-based positions inside the text and the opening base before its partner.
      if (i < 1 || j > n || i >= j) continue;
      text[static_cast<size_t>(i - 1)] = open;
      text[static_cast<size_t>(j - 1)] = close;
    }
  }
  return text;
}

EqState eqstate(const Sim& s, const Macrostate& m) {
  EqState e;
  for (int k = 0; k < m.nbrackets && k < kMaxBrackets; ++k)
    e.helices.push_back(m.brackets[static_cast<size_t>(k)]);
  e.G = m.G * s.p.RT;
  e.visits = m.visits;
  e.eqvisits = m.eqvisits;
  // The cast avoids integer division: 30 visits over a window of 200 give 0.15, not 0.
  e.p = m.visits / static_cast<double>(eqwindow(s.p));
  e.pseudoknots = m.pseudoknots;
  e.structure = dotbracket(s, m);
  for (const Microstate& q : m.microstates)
    e.microstates.push_back({q.g * s.p.RT, q.weight, dotbracket(s, m, q)});
  return e;
}

// Reads the live run state and window, so it has to be called before runstart resets them for the
// next run.
RunRecord runrecord(const Sim& s, bool terminated) {
  RunRecord r;
  r.terminated = terminated;
  r.mark = s.run.mark;
  r.xwin = s.win.xwin;
  r.ywin = s.win.ywin;
  // A terminated run shows one iteration more than its events: 41 events give 42.
  r.iterations = s.run.events + (terminated ? 1 : 0);
  r.overruns = s.run.overruns;
  r.knots = s.run.knots;
  r.simtime = s.run.simtime;
  if (s.run.current != nullptr)
    r.structure = dotbracket(s, *s.run.current);
  else
    r.structure.assign(static_cast<size_t>(s.seq.N > 0 ? s.seq.N : 0), '.');
  return r;
}

}  // namespace tolvane
