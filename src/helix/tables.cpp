// STUB: to be written.
#include "helix/tables.h"
#include "driver/sequence.h"

namespace tolvane {

// Gives storage to the pairing and energy tables, every entry zero; their extern declarations in
// the header let other files link to these const arrays, since const alone would keep each one
// local here.
const int PairMatrix[4][4] = {};
const double StackTable[6][6] = {};
const double HairpinMismatch[6][16] = {};
const double ExteriorMismatch[6][16] = {};
const double InteriorMismatch11[6][16] = {};
const double InteriorMismatch1n[6][16] = {};
const double InteriorMismatch23[6][16] = {};
const double InteriorMismatch[6][16] = {};
int pairtype(const Sequence&, int, int) { return -1; }
int combination(const Sequence&, int, int) { return 0; }
double stack(const Sequence&, int, int) { return 0; }
double mismatch(const double (&)[6][16], const Sequence&, int, int) { return 0; }
bool tandem(const Sequence&, int, int) { return false; }

}  // namespace tolvane
