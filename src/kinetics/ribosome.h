// The ribosome's codon check.
#pragma once

namespace tolvane {

struct Sim;

// Classifies the codon starting at position p: sets s.run.mark and
// s.run.ribrate. Returns -1 stop, 1 regulating, 0 free. A codon reaching
// past the sequence end is free.
int checkcodon(Sim& s, int p);

}  // namespace tolvane
