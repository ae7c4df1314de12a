// The leader peptide, read with the ribosome's own codon check.
#include "driver/simulation.h"
#include "kinetics/ribosome.h"

namespace tolvane {

LeaderPeptide leaderpeptide(const Params& p, const Sequence& seq) {
  LeaderPeptide out;
  for (int pos = p.ribstart > 0 ? p.ribstart : 1; pos + 2 <= seq.N; pos += 3) {
    const int kind = codonkind(p, seq, pos);
    if (kind < 0) {
      out.stopped = true;
      break;
    }
    if (kind > 0) out.regulating = true;
  }
  return out;
}

}  // namespace tolvane
