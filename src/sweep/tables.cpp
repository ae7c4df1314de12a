// The tables.
//
// Sections: numbers; points; runs; summary.
#include "sweep/tables.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/params.h"

namespace tolvane::sweep {

// ------------------------------------------------------------------ numbers

namespace {

// The precision comes from the argument through the *, and trailing zeros stay, so fixed(2.5, 4)
// gives "2.5000" and a column keeps the same number of decimals in each row.
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

// Rounds by way of text: %.4g cuts the value to four digits, strtod reads that back, and decimal
// prints the result. For 123456 the buffer holds "1.235e+05", which is read back as 123500, so the
// exponent form itself never reaches a table.
std::string significant(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return decimal(std::strtod(buf, nullptr));
}

// ------------------------------------------------------------------- points

namespace {

// "conc", or conc_<AA> for each of several varied amino acids.
std::vector<std::string> conccolumns(const std::vector<std::string>& varied) {
  // An empty list and a list of one both keep the plain name, which is why the header functions
  // can be called without an argument for a sweep over one amino acid.
  if (varied.size() < 2) return {"conc"};
  std::vector<std::string> out;
  for (const std::string& a : varied) out.push_back("conc_" + a);
  return out;
}

}  // namespace

std::string conctext(const Row& r) {
  if (r.concs.empty()) return r.conc.text;
  std::string out;
  // The tab goes before each entry but the first: concs "0.1" and "2" give "0.1\t2", one field for
  // each column that conccolumns names.
  for (size_t k = 0; k < r.concs.size(); ++k) out += (k ? "\t" : "") + r.concs[k].text;
  return out;
}

// The order here is matched by hand in pointvalues. A column added, moved or removed in one must
// change at the same place in the other, or values end up under the wrong names.
std::vector<std::string> pointcolumns(const std::vector<std::string>& varied) {
  std::vector<std::string> out = {"leader", "length", "aa"};
  for (const std::string& c : conccolumns(varied)) out.push_back(c);
  for (const char* c : {"conc0", "runs", "terminated", "p_term", "ci_low", "ci_high",
                        "stall_regulating", "stall_stop", "stall_other", "mean_iterations",
                        "generator", "seed", "model", "version"})
    out.push_back(c);
  return out;
}

std::vector<std::string> pointvalues(const Row& r) {
  const Interval ci = r.ci();
  std::vector<std::string> out = {r.leader, std::to_string(r.length), r.aa};
  // Just one of these two lines adds anything: conc stands alone when concs is empty, and
  // otherwise the loop below prints concs without repeating conc.
  if (r.concs.empty()) out.push_back(r.conc.text);
  for (const Concentration& c : r.concs) out.push_back(c.text);
  // These follow the fixed names after the concentrations in pointcolumns, so R, S and X land
  // under stall_regulating, stall_stop and stall_other. The mean is iterations over runs: 300
  // iterations in 200 runs print as 1.50.
  const std::vector<std::string> rest = {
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
          std::to_string(r.seed),
          r.model,
          kVersion};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

namespace {

std::string tabbed(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t k = 0; k < fields.size(); ++k) line += (k ? "\t" : "") + fields[k];
  return line + "\n";
}

}  // namespace

std::string pointheader(const std::vector<std::string>& varied) {
  return tabbed(pointcolumns(varied));
}
std::string pointrow(const Row& r) { return tabbed(pointvalues(r)); }

// --------------------------------------------------------------------- runs

std::string runheader(const std::vector<std::string>& varied) {
  std::string concs;
  // Each name brings its own tab, so the block fits between leader and seed for one column or
  // several.
  for (const std::string& c : conccolumns(varied)) concs += c + "\t";
  return "leader\t" + concs +
         "seed\trun\toutcome\tmark\tx\ty\titerations\toverruns\tknots\ttime\t"
         "structure\tmodel\tversion\n";
}

std::string runrows(const Row& r, const std::vector<RunRow>& runs) {
  std::string out;
  for (const RunRow& rr : runs) {
    const RunDetail& d = rr.d;
    // The chain starts with a std::string, so the tabs and literals after it are appended as text.
    // Leader, concentrations and model come from r and repeat on each line, while the rest belongs
    // to the single run; the fields must keep the order of runheader.
    out += r.leader + '\t' + conctext(r) + '\t' + std::to_string(rr.seed) + '\t' +
           std::to_string(rr.run) + '\t' + (d.terminated ? "T" : "A") + '\t' + d.mark + '\t' +
           std::to_string(d.x) + '\t' + std::to_string(d.y) + '\t' + std::to_string(d.iterations) +
           '\t' + std::to_string(d.overruns) + '\t' + std::to_string(d.knots) + '\t' +
           fixed(d.simtime, 4) + '\t' + d.structure + '\t' + r.model + '\t' + kVersion + '\n';
  }
  return out;
}

// ------------------------------------------------------------------ summary

std::string modeltext(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    std::string t = w;
    if (!t.empty() && t[0] == '/') t[0] = '-';
    // Index 0 holds the switch character, so the upper-casing starts at 1 and stops at the first
    // character that is not a letter: "/kn1a" becomes "-KN1a", with the value after the digits
    // left as typed. The casts matter because isalpha and toupper are undefined for negative char
    // values.
    for (size_t k = 1; k < t.size() && std::isalpha(static_cast<unsigned char>(t[k])); ++k)
      t[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[k])));
    // A tab or newline inside an option would split a table row, so control characters become '?'.
    for (char& c : t)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    out += t;
  }
  return out;
}

namespace {

// The values of a row's varied amino acids past the first.
std::vector<std::string> othervalues(const Row& r) {
  std::vector<std::string> out;
  for (size_t k = 1; k < r.concs.size(); ++k) out.push_back(r.concs[k].text);
  return out;
}

}  // namespace

