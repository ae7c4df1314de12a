// The text report's sections.
#pragma once

namespace tolvane {

struct Sim;

// 777: parameter header (and its HTML variant); bit 1: window statistics
// line; bit 2: helix list (+ index, relations); bit 4: window helix list.
void writereport(Sim& s, int mode);

}  // namespace tolvane
