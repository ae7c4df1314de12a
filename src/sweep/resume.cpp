// Resuming an interrupted sweep (see resume.h).
#include "sweep/resume.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "sweep/tables.h"

namespace tolvane::sweep {
namespace {

// Starts with one empty field, so a line without tabs gives one field and empty fields are kept:
// "a\t\tb" gives three, and a final tab adds an empty last one. The column count checked later
// relies on this.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Accepts plain digits only, with no sign, space or point. The limit of 18 digits keeps v * 10 +
// digit within 64 bits, and lets three such values be added without overflow. On failure v may
// hold a partial value.
bool whole(const std::string& s, int64_t& v) {
  if (s.empty() || s.size() > 18) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// Whether a point that stopped at n runs with k terminated stopped where
// the plan's rule stops.
bool stopsthere(const Plan& plan, int64_t k, int64_t n) {
  // Without a width rule only the full number of runs will do. With one, a point may also stop at
  // a multiple of minruns: with runs 1000 and minruns 100, a row of 300 runs passes if its
  // interval is narrow enough, and one of 350 never does.
  if (plan.ciwidth == 0) return n == plan.runs;
  if (n == plan.runs) return true;
  if (n < plan.minruns || n % plan.minruns != 0) return false;
  const Interval ci = wilson(k, n);
  return ci.high - ci.low <= plan.ciwidth;
}

}  // namespace

Resumed resumefrom(const Plan& plan, const std::string& table, const std::string* runs,
                   const std::string& name) {
  Resumed out;
  const std::vector<std::string> varied = plan.varied();
  const std::string head = pointheader(varied);
  // Must come before the header test, which an empty text would fail.
  if (table.empty()) return out;
  if (table.compare(0, head.size(), head) != 0)
    throw SweepError(name + ".partial is not a table of tolvane-sweep " + kVersion +
                         " (its header differs): remove it or leave out --resume",
                     Problem::usage);
  const std::vector<std::string> columns = pointcolumns(varied);
  // The fields past the concentrations stand m - 1 further on with m of them.
  const size_t m = std::max<size_t>(varied.size(), 1), shift = m - 1;
  size_t at = head.size();
  const std::string model = modeltext(plan.model);
  while (out.rows.size() < plan.points()) {
    const size_t nl = table.find('\n', at);
    if (nl == std::string::npos) break;  // the last line is incomplete
    std::vector<std::string> f = split(table.substr(at, nl - at));
    const size_t point = out.rows.size();
    const auto [li, index] = plan.locate(point);
    const Leader& l = plan.leaders[li];
    const std::vector<size_t> coords = plan.coordinates(index);
    std::string aa;
    for (const std::string& a : l.aa) aa += (aa.empty() ? "" : ",") + a;
    auto mismatch = [&](const std::string& what) {
      return SweepError(name + ".partial: row " + std::to_string(point + 1) + " is not this sweep's (" +
                            what + "): remove it or leave out --resume",
                        Problem::usage);
    };
    // Tested before any field is read by number, since a short row would be indexed past its end.
    if (f.size() != columns.size()) throw mismatch("its fields");
    Row r;
    r.leader = f[0];
    r.aa = f[2];
    bool sameconc = true;
    for (size_t j = 0; j < m; ++j) {
      const Concentration& c = plan.axes[j].values[coords[j]];
      // Compares the text as written, not the value: "0.10" in the table does not match "0.1" in
      // the plan.
      sameconc = sameconc && f[3 + j] == c.text;
      if (varied.size() > 1) r.concs.push_back(c);
    }
    r.conc = plan.axes[0].values[coords[0]];
    // From here on the fields as with one concentration column.
    f.erase(f.begin() + 4, f.begin() + 4 + static_cast<std::ptrdiff_t>(shift));
    r.conc0 = std::strtod(f[4].c_str(), nullptr);
    r.model = f[16];
    if (r.leader != l.record.name || !sameconc) throw mismatch("leader and concentration");
    int64_t length = 0, generator = 0;
    if (r.aa != aa) throw mismatch("amino acids");
    if (f[4] != decimal(plan.base.conc0)) throw mismatch("conc0");
    if (f[15] != std::to_string(plan.seed)) throw mismatch("seed");
    if (r.model != model) throw mismatch("model options");
    if (f[17] != kVersion) throw mismatch("version");
    if (!whole(f[1], length) || length != static_cast<int64_t>(l.record.letters.size()))
      throw mismatch("length");
    if (!whole(f[14], generator) || generator != plan.base.generator) throw mismatch("generator");
    if (!whole(f[5], r.runs) || !whole(f[6], r.terminated) || !whole(f[10], r.R) ||
        !whole(f[11], r.S) || !whole(f[12], r.X) || r.terminated > r.runs ||
        r.R + r.S + r.X != r.runs)
      throw mismatch("its counts");
    if (!stopsthere(plan, r.terminated, r.runs)) throw mismatch("its runs");
    r.length = static_cast<int>(length);
    r.generator = static_cast<int>(generator);
    r.seed = plan.seed;
    // The mean back to the sum it was printed from; a mean that is no
    // number, or whose sum would not fit 64 bits, is not a row we wrote.
    char* end = nullptr;
    const double mean = std::strtod(f[13].c_str(), &end);
    const double sum = mean * static_cast<double>(r.runs) + 0.5;
    // An empty field needs its own test, because strtod then stops exactly at the field's end, as
    // it does after a good number. The negated comparisons refuse NaN too, and the upper bound
    // keeps the cast below defined.
    if (f[13].empty() || end != f[13].c_str() + f[13].size() || !std::isfinite(mean) ||
        !(mean >= 0) || !(sum < 9.0e18))
      throw mismatch("its counts");
    // The 0.5 added above makes this cut a rounding: 3 runs with mean 33.3333 give 100.4999, hence
    // 100.
    r.iterations = static_cast<int64_t>(sum);
    out.rows.push_back(std::move(r));
    at = nl + 1;
    // Moves on only after a row has passed every test, so an incomplete last line stays outside
    // the length kept.
    out.tablebytes = at;
  }
  if (!runs) return out;

  // The runs table: the runs of each row kept, in order; rows whose runs
  // are not all there are simulated again.
  const std::string rhead = runheader(varied);
  if (runs->compare(0, rhead.size(), rhead) != 0) {
    if (!runs->empty())
      throw SweepError(name + ": its runs table's .partial has another header: remove it or leave "
                              "out --resume",
                       Problem::usage);
    out.rows.clear();
    out.tablebytes = table.empty() ? 0 : head.size();
    return out;
  }
  size_t rat = rhead.size();
  out.runsbytes = rat;
  size_t kept = 0;
  for (; kept < out.rows.size(); ++kept) {
    const Row& r = out.rows[kept];
    const std::string prefix = r.leader + "\t" + conctext(r) + "\t";
    size_t pos = rat;
    bool all = true;
    for (int64_t k = 0; k < r.runs && all; ++k) {
      const size_t nl = runs->find('\n', pos);
      // The prefix ends in a tab, so concentration 0.1 does not match a line of 0.12. A line
      // without its newline counts as absent.
      all = nl != std::string::npos && runs->compare(pos, prefix.size(), prefix) == 0;
      if (all) pos = nl + 1;
    }
    if (!all) break;
    rat = pos;
    out.runsbytes = rat;
  }
  if (kept < out.rows.size()) {
    out.rows.resize(kept);
    size_t bytes = head.size();
    // Finds the end of the last row kept by stepping over one newline per row; each of these rows
    // was read with its newline, so find succeeds.
    for (size_t k = 0; k < kept; ++k) bytes = table.find('\n', bytes) + 1;
    out.tablebytes = bytes;
  }
  return out;
}

}  // namespace tolvane::sweep
