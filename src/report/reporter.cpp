// Reporter: what each point of the run shows, under the output policy.
#include "report/reporter.h"

#include <cstdio>

#include "common/format.h"
#include "kinetics/sim.h"
#include "report/html.h"
#include "report/policy.h"
#include "report/results.h"
#include "report/textreport.h"
#include "report/trace.h"

namespace tolvane {

Reporter::Reporter(Sim& s) : s_(s), fterms_(s) { s.observe(*this); }

void Reporter::consoleline(const std::string& line) { outf(s_.console, "%s", line.c_str()); }

void Reporter::warningline(const std::string& line) {
  outf(s_.report, "%s", line.c_str());
  outf(s_.console, "%s", line.c_str());
}

void Reporter::resolved(const Macrostate& m) {
  const Policy pol = policyof(s_.p);
  if (pol.macrostates) macrotrace(s_, pol.macroflags, m);
}

void Reporter::runstarting(int r) {
  // Colours and the last drawing of every helix start afresh with each run.
  for (int k = 1; k <= s_.helices.count(); ++k) {
    s_.helices[k].color = 0;
    s_.helices[k].shown = 0;
  }
  runheader(s_, r);
}

void Reporter::windowstarting() { windowstart_ = s_.now(); }

void Reporter::reestablished() {
  const Policy pol = policyof(s_.p);
  if (!pol.reestablish) return;
  const Window& w = s_.win;
  outf(s_.console, "\nNew helices re-established at xwin=%d, ywin=%d\n", w.xwin, w.ywin);
  outf(s_.report, "\nNew helices re-established at xwin=%d, ywin=%d\n", w.xwin, w.ywin);
  writereport(s_, pol.helixlist);
}

void Reporter::unresolvable() {
  if (policyof(s_.p).unresolvable) outf(s_.console, "Can't resolve a macro - use empty one\n");
}

void Reporter::windowready() {
  const Policy pol = policyof(s_.p);
  if (pol.macrostates) {
    writereport(s_, pol.windowlist);
    macrotrace(s_, pol.macroflags, *s_.run.current);
  }
  if (pol.resolutiontime) {
    outf(s_.report, "   Macrostate resolution: %.0f s\n",
         static_cast<double>(s_.now() - windowstart_));
    if (s_.report) std::fflush(s_.report);
  }
}

void Reporter::stepbegun(const Macrostate& m) {
  const Policy pol = policyof(s_.p);
  if (pol.steps) tracestep(s_, m);
  if (pol.digest) s_.run.walltime = static_cast<double>(s_.now() - s_.run.runstart);
}

FTrace* Reporter::ftrace() { return policyof(s_.p).steps ? &fterms_ : nullptr; }

void Reporter::ratesknown(const Macrostate& m, const StepRates& r) {
  const Policy pol = policyof(s_.p);
  if (pol.htmlsteps) {
    htmlmacro(s_, s_.run.events, m);
    if (pol.htmldiagram) htmldiagram(s_, m, s_.run.events);
  }
  if (pol.steps) tracerates(s_, m, r);
}

void Reporter::drawn(const Macrostate& m, double eta, double xi) {
  if (policyof(s_.p).steps) tracedraw(s_, m, eta, xi);
}

void Reporter::windowdone() {
  if (policyof(s_.p).digest) writereport(s_, outbit::digest);
}

void Reporter::polymeraseshifted() {
  if (policyof(s_.p).steps) tracepolymerase(s_);
}

void Reporter::disengaging() {
  if (policyof(s_.p).steps) tracedisengage(s_);
}

void Reporter::ribosomeshifted() {
  if (policyof(s_.p).steps) traceribosome(s_);
}

void Reporter::ribosomeovertakes() {
  if (policyof(s_.p).steps) traceovertake(s_);
}

void Reporter::runended(int r, bool terminated, const RunTotals& t) {
  runresult(s_, t, r, terminated);
}

void Reporter::finished(const RunTotals& t) { summary(s_, t); }

bool Reporter::outputfailed() {
  return (s_.report && std::ferror(s_.report)) || (s_.html && std::ferror(s_.html));
}

}  // namespace tolvane
