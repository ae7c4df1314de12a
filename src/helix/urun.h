// U-run detection.
#pragma once
#include <array>

#include "common/params.h"
#include "common/sequence.h"

namespace tolvane {

// 1 at each position (1..N) on a terminating U-run.
using UrunMask = std::array<unsigned char, 300>;

// Clears and fills urun from the sequence (-LURA, -U, -UG, -UN).
void uruns(const Params& p, const Sequence& seq, UrunMask& urun);

}  // namespace tolvane
