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
std::vector<std::string> pointcolumns();
std::vector<std::string> pointvalues(const Row& row);
// Column names or values, tab-separated, with the line end.
std::string pointheader();
std::string pointrow(const Row& row);

std::string runheader();
// Runs of the point of `row` (its leader and concentration), one line each.
std::string runrows(const Row& row, const std::vector<RunRow>& runs);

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
// Every leader's statistics, Holm's adjustment taken over the leaders that
// have a test (at least two points with runs).
std::vector<Analysis> analyse(const std::vector<std::vector<Row>>& byleader, double alpha);

std::string summaryheader();
// The rows of one leader, in grid order, and its statistics.
std::string summaryrow(const std::vector<Row>& rows, const Analysis& a);
// A p-value as the summary prints it (%.3g).
std::string pvalue(double p);

// The curve of one leader's rows.
std::vector<CurvePoint> curve(const std::vector<Row>& rows);
// A number rounded to 4 significant digits, as plain decimal.
std::string significant(double v);

}  // namespace tolvane::sweep
