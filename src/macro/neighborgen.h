// The candidate generators behind neighborhood(): hypohelix numbering of a
// bracket list and the structural plus candidates with their case numbers.
// Kept apart from neighborhood() so that the candidate sequence itself can
// be observed.
#pragma once
#include <array>
#include <cstdint>

#include "macro/context.h"
#include "macro/macrostate.h"

namespace tolvane {

// Hypohelix number of every entry; the two slots after the last entry -1.
using HypoNumbers = std::array<int32_t, kMaxBrackets + 2>;

// Numbers the hypohelices of the first n entries of br: 0, 1, 2, ... in the
// order of their opening entries; a closing +h takes the number of the -h
// it matches among the entries of helix h only. An unmatched closing
// entry gets -1.
void numberhypohelices(const Brackets& br, int n, HypoNumbers& num);

// Receives every plus candidate: key holds the candidate with a zero tail,
// casenum its case (1..24). A non-zero result stops the generator, which
// returns it.
struct PlusSink {
  int (*fn)(void* ctx, Brackets& key, int casenum) = nullptr;
  void* ctx = nullptr;
  // When set: where the candidate's two new entries stand in key, written
  // before each call.
  int* places = nullptr;
};

struct RelationBits;
// Fills bits from the relation matrix.
void buildrelationbits(const RelationMatrix& rel, RelationBits& bits);

// Runs the nested generator (knot below 1e-8, cases 1-12) or the
// pseudoknot generator (cases 13-24) over m's brackets and the window's
// helices. num is m's hypohelix numbering. Nothing is allocated.
// bits, when not null, are rel's bits (the candidates are the same either
// way; with them fewer window helices are looked at).
int pluscandidates(const MacroContext& s, const Macrostate& m, const HypoNumbers& num,
                   PlusSink sink, const RelationBits* bits = nullptr);

}  // namespace tolvane
