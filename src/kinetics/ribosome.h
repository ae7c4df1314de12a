// The ribosome's codon check.
#pragma once
#include "common/params.h"
#include "common/sequence.h"
#include "kinetics/runstate.h"

namespace tolvane {

// Classifies the codon starting at position pos: sets run.mark and
// run.ribrate. Returns -1 stop, 1 regulating, 0 free. A codon reaching
// past the sequence end is free.
int checkcodon(const Params& p, const Sequence& seq, RunState& run, int pos);
// The same classification without a run: -1 stop, 1 regulating, 0 free.
int codonkind(const Params& p, const Sequence& seq, int pos);

}  // namespace tolvane
