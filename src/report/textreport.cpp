// The text report: the parameter header (and its HTML form), the helix
// list with the inverted index and the relations, the window statistics
// line and the window helix list.
//
// Sections: small helpers; the header; the helix section; the window
// lines; writereport.
#include "report/textreport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "common/format.h"
#include "common/outputbits.h"
#include "kinetics/runloop.h"
#include "kinetics/sim.h"
#include "report/reporter.h"
#include "macro/store.h"
#include "report/html.h"
#include "report/policy.h"

namespace tolvane {
namespace {

// The three-letter name of amino acid k (offset 4k of the name list).
const char* aaname(int k) {
  // Numbers outside 0..19 have no entry in the list. For the others the pointer runs on into the
  // following names, so callers must cut it with "%.3s"; k=2 starts at offset 8.
  if (k < 0 || k > 19) return "???";
  return kAminoAcids + 4 * k;
}

bool isurun(const Sim& s, int p) {
  // urun may be shorter than the sequence; positions beyond its end count as having no U-run.
  return p >= 0 && p < static_cast<int>(s.urun.size()) && s.urun[static_cast<size_t>(p)] != 0;
}

// One character per position 1..N: "U" on a terminating U-run, "." elsewhere.
std::string urunline(const Sim& s) {
  std::string line;
  // Positions start at 1 but the string at 0, so position p is character p - 1 of the result.
  for (int p = 1; p <= s.seq.N; ++p) line += isurun(s, p) ? 'U' : '.';
  return line;
}

// ---------------------------------------------------------------------------
// The header: four lines of parameters, the first after the input `name`
// (escaped for the HTML form). `nl` ends each line ("\n" in the
// report, "<br>\n" in the HTML file); `last` ends the fourth.

std::string headerlines(const Sim& s, const std::string& name, const char* nl, const char* last) {
  const Params& p = s.p;
  std::string t;
  t += strf("%s%s", nl, name.c_str());
  t += strf("  c=%g  c0=%g", p.conc, p.conc0);
  // The three amino acids are tested independently. A negative number means not set: the first
  // then reads "none", the others are left out. A concentration is added after a colon only if its
  // amino acid is set and the value is not negative, so 0 is still printed.
  t += p.aacid < 0 ? std::string("  aacid=none") : strf("  aacid=%.3s", aaname(p.aacid));
  if (p.aacid >= 0 && p.aaconc[0] >= 0) t += strf(":%g", p.aaconc[0]);
  if (p.aacid2 >= 0) t += strf(",%.3s", aaname(p.aacid2));
  if (p.aacid2 >= 0 && p.aaconc[1] >= 0) t += strf(":%g", p.aaconc[1]);
  if (p.aacid3 >= 0) t += strf(",%.3s", aaname(p.aacid3));
  if (p.aacid3 >= 0 && p.aaconc[2] >= 0) t += strf(":%g", p.aaconc[2]);
  t += strf("  F={ L1=%.2f p0=%6.4f r0=%5.3f delta=%4.2f beta=%g %.3s %s}", p.L1, p.p0, p.r0,
            p.delta, p.beta, p.fmode != 0 ? "SUM" : "MAX", p.fsimple != 0 ? "FA " : " ");
  t += nl;

  t += strf("alpha=%g", p.alpha);
  t += strf(" Gloop={ Bl=%.2f Bp=%.2f Bi=%.2f C=%.2f }", p.loopb, p.bulgeb, p.internalb, p.loopc);
  t += strf("  H=%d", p.minhelix);
  t += strf("  HH=%d", p.minhypo);
  t += strf("  K=%.2e", p.slowclosure);
  t += "  ex={ ";
  // Stops at kMaxExcluded even if nex is larger, to stay within the two arrays.
  for (int k = 0; k < p.nex && k < kMaxExcluded; ++k) t += strf("%d-%d ", p.exstart[k], p.exend[k]);
  t += "}";
  if (p.eqmode()) t += strf(" EQ-mode: j=%d", p.eqstates);
  if (p.manhelix != 0) t += strf("  man={%d %.1f %d}", p.manhelix, p.manenergy, p.manhh);
  t += nl;

  t += strf("minloop=%d  maxloop=%d", p.minloop, p.maxloop);
  t += strf("  ribolen=%d  polylen=%d", p.ribolen, p.polylen);
  // ufrac selects between two U-run criteria: up to 1 it is a threshold shown with uralen, as
  // "f>0.800"; above 1, such as 2.5, it is shown as "U-run=2.5" with ugap.
  if (p.ufrac <= 1)
    t += strf("  uralen=%d(f>%.3f,#%d)", p.uralen, p.ufrac, p.maxurun);
  else
    t += strf("  U-run=%g(g=%d,#%d)", p.ufrac, p.ugap, p.maxurun);
  t += strf("  T=%g", p.kelvin);
  t += strf("  ef=%d", p.rateformula);
  t += strf("  knot=%g", p.knot);
  t += strf("  v.%s%s", kVersion, nl);

  t += strf("lambda={ rib=%.1f pol=%.1f ur=%.1f }", p.lari, p.lapo, p.laur);
  t += strf("  maxbulge=(%d,%d)", p.maxbulge, p.maxinternal);
  // The ribosome's start is shown as its front, the x of the window lines, and not as the stored
  // ribstart: ribstart 1 with ribolen 15 reads 16.
  t += strf("  start=(%d,%d)", p.ribstart + p.ribolen, p.polstart);
  t += strf(" z=%d", runsof(p));
  // "%u" needs an unsigned argument, hence the cast; a seed of -1 would show as 4294967295 where
  // unsigned has 32 bits.
  t += strf(" [%u]", static_cast<unsigned>(p.seed));
  t += strf(" maxiter=%d", p.maxiter);
  // Bit 2 of the formula number decides whether qf is shown: formulas 2 and 3 print it, 1 and 4 do
  // not.
  if (p.rateformula & 2) t += strf(" qf=%.1f", p.qf);
  t += last;
  return t;
}

void header(Reporter& w) {
  const Sim& s = w.s;
  outf(w.report, "%s", headerlines(s, s.p.infile, "\n", "\n\n").c_str());
  // Column titles for the lines windowstats() writes at each window; the two must be changed
  // together.
  if (s.p.out & outbit::digest)
    outf(w.report, "  X    Y   L Tlst Macro Micro Diag Knot  Iter  Peak   Time      Tmod\n");
  if (w.report) std::fflush(w.report);
  if (htmlbits(s.p) == 0) return;
  // The file name may hold characters that mean markup in HTML, so the HTML form uses the escaped
  // copy while the report above keeps the plain one.
  const std::string name = htmlescape(s.p.infile);
  outf(w.html, "<span class=A>%s", name.c_str());
  outf(w.html, "%s", headerlines(s, name, "<br>\n", "<br>\n").c_str());
  outf(w.html, "%s<br></span>\n", urunline(s).c_str());
}

// ---------------------------------------------------------------------------
// The helix section.

void helixlist(Reporter& w) {
  const Sim& s = w.s;
  const int n = s.seq.N;
  outf(w.report, "HELICES%58s%s\n", "", urunline(s).c_str());
  for (int k = 1; k <= s.helices.count(); ++k) {
    const Helix& h = s.helices[k];
    const double rt = s.p.RT;
    // The energies are multiplied by RT for printing, as tracestep() does. The last number is the
    // length of one strand with both ends counted: a=5 and b=9 give 5.
    std::string line = strf("%3d) %4d %4d %4d %4d %+7.3e %+7.3e %+7.3e %3d ", k, h.a, h.b, h.c, h.d,
                            h.gstack * rt, h.gloop * rt, h.g * rt, h.b - h.a + 1);
    for (int q = 1; q <= n; ++q) {
      char ch = s.seq.text[q];
      // Both strands, a..b and c..d with their ends included, are put in capitals within the full
      // sequence. The cast to unsigned char is needed because toupper() is undefined for negative
      // char values.
      if ((q >= h.a && q <= h.b) || (q >= h.c && q <= h.d))
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      line += ch;
    }
    outf(w.report, "%s\n", line.c_str());
  }
  outf(w.report, "\n");
}

void invertedindex(Reporter& w) {
  const Sim& s = w.s;
  outf(w.report, "INVERTED INDEX\n");
  const int n = s.seq.N;
  for (int q = 1; q <= n; ++q) {
    std::string line = strf("%c%4d) ", s.seq.text[q], q);
    // The index may cover fewer positions than the sequence has; the rest still get a line, with
    // nothing on either side of the dashes.
    const bool have = q < static_cast<int>(s.inv.pos.size());
    if (have)
      for (int h : s.inv.pos[static_cast<size_t>(q)].list5) line += strf(" %d", h);
    // The dashes separate the two lists: helices from list5 stand before them, those from list3
    // after.
    line += " ---";
    if (have)
      for (int h : s.inv.pos[static_cast<size_t>(q)].list3) line += strf(" %d", h);
    outf(w.report, "%s\n", line.c_str());
  }
  outf(w.report, "\n");
}

// The number of quadruples present in the cell: one with L and X gives 2, and 0 means that the
// pair has no relation. sparserelations() relies on both readings.
int present(const RelationCell& c) {
  return c.L.present() + c.R.present() + c.X.present() + c.Y.present();
}

// The present quadruples of a cell, each as ":L%d-%d,%d-%d" and so on.
std::string quads(const RelationCell& c) {
  std::string t;
  const Quad* q[4] = {&c.L, &c.R, &c.X, &c.Y};
  // The letters must stay in the order of the pointers above, since one index picks both.
  const char name[4] = {'L', 'R', 'X', 'Y'};
  for (int i = 0; i < 4; ++i)
    if (q[i]->present())
      t += strf(":%c%d-%d,%d-%d", name[i], q[i]->e1, q[i]->e2, q[i]->s1, q[i]->s2);
  return t;
}

void sparserelations(Reporter& w) {
  const Sim& s = w.s;
  outf(w.report, "RELATIONS\n");
  const int n = s.rel.n;
  int best = 0, bestk = 0, bestl = 0;
  for (int k = 1; k <= n; ++k) {
    std::string line = strf("%3d)", k);
    for (int l = 1; l <= n; ++l) {
      const RelationCell& c = s.rel.at(k, l);
      const int np = present(c);
      // The diagonal is written even when empty, as " []", and leaves the loop here, so a helix's
      // relation to itself never counts towards the maximum.
      if (l == k) {
        line += np == 0 ? std::string(" []") : strf(" [%d", k) + quads(c) + "]";
        continue;
      }
      // Pairs without a relation are left out, which keeps the rows short; fullrelations() prints
      // every cell.
      if (np == 0) continue;
      line += strf(" %d", l) + quads(c);
      // Strictly greater, so among equal counts the first pair in row order is kept. If no two
      // helices are related the last line reads 0 (0,0).
      if (np > best) {
        best = np;
        bestk = k;
        bestl = l;
      }
    }
    outf(w.report, "%s\n", line.c_str());
  }
  outf(w.report, "Maximum co-relations %d (%d,%d)\n", best, bestk, bestl);
}

void fullrelations(Reporter& w) {
  const Sim& s = w.s;
  outf(w.report, "RELATIONS\n");
  const int n = s.rel.n;
  for (int k = 1; k <= n; ++k) {
    std::string line;
    // The column heading is repeated every 20 rows, at k=1, 21, 41 and so on. It ends in its own
    // newline and shares the string with the row that follows.
    if (k % 20 == 1) {
      line = "    ";
      for (int l = 1; l <= n; ++l) {
        if (l % 5 == 0) line += "     ";
        line += strf(" %4d%34s", l, "");
      }
      line += "\n";
    }
    line += strf("%3d)", k);
    for (int l = 1; l <= n; ++l) {
      // The row number is repeated before every fifth column so that long rows stay readable.
      if (l % 5 == 0) line += strf("%3d)", k);
      const RelationCell& c = s.rel.at(k, l);
      // The four quadruples in the order L, R, X, Y, in hexadecimal: ends 10 and 18 read 0A12.
      // Absent ones are printed with whatever values they hold. Two digits are a minimum: a value
      // above 255 would widen its cell.
      line += strf(" %02X%02X-%02X%02X.%02X%02X-%02X%02X.%02X%02X-%02X%02X.%02X%02X-%02X%02X",
                   c.L.e1, c.L.e2, c.L.s1, c.L.s2, c.R.e1, c.R.e2, c.R.s1, c.R.s2, c.X.e1, c.X.e2,
                   c.X.s1, c.X.s2, c.Y.e1, c.Y.e2, c.Y.s1, c.Y.s2);
    }
    outf(w.report, "%s\n", line.c_str());
  }
  outf(w.report, "\n");
}

void helixsection(Reporter& w) {
  const Sim& s = w.s;
  helixlist(w);
  if (s.p.outindex == 1) invertedindex(w);
  // outrel picks one of two forms, 1 for the sparse and 2 for the full table; with other values
  // there is none.
  if (s.p.outrel == 1) sparserelations(w);
  if (s.p.outrel == 2) fullrelations(w);
}

// ---------------------------------------------------------------------------
// The window lines.

void windowstats(Reporter& w) {
  const Sim& s = w.s;
  int peak = 0, knots = 0;
  int eqcount = 0, eqmicro = 0, eqdiag = 0, eqpeak = 0;
  knots = storeknots(s.store);
  // One walk over the whole store collects both sets of figures. The eq ones take in only
  // macrostates with a nonzero eqvisits and stay 0 outside EQ mode; eqmicro is a sum, while eqdiag
  // and eqpeak are maxima.
  for (const Macrostate* m = s.store.head; m; m = m->next) {
    peak = std::max(peak, static_cast<int>(m->visits));
    if (s.p.eqmode() && m->eqvisits != 0) {
      ++eqcount;
      eqmicro += m->nmicro;
      eqdiag = std::max(eqdiag, static_cast<int>(m->hypohelices));
      eqpeak = std::max(eqpeak, static_cast<int>(m->eqvisits));
    }
  }
  const Window& win = s.win;
  const RunState& r = s.run;
  if (w.report) {
    // "%3d %4d%4d %4d%6d%6d %4d %4d%6d%6d%9.1f%10.3f\n" without a format
    // string to read: this line is written at every window.
    char line[512];  // ten integers of at most 20 characters and two numbers, with their room
    // Each call returns the place behind what it wrote, so the order of the calls is the order of
    // the columns, and the single spaces stand for those in the format above.
    char* at = line;
    at = putcount(at, win.xwin, 3);
    *at++ = ' ';
    at = putcount(at, win.ywin, 4);
    at = putcount(at, win.wlen, 4);
    *at++ = ' ';
    at = putcount(at, win.count(), 4);
    at = putcount(at, s.store.macrocount, 6);
    at = putcount(at, s.store.microcount, 6);
    *at++ = ' ';
    at = putcount(at, r.diag, 4);
    *at++ = ' ';
    at = putcount(at, knots, 4);
    at = putcount(at, r.changes, 6);
    at = putcount(at, peak, 6);
    // Marks the end of the integers. putfixed() can return null; the line is then cut back to this
    // point and the two numbers are written through outf() instead, so that nothing appears twice.
    char* const numbers = at;
    at = putfixed(at, w.walltime, 9, 1);
    if (at) at = putfixed(at, r.simtime, 10, 3);
    if (at) {
      *at++ = '\n';
      // Written by length, because the buffer is never given a terminating zero.
      std::fwrite(line, 1, static_cast<size_t>(at - line), w.report);
    } else {
      std::fwrite(line, 1, static_cast<size_t>(numbers - line), w.report);
      outf(w.report, "%9.1f%10.3f\n", w.walltime, r.simtime);
    }
  }
  // With several runs the console gets no window lines.
  if (runsof(s.p) <= 1)
    outf(w.console, "x=%3d y=%4d l=%4d #h=%3d M=%5d m=%5d d=%2d kn=%2d #i=%5d q=%5d t=%.0f/%.1f\n",
         win.xwin, win.ywin, win.wlen, win.count(), s.store.macrocount, s.store.microcount, r.diag, knots,
         r.changes, peak, w.walltime, r.simtime);
  // The second half of the line takes the eq figures gathered in the walk above, so it has a
  // meaning in EQ mode only.
  if (s.p.eqmode())
    outf(w.html,
         "<span class=A>x=%d y=%d l=%d #h=%d M=%d m=%d d=%d i=%d peak=%d t=%.1f    "
         "Last %d transitions: M=%d m=%d d=%d peak=%d</span><br><br>\n",
         win.xwin, win.ywin, win.wlen, win.count(), s.store.macrocount, s.store.microcount, r.diag,
         r.changes, peak, w.walltime, eqwindow(s.p), eqcount, eqmicro, eqdiag, eqpeak);
}

void windowhelices(Reporter& w) {
  const Sim& s = w.s;
  const Window& win = s.win;
  std::string line = strf("%4d %4d (%3d) %4d: ", win.xwin, win.ywin, win.wlen, win.count());
  for (int h : win.tlist) line += strf("%d ", h);
  outf(w.report, "%s\n", line.c_str());
}

}  // namespace

void writereport(Reporter& w, int mode) {
  // The header mode is compared as a whole value before any bit is tested. Digest then wins over
  // the other bits, while the helix section and the window list can come from one call. A mode of
  // 0, as Reporter::header() may pass, writes nothing unless it is the header value.
  if (mode == kReportHeader) {
    header(w);
  } else if (mode & outbit::digest) {
    windowstats(w);
  } else {
    if (mode & outbit::helices) helixsection(w);
    if (mode & outbit::windowlist) windowhelices(w);
  }
  // Buffered: the report is flushed at the header, at the end of each run
  // and at the end (results.cpp), not at every window.
}

}  // namespace tolvane
