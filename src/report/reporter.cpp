// Reporter: what each point of the run shows, under the output policy.
#include "report/reporter.h"

#include <cstdio>

#include "common/format.h"
#include "kinetics/sim.h"
#include "report/html.h"
#include "report/results.h"
#include "report/textreport.h"
#include "report/trace.h"

namespace tolvane {

// The F-term writer is handed a Reporter still under construction, which works because its
// constructor only stores the reference. observe() comes last, when every member has its value.
Reporter::Reporter(Sim& sim, const ReportSinks& sinks, Clock clock)
    : s(sim),
      console(sinks.console),
      errout(sinks.errout),
      report(sinks.report),
      html(sinks.html),
      now(clock),
      fterms_(*this) {
  sim.observe(*this);
}

void Reporter::decide() { pol = policyof(s.p); }

void Reporter::header() {
  // Tests s.p and not pol: decide() fills pol at the start of run 0, so the header does not depend
  // on a run having started.
  if (htmlbits(s.p) != 0) htmlhead(*this);
  writereport(*this, kReportHeader);
  writereport(*this, s.p.out & outbit::helices);
}

void Reporter::close() {
  if (htmlbits(s.p) != 0 && html) outf(html, "</body>\n</html>");
}

// h must lie between 0 and s.helices.count(), since the rebuild sizes the tables from that count
// and not from h. A rebuild clears both tables and may move them, so don't keep the returned
// reference across one.
int& Reporter::colourof(int h) {
  if (colour.size() <= static_cast<size_t>(h)) freshhelices();
  return colour[static_cast<size_t>(h)];
}

int& Reporter::shownof(int h) {
  if (shown.size() <= static_cast<size_t>(h)) freshhelices();
  return shown[static_cast<size_t>(h)];
}

void Reporter::freshhelices() {
  // Helix numbers start at 1 and index the tables directly, hence the extra entry: 7 helices give
  // 8.
  const size_t n = static_cast<size_t>(s.helices.count()) + 1;
  colour.assign(n, 0);
  shown.assign(n, 0);
}

Listening Reporter::listening() {
  Listening l;
  l.steps = pol.steps;
  // Rates are also wanted for HTML steps alone, because ratesknown() draws those.
  l.rates = pol.steps || pol.htmlsteps;
  l.trace = pol.steps;
  l.windows = pol.digest || pol.macrostates || pol.resolutiontime;
  return l;
}

void Reporter::consoleline(const std::string& line) { outf(console, "%s", line.c_str()); }

void Reporter::warningline(const std::string& line) {
  outf(report, "%s", line.c_str());
  outf(console, "%s", line.c_str());
}

void Reporter::resolved(const Macrostate& m) {
  if (pol.macrostates) macrotrace(*this, pol.macroflags, m);
}

void Reporter::runstarting(int r) {
  // Run 0 must come first: it sets the policy that the later callbacks test, and the start time
  // from which summary() measures.
  if (r == 0) {
    decide();
    start = now();
  }
  runstart = now();
  // Colours and the last drawing of every helix start afresh with each run.
  freshhelices();
  runheader(*this, r);
}

void Reporter::windowstarting() { windowstart = now(); }

void Reporter::reestablished() {
  // The tables are cleared even when the policy prints nothing, as their entries belong to the old
  // helix numbers.
  freshhelices();
  if (!pol.reestablish) return;
  const Window& win = s.win;
  outf(console, "\nNew helices re-established at xwin=%d, ywin=%d\n", win.xwin, win.ywin);
  outf(report, "\nNew helices re-established at xwin=%d, ywin=%d\n", win.xwin, win.ywin);
  writereport(*this, pol.helixlist);
}

void Reporter::unresolvable() {
  if (pol.unresolvable) outf(console, "Can't resolve a macro - use empty one\n");
}

void Reporter::windowready() {
  if (pol.macrostates) {
    writereport(*this, pol.windowlist);
    macrotrace(*this, pol.macroflags, *s.run.current);
  }
  if (pol.resolutiontime) {
    outf(report, "   Macrostate resolution: %.0f s\n", static_cast<double>(now() - windowstart));
  }
}

void Reporter::stepbegun(const Macrostate& m) {
  if (pol.steps) tracestep(*this, m);
}

FTrace* Reporter::ftrace() { return pol.steps ? &fterms_ : nullptr; }

void Reporter::ratesknown(const Macrostate& m, const StepRates& r) {
  if (pol.htmlsteps) {
    htmlmacro(*this, s.run.events, m);
    if (pol.htmldiagram) htmldiagram(*this, m, s.run.events);
  }
  if (pol.steps) tracerates(*this, m, r);
}

void Reporter::drawn(const Macrostate& m, double eta, double xi) {
  if (pol.steps) tracedraw(*this, m, eta, xi);
}

void Reporter::windowdone() {
  // walltime is refreshed under the digest policy only, and before writereport(), because
  // windowstats() prints it. A run started at 1000 and a clock at 1042 give 42.0.
  if (!pol.digest) return;
  // The window's last step has just been taken.
  walltime = static_cast<double>(now() - runstart);
  writereport(*this, outbit::digest);
}

void Reporter::polymeraseshifted() {
  if (pol.steps) tracepolymerase(*this);
}

void Reporter::disengaging() {
  if (pol.steps) tracedisengage(*this);
}

void Reporter::ribosomeshifted() {
  if (pol.steps) traceribosome(*this);
}

void Reporter::ribosomeovertakes() {
  if (pol.steps) traceovertake(*this);
}

void Reporter::runended(int r, bool terminated, const RunTotals& t) {
  runresult(*this, t, r, terminated);
}

void Reporter::finished(const RunTotals& t) { summary(*this, t); }

bool Reporter::outputfailed() {
  // The stdio error flag stays set once a write has failed, so a late call still sees an early
  // failure. Null streams count as no failure; console and errout are not looked at.
  return (report && std::ferror(report)) || (html && std::ferror(html));
}

}  // namespace tolvane
