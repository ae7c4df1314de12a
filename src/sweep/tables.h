// The tables: one row per point (TSV), one row per run, and one row per
// leader with the shape of its curve. Plain decimal numbers, no timings.
#pragma once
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

std::string summaryheader();
// The rows of one leader, in grid order.
std::string summaryrow(const std::vector<Row>& rows);

// The curve of one leader's rows.
std::vector<CurvePoint> curve(const std::vector<Row>& rows);
// A number rounded to 4 significant digits, as plain decimal.
std::string significant(double v);

}  // namespace tolvane::sweep
