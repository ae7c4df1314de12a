// The macrostate trace in the report: the bracket line with the
// microstates' energies and coordinates, and the sequence diagram of each
// microstate with its line of marks.
//
// Sections: macrotrace; tracediagram.
#include "report/trace.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "common/format.h"
#include "common/outputbits.h"
#include "kinetics/sim.h"
#include "report/reporter.h"

namespace tolvane {
namespace {

// b + c of helix h: a pair (i, j) of the helix has i + j equal to it.
int diagonal(const Sim& s, int h) {
  if (h < 1 || h > s.helices.count()) return 0;
  return s.helices[h].b + s.helices[h].c;
}

}  // namespace

void macrotrace(const Reporter& w, int flags, const Macrostate& m) {
  const Sim& s = w.s;
  if (flags & outbit::macro) {
    const auto count = std::distance(m.microstates.begin(), m.microstates.end());
    std::string line = strf("   Hypohelices: %3d  {", m.hypohelices);
    for (int i = 0; i < m.nbrackets && i < kMaxBrackets; ++i)
      line += strf(" %d", m.brackets[static_cast<size_t>(i)]);
    line += strf(" }  Microstates: %d\n", static_cast<int>(count));
    outf(w.report, "%s", line.c_str());
    if (flags & outbit::micro) {
      const double rt = s.p.RT;
      for (const Microstate& q : m.microstates) {
        line = strf("     %+7.3e %+7.3e %+7.3e ", q.gstack * rt, q.gloop * rt, q.g * rt);
        const size_t n = std::min(q.hypos.size(), static_cast<size_t>(std::max(0, m.hypohelices)));
        for (size_t i = 0; i < n; ++i) {
          const Hypohelix& y = q.hypos[i];
          line += strf("%d(%d,%d; %d,%d) ", y.helix, y.start, y.len,
                       diagonal(s, y.helix) - y.start - y.len + 1, y.len);
        }
        outf(w.report, "%s\n", line.c_str());
      }
    }
  }
}

void tracediagram(const Reporter& w, const Macrostate& m) {
  const Sim& s = w.s;
  const int n = s.seq.N;
  for (const Microstate& q : m.microstates) {
    std::string text(s.seq.text + 1, s.seq.text + 1 + n);
    std::string marks(static_cast<size_t>(n), ' ');
    int i = 0;
    for (const Hypohelix& y : q.hypos) {
      const char mark = static_cast<char>('0' + i);
      ++i;
      const int p = diagonal(s, y.helix) - y.start;
      for (int k = 0; k < y.len; ++k) {
        for (int pos : {y.start + k, p - k}) {
          if (pos < 1 || pos > n) continue;
          char& ch = text[static_cast<size_t>(pos - 1)];
          ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
          marks[static_cast<size_t>(pos - 1)] = mark;
        }
      }
    }
    for (int pos = std::max(1, s.win.xwin); pos <= std::min(n, s.win.ywin); ++pos)
      if (marks[static_cast<size_t>(pos - 1)] == ' ') marks[static_cast<size_t>(pos - 1)] = '.';
    outf(w.report, "%s\n%s\n", text.c_str(), marks.c_str());
  }
}

}  // namespace tolvane
