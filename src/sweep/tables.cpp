// The tables.
//
// Sections: numbers; points; runs; summary.
#include "sweep/tables.h"

#include <cstdio>
#include <cstdlib>

namespace tolvane::sweep {

// ------------------------------------------------------------------ numbers

namespace {

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

std::string significant(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return decimal(std::strtod(buf, nullptr));
}

// ------------------------------------------------------------------- points

std::vector<std::string> pointcolumns() {
  return {"leader",
          "length",
          "aa",
          "conc",
          "conc0",
          "runs",
          "terminated",
          "p_term",
          "ci_low",
          "ci_high",
          "stall_regulating",
          "stall_stop",
          "stall_other",
          "mean_iterations",
          "generator",
          "seed"};
}

std::vector<std::string> pointvalues(const Row& r) {
  const Interval ci = r.ci();
  return {r.leader,
          std::to_string(r.length),
          r.aa,
          r.conc.text,
          decimal(r.conc0),
          std::to_string(r.runs),
          std::to_string(r.terminated),
          fixed(r.p(), 4),
          fixed(ci.low, 4),
          fixed(ci.high, 4),
          std::to_string(r.R),
          std::to_string(r.S),
          std::to_string(r.X),
          fixed(static_cast<double>(r.iterations) / static_cast<double>(r.runs), 2),
          std::to_string(r.generator),
          std::to_string(r.seed)};
}

namespace {

std::string tabbed(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t k = 0; k < fields.size(); ++k) line += (k ? "\t" : "") + fields[k];
  return line + "\n";
}

}  // namespace

std::string pointheader() { return tabbed(pointcolumns()); }
std::string pointrow(const Row& r) { return tabbed(pointvalues(r)); }

// --------------------------------------------------------------------- runs

std::string runheader() {
  return "leader\tconc\tseed\trun\toutcome\tmark\tx\ty\titerations\toverruns\tknots\ttime\t"
         "structure\n";
}

std::string runrows(const Row& r, const std::vector<RunRow>& runs) {
  std::string out;
  for (const RunRow& rr : runs) {
    const RunDetail& d = rr.d;
    out += r.leader + '\t' + r.conc.text + '\t' + std::to_string(rr.seed) + '\t' +
           std::to_string(rr.run) + '\t' + (d.terminated ? "T" : "A") + '\t' + d.mark + '\t' +
           std::to_string(d.x) + '\t' + std::to_string(d.y) + '\t' + std::to_string(d.iterations) +
           '\t' + std::to_string(d.overruns) + '\t' + std::to_string(d.knots) + '\t' +
           fixed(d.simtime, 4) + '\t' + d.structure + '\n';
  }
  return out;
}

// ------------------------------------------------------------------ summary

std::vector<CurvePoint> curve(const std::vector<Row>& rows) {
  std::vector<CurvePoint> pts;
  for (const Row& r : rows) pts.push_back({r.conc.value, r.p(), r.ci()});
  return pts;
}

std::string summaryheader() {
  return "leader\taa\tpoints\tp_min\tconc_min\tp_max\tconc_max\tresponse\tdisjoint\t"
         "switch_conc\n";
}

std::string summaryrow(const std::vector<Row>& rows) {
  const CurveShape s = curveshape(curve(rows));
  const Row& lo = rows[s.lowest];
  const Row& hi = rows[s.highest];
  return rows.front().leader + '\t' + rows.front().aa + '\t' + std::to_string(rows.size()) + '\t' +
         fixed(lo.p(), 4) + '\t' + lo.conc.text + '\t' + fixed(hi.p(), 4) + '\t' + hi.conc.text +
         '\t' + fixed(s.response, 4) + '\t' + (s.disjoint ? "yes" : "no") + '\t' +
         (s.switchconc ? significant(*s.switchconc) : "") + '\n';
}

}  // namespace tolvane::sweep
