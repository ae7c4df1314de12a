// The tables: one row per point (TSV), one row per run, and one row per
// leader with its response test and the shape of its curve. Plain decimal
// numbers (p-values in %.3g), no timings.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace tolvane::sweep {

// The point table's column names, and one row's values as they are printed
// (for front ends that want the table's exact text in their own records).
// `varied`: Plan::varied(), the amino acids of a sweep over several: their
// columns conc_<AA> stand where conc stands (and a row's concs are shown).
std::vector<std::string> pointcolumns(const std::vector<std::string>& varied = {});
std::vector<std::string> pointvalues(const Row& row);
// Column names or values, tab-separated, with the line end.
std::string pointheader(const std::vector<std::string>& varied = {});
std::string pointrow(const Row& row);

std::string runheader(const std::vector<std::string>& varied = {});
// Runs of the point of `row` (its leader and concentrations), one line each.
std::string runrows(const Row& row, const std::vector<RunRow>& runs);

// The concentrations of a row as the tables print them: conc, or each of
// concs (tab-separated).
std::string conctext(const Row& row);

// The model options as the tables, summary and plot record them: each word
// with a '-' in front (for '/') and its leading letters in upper case,
// separated by spaces; empty when none were given.
std::string modeltext(const std::vector<std::string>& words);

// One leader's statistics, as the summary and the plot show them.
inline constexpr double kDefaultAlpha = 0.01;
struct Analysis {
  CurveShape shape;
  Homogeneity test;
  std::optional<double> holm;        // Holm-adjusted p; none when untested
  bool responds = false;             // holm < alpha
  std::optional<double> switchconc;  // for responding leaders only
  SwitchInterval switchci;           // with switchconc
};
// The curves of a sweep: along the first varied amino acid, one per leader
// and values of the others (consecutive rows of a leader whose concs past
// the first are equal). With one varied amino acid, one per leader: the
// leaders' rows as they are.
std::vector<std::vector<Row>> splitcurves(const std::vector<std::vector<Row>>& byleader);
// Every curve's statistics (a curve: the rows of one leader, or of one
// leader at fixed values of the other varied amino acids, see splitcurves),
// Holm's adjustment taken over the curves that have a test (at least two
// points with runs).
std::vector<Analysis> analyse(const std::vector<std::vector<Row>>& bycurve, double alpha);

// With several varied amino acids, the summary's conc_<AA> columns after aa
// name the others (the curve's fixed values); conc_min, conc_max and the
// switch are the first's.
std::string summaryheader(const std::vector<std::string>& varied = {});
// The rows of one curve, in grid order, and its statistics.
std::string summaryrow(const std::vector<Row>& rows, const Analysis& a);
// A p-value as the summary prints it (%.3g).
std::string pvalue(double p);

// The curve of one leader's rows.
std::vector<CurvePoint> curve(const std::vector<Row>& rows);
// A number rounded to 4 significant digits, as plain decimal.
std::string significant(double v);

}  // namespace tolvane::sweep
