// U-run detection.
#pragma once

namespace tolvane {

struct Sim;

// Clears and fills s.urun from the sequence.
void uruns(Sim& s);

}  // namespace tolvane