// One point per row, in the same order: summaryrow uses the shape's lowest and highest as indices
// into the rows, which holds only while points and rows line up.
std::vector<CurvePoint> curve(const std::vector<Row>& rows) {
  std::vector<CurvePoint> pts;
  for (const Row& r : rows) pts.push_back({r.conc.value, r.p(), r.ci(), r.terminated, r.runs});
  return pts;
}

// Works in two passes, because Holm's adjustment needs the p-values of all tested curves before
// any one curve can be judged. The first pass finds shapes and tests, the second spreads the
// adjusted values back and decides on response and switch.
std::vector<Analysis> analyse(const std::vector<std::vector<Row>>& byleader, double alpha) {
  // Sized at once so that result k belongs to curve k even when that curve is skipped; a skipped
  // curve keeps its default values.
  std::vector<Analysis> out(byleader.size());
  std::vector<std::vector<CurvePoint>> curves;
  std::vector<double> p;
  std::vector<size_t> tested;
  for (size_t k = 0; k < byleader.size(); ++k) {
    curves.push_back(curve(byleader[k]));
    // The empty curve has already been stored, which keeps curves in step with byleader for the
    // lookup in the second pass.
    if (curves.back().empty()) continue;
    out[k].shape = curveshape(curves.back());
    out[k].test = homogeneity(curves.back());
    // The shape is set by now, so an untested curve still reports its extremes. It only stays out
    // of the adjustment and is left without holm, a switch or a response.
    if (out[k].test.test == Method::none) continue;
    p.push_back(out[k].test.p);
    tested.push_back(k);
  }
  // adj[j] belongs to curve tested[j], not to curve j. With p-values 0.004 and 0.03 Holm gives
  // 0.008 and 0.03, so at alpha 0.01 only the first curve responds.
  const std::vector<double> adj = holm(p);
  for (size_t j = 0; j < tested.size(); ++j) {
    Analysis& a = out[tested[j]];
    a.holm = adj[j];
    a.responds = adj[j] < alpha;
    if (!a.responds || !a.shape.switchconc) continue;
    a.switchconc = a.shape.switchconc;
    a.switchci = switchinterval(curves[tested[j]]);
  }
  return out;
}

std::string pvalue(double p) {
  if (p < 1e-300) return "0";  // below what a double holds to three digits
  char buf[32];
  // Small values take the exponent form here, 0.000012345 as "1.23e-05", unlike the fixed columns.
  std::snprintf(buf, sizeof buf, "%.3g", p);
  return buf;
}

std::vector<std::vector<Row>> splitcurves(const std::vector<std::vector<Row>>& byleader) {
  std::vector<std::vector<Row>> out;
  for (const std::vector<Row>& rows : byleader) {
    for (size_t k = 0; k < rows.size(); ++k) {
      // Only neighbouring rows are compared, so rows with equal other values must stand together.
      // For (THR, ILE) rows (0.1, 1), (0.2, 1), (0.1, 2) the result is a curve of two rows and a
      // curve of one. The test k == 0 keeps leaders apart, and a leader without rows adds no
      // curve.
      if (k == 0 || othervalues(rows[k]) != othervalues(rows[k - 1]))
        out.emplace_back();
      out.back().push_back(rows[k]);
    }
  }
  return out;
}

std::string summaryheader(const std::vector<std::string>& varied) {
  std::string others;
  for (size_t k = 1; k < varied.size(); ++k) others += "conc_" + varied[k] + "\t";
  return "leader\taa\t" + others + "points\tp_min\tconc_min\tp_max\tconc_max\tresponse\ttest\tchisq\tdf\t"
         "p_response\tp_holm\tresponds\tswitch_conc\tswitch_low\tswitch_high\tmodel\tversion\n";
}

// Needs at least one row, and an analysis made from these same rows, since lowest and highest are
// used as indices unchecked.
std::string summaryrow(const std::vector<Row>& rows, const Analysis& a) {
  const CurveShape& s = a.shape;
  const Row& lo = rows[s.lowest];
  const Row& hi = rows[s.highest];
  const bool tested = a.test.test != Method::none;
  const char* test = a.test.test == Method::chisquare ? "chisq" : tested ? "exact" : "none";
  std::string line = rows.front().leader + '\t' + rows.front().aa + '\t';
  // The first row can speak for the whole curve, because splitcurves puts only rows with equal
  // other values together.
  for (const std::string& v : othervalues(rows.front())) line += v + '\t';
  line += std::to_string(rows.size()) + '\t' + fixed(lo.p(), 4) + '\t' + lo.conc.text +
                     '\t' + fixed(hi.p(), 4) + '\t' + hi.conc.text + '\t' + fixed(s.response, 4) +
                     '\t' + test + '\t';
  // A value that does not exist becomes an empty field and its tab is still written, so the later
  // columns stay in place.
  line += (tested ? fixed(a.test.statistic, 2) : "") + '\t' +
          (tested ? std::to_string(a.test.df) : "") + '\t' + (tested ? pvalue(a.test.p) : "") +
          '\t' + (a.holm ? pvalue(*a.holm) : "") + '\t' + (a.responds ? "yes" : "no") + '\t';
  line += (a.switchconc ? significant(*a.switchconc) : "") + '\t' +
          (a.switchci.ci ? significant(a.switchci.ci->low) : "") + '\t' +
          (a.switchci.ci ? significant(a.switchci.ci->high) : "") + '\t' + rows.front().model +
          '\t' + kVersion + '\n';
  return line;
}

}  // namespace tolvane::sweep
