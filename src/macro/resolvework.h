// ResolveWork: the fixed work area that resolution rebuilds at every call.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "macro/energy.h"
#include "macro/macrostate.h"

namespace tolvane {

struct Candidate {
  int32_t helix = 0;   // helix number
  int32_t open = 0;    // bracket index of -h
  int32_t close = -1;  // bracket index of +h, -1 while unmatched
  int32_t len = 0;     // pairs of the hypohelix
  int32_t stem = 0;    // -k first stem of pseudoknot k, +k second, 0 none
  int32_t i1 = 0, i2 = 0, j2 = 0, j1 = 0;  // arm ends, 0 = unset
  int32_t lo = 0;      // 5' base of the outermost pair inside the window
  int32_t b = 0, c = 0;  // the helix's b and c
  int32_t hi = 0;      // 3' base of that pair
};

// A pseudoknot during resolution: its stems as candidate indices (-1 none).
struct KnotSlot {
  int32_t first = -1, second = -1;
  int32_t u1 = 0, l1 = 0, u2 = 0, l2 = 0, u3 = 0, l3 = 0;
};

struct ResolveWork {
  std::array<Candidate, kMaxHypo> cands{};   // in the order of their opening entries
  int32_t ncands = 0;
  std::array<int32_t, kMaxBrackets> cand{};      // candidate index of each entry
  std::array<int32_t, kMaxBrackets> knotmark{};  // pseudoknot marks of the entries
  std::array<int32_t, kMaxBrackets> lomin{}, lomax{}, himin{}, himax{};
  std::array<KnotSlot, kMaxKnots + 1> knottable{};  // slot 0 unused
  std::array<int32_t, kMaxBrackets> range{}, split{};  // nested enumeration
  std::array<int32_t, kMaxBrackets> armlo{}, armhi{};  // pseudoknot enumeration
  // Duplicate index of addmicro: an open-addressed table over the
  // microstates recorded by the current resolution. An entry belongs to it
  // when its stamp equals `stamp`; the capacity is kept between calls.
  struct Seen {
    uint64_t key = 0;
    uint32_t hypos = 0;  // where the microstate's ncands hypohelices start in madehypos
    uint32_t stamp = 0;
  };
  std::vector<Seen> seen;
  // The microstates the resolution under way has recorded, in the order
  // made, until gathermicro makes them the macrostate's list; the room is
  // kept between resolutions.
  std::vector<MadeMicro> made;
  std::vector<Hypohelix> madehypos;
  std::vector<KnotLink> madelinks;
  // The configuration being recorded, with its link and stem pointers
  // between these two arrays.
  std::array<Hypohelix, kMaxHypo> qhypos{};
  std::array<KnotLink, kMaxKnots> qlinks{};
  // The energy terms of the model, the hypohelices' filled as needed.
  EnergyTables tables;
  // Set by the first microstate a resolution records: the rows of the
  // candidates' helices in the tables, and where the arms of each
  // hypohelix stand in the bracket list (layoutok: they do).
  std::array<EnergyTables::Row, kMaxHypo> rows{};
  ArmLayout layout;
  bool layoutok = false;
  // The empty macrostate's one microstate and its energies, made once and
  // shared by every empty macrostate.
  MicroList emptylist;
  EnergyList emptyenergies;
  uint32_t stamp = 1;  // entries of stamp 0 are empty
  int32_t nseen = 0;
};

}  // namespace tolvane
