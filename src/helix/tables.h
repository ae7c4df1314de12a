// Pairing and the nearest-neighbour energy tables (kcal/mol).
//
// Codes: a 0, c 1, t 2, g 3 (the order of "actg"). PairType 0..5 =
// CG GC GT TG AT TA; combination ids 0..15 = CG GC GT TG AT TA AA AC AG CA
// CC CT TC TT GA GG.
#pragma once

#include "common/sequence.h"

namespace tolvane {

extern const int PairMatrix[4][4];
extern const double StackTable[6][6];          // [inner pair][outer pair]
extern const double HairpinMismatch[6][16];
extern const double ExteriorMismatch[6][16];
extern const double InteriorMismatch11[6][16];
extern const double InteriorMismatch1n[6][16];
extern const double InteriorMismatch23[6][16];
extern const double InteriorMismatch[6][16];
inline constexpr double kTandemBonus = -4.12;

// PairMatrix entry of positions i, j: 0..5 a pair, negative a non-pair.
// Inline: the energy code calls these for every pair of every microstate.
inline int pairtype(const Sequence& q, int i, int j) { return PairMatrix[q.codes[i]][q.codes[j]]; }
// |PairMatrix| of positions i, j: 0..15.
inline int combination(const Sequence& q, int i, int j) {
  const int v = PairMatrix[q.codes[i]][q.codes[j]];
  return v < 0 ? -v : v;
}
// StackTable[pairtype(i+1, j-1)][pairtype(i, j)].
double stack(const Sequence& q, int i, int j);
// table[pairtype(x, y)][combination(x+1, y-1)].
double mismatch(const double (&table)[6][16], const Sequence& q, int x, int y);
// text[i..i+3] and text[j-3..j] both read "ggtc".
bool tandem(const Sequence& q, int i, int j);

}  // namespace tolvane
