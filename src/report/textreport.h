// The text report's sections.
#pragma once
#include "common/outputbits.h"

namespace tolvane {

class Reporter;

// The mode of the parameter header (and its HTML variant).
inline constexpr int kReportHeader = 777;

// kReportHeader, or the -O bits: outbit::digest the window statistics line
// (alone), outbit::helices the helix list (+ index, relations),
// outbit::windowlist the window's helix list.
void writereport(Reporter& w, int mode);

}  // namespace tolvane
