// The HTML trajectory: the document head, the macrostate line with its
// coloured helix numbers, and the diagram of each microstate.
//
// Colours: slot k (1..15) is drawn with class letter 'A' + k; a helix keeps
// its slot until the slots run out, when the helix drawn longest ago (the
// smallest `shown`) gives its slot up.
//
// Sections: helpers; htmlhead; htmlmacro; htmldiagram.
#include "report/html.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/outputbits.h"
#include "kinetics/runloop.h"
#include "kinetics/sim.h"
#include "report/policy.h"
#include "report/reporter.h"

namespace tolvane {
namespace {

constexpr int kSlots = 15;

// The helix number of bracket entry e, or 0 when the table has no such helix.
int helixof(const Reporter& w, int e) {
  const int h = std::abs(e);
  return h >= 1 && h <= w.s.helices.count() ? h : 0;
}

char classletter(Reporter& w, int h) {
  const int c = h != 0 ? w.colourof(h) : 0;
  return static_cast<char>('A' + ((c >= 1 && c <= kSlots) ? c : 0));
}

bool isurun(const Sim& s, int p) {
  return p >= 0 && p < static_cast<int>(s.urun.size()) && s.urun[static_cast<size_t>(p)] != 0;
}

// Gives helix number h a colour slot: the lowest free one, or else the one
// whose owner was drawn longest ago (lowest slot on a tie).
void takeslot(Reporter& w, int h) {
  int slot = 0;
  for (int k = 1; k <= kSlots && slot == 0; ++k)
    if (w.colourslots[static_cast<size_t>(k)] == 0) slot = k;
  if (slot == 0) {
    int oldest = 0;
    for (int k = 1; k <= kSlots; ++k) {
      const int owner = helixof(w, w.colourslots[static_cast<size_t>(k)]);
      const int shown = owner != 0 ? w.shownof(owner) : 0;
      if (slot == 0 || shown < oldest) {
        slot = k;
        oldest = shown;
      }
    }
    if (const int owner = helixof(w, w.colourslots[static_cast<size_t>(slot)]); owner != 0)
      w.colourof(owner) = 0;
  }
  w.colourslots[static_cast<size_t>(slot)] = h;
  w.colourof(h) = slot;
}

}  // namespace

std::string htmlescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

void htmlhead(Reporter& w) {
  outf(w.html,
       "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
       "<html>\n"
       "<head>\n"
       "   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
       "   <link rel=stylesheet type=\"text/css\" href=\"traject.css\">\n"
       "   <title>Tolvane Results - Trajectory</title>\n"
       "</head>\n"
       "<body>\n"
       "<a name=\"0\"></a>\n");
}

void htmlmacro(Reporter& w, int a, const Macrostate& m, int ywin) {
  const Sim& s = w.s;
  const Params& p = s.p;
  const int html = htmlbits(p);
  const int nb = std::clamp(static_cast<int>(m.nbrackets), 0, kMaxBrackets);
  if (a != 0 && (html & htmlbit::fresh)) {
    bool fresh = false;
    for (int i = 0; i < nb && !fresh; ++i) {
      const int h = helixof(w, m.brackets[static_cast<size_t>(i)]);
      fresh = h != 0 && w.shownof(h) == 0;
    }
    if (!fresh) return;
  }
  const bool labelled = p.eqmode() || (html & htmlbit::labels);
  std::string line;
  if (labelled)
    line += a != 0 ? strf("<span class=A>  %d:", a) : std::string("<span class=A> Fin:");
  if (p.eqmode()) line += strf(" p=%5.3f", m.visits / static_cast<double>(eqwindow(p)));
  if (labelled) line += strf(" G=%.3f", m.G * p.RT);
  if ((html & htmlbit::labels) && isurun(s, ywin + p.polylen)) line += strf(" F=%.3f", m.F);
  for (int i = 0; i < nb; ++i) {
    const int e = m.brackets[static_cast<size_t>(i)];
    const int h = helixof(w, e);
    if (h == 0) continue;
    if (w.colourof(h) == 0) takeslot(w, h);
    w.shownof(h) = a;
    if (html & htmlbit::labels) {
      if (p.eqmode())
        line += strf(" %d", e);
      else
        line += strf("</span> <span class=%c>%d", classletter(w, h), e);
    }
  }
  if (!labelled) return;
  line += "</span>";
  if (m.pseudoknots != 0) line += "<span class=A> <b>Pseudoknot</b></span>";
  line += "<br>\n";
  outf(w.html, "%s", line.c_str());
}

void htmldiagram(Reporter& w, const Macrostate& m, int a, RunEnd outcome, int ywin) {
  const Sim& s = w.s;
  const Params& p = s.p;
  const int html = htmlbits(p);
  if (a != 0 && (html & htmlbit::fresh)) {
    const int nb = std::clamp(static_cast<int>(m.nbrackets), 0, kMaxBrackets);
    bool fresh = false;
    for (int i = 0; i < nb && !fresh; ++i) {
      const int h = helixof(w, m.brackets[static_cast<size_t>(i)]);
      fresh = h != 0 && (w.shownof(h) == 0 || w.shownof(h) == a);
    }
    if (!fresh) return;
  }
  const int n = s.seq.N;
  // The three parts are written as the window stands: with the ribosome's
  // edge beyond the polymerase (xwin > ywin + 1) the two outside spans
  // overlap, and positions between them are written twice.
  const int x = std::clamp(s.win.xwin, 1, n + 1);  // first window position
  const int y = std::min(ywin, n);                 // last window position
  const bool terminated =
      outcome == RunEnd::open ? ywin + p.polylen <= n : outcome == RunEnd::terminated;
  bool first = true;
  for (const Microstate& q : m.microstates) {
    std::string text(s.seq.text + 1, s.seq.text + 1 + n);
    std::vector<int> owner(static_cast<size_t>(n) + 2, 0);  // helix number per position
    for (const Hypohelix& hy : q.hypos) {
      const int h = helixof(w, hy.helix);
      if (h == 0) continue;
      w.shownof(h) = a;
      const int partner = s.helices[h].b + s.helices[h].c - hy.start;
      for (int k = 0; k < hy.len; ++k) {
        for (int pos : {hy.start + k, partner - k}) {
          if (pos < 1 || pos > n) continue;
          owner[static_cast<size_t>(pos)] = hy.helix;
          char& ch = text[static_cast<size_t>(pos - 1)];
          ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
      }
    }
    std::string line;
    if (s.win.xwin != 1 && x > 1) line += strf("<span class=x>%.*s</span>", x - 1, text.c_str());
    for (int pos = x; pos <= y;) {
      const int who = owner[static_cast<size_t>(pos)];
      int end = pos;
      while (end + 1 <= y && owner[static_cast<size_t>(end + 1)] == who) ++end;
      const char cls = who != 0 ? classletter(w, helixof(w, who)) : 'A';
      line += strf("<span class=%c>%.*s</span>", cls, end - pos + 1, text.c_str() + (pos - 1));
      pos = end + 1;
    }
    if (y >= 0 && y < n) line += strf("<span class=x>%s</span>", text.c_str() + y);
    if (html & htmlbit::finals)
      line += strf("&nbsp;<span class=A>%s</span>", terminated ? "T.." : "..A");
    else if (p.eqmode())
      line += strf("&nbsp;<span class=A>%.2f</span>", -(q.g * p.RT));
    else if (first)
      line += strf("&nbsp;<span class=A>%.3f</span>", s.run.simtime);
    line += "<br>\n";
    outf(w.html, "%s", line.c_str());
    first = false;
    if (html & htmlbit::onemicro) break;
  }
}

void htmlmacro(Reporter& w, int a, const Macrostate& m) { htmlmacro(w, a, m, w.s.win.ywin); }

void htmldiagram(Reporter& w, const Macrostate& m, int a, RunEnd outcome) {
  htmldiagram(w, m, a, outcome, w.s.win.ywin);
}

}  // namespace tolvane
