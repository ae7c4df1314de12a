// The plot: one panel per leader, termination probability against the
// concentration on a log axis, as one self-contained SVG document.
#pragma once
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace tolvane::sweep {

// byleader: each leader's rows in grid order (every leader the same grid).
std::string plotsvg(const std::vector<std::vector<Row>>& byleader);

}  // namespace tolvane::sweep
