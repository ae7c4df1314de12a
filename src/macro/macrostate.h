// Macrostate, Microstate, Hypohelix, KnotLink: the structures of the
// macrostate engine.
//
// A macrostate is a bracket list of hypohelices; its microstates, kept
// newest first (iteration order of the forward_list is the list order),
// fix the concrete base pairs.
#pragma once
#include <array>
#include <cstdint>
#include <forward_list>
#include <vector>

#include "helix/brackets.h"

namespace tolvane {

inline constexpr int kMaxHypo = 15;
inline constexpr int kMaxKnots = 7;
inline constexpr int kMaxMinus = 15;
inline constexpr int kMaxPlus = 500;

struct KnotLink;

struct Hypohelix {
  int32_t helix = 0;         // helix number (1-based)
  int32_t start = 0;         // outermost 5' base
  int32_t len = 0;           // number of pairs
  KnotLink* link = nullptr;  // the pseudoknot this is a stem of, or null
  double gstack = 0;         // stacking energy, units of RT
};

struct KnotLink {
  Hypohelix* first = nullptr;   // stem whose 5' arm comes first
  Hypohelix* second = nullptr;  // stem whose 5' arm lies between first's arms
  int32_t u1 = 0, l1 = 0;       // loop 1: unpaired, effective length
  int32_t u2 = 0, l2 = 0;       // loop 2
  int32_t u3 = 0, l3 = 0;       // loop 3
};

// The pointers inside `hypos` and `links` refer to the microstate's own
// arrays, so a Microstate is filled in place (after emplace_front) and
// never copied.
struct Microstate {
  std::vector<Hypohelix> hypos;  // in bracket order of the 5' arms
  std::vector<KnotLink> links;   // empty when the macrostate has no pseudoknot
  double gstack = 0;             // stacks plus terminal mismatches
  double gloop = 0;              // loop terms, pseudoknot terms included
  double g = 0;                  // gstack + gloop
  double weight = 0;             // Boltzmann probability within the macrostate
  Microstate() = default;
  Microstate(const Microstate&) = delete;
  Microstate& operator=(const Microstate&) = delete;
};

enum MacroStatus : int32_t { kNew = 0, kResolved = 1, kExpanded = 2 };

struct Macrostate {
  Macrostate* next = nullptr;                // next (older) in the store's list
  std::forward_list<Microstate> microstates;  // newest first
  int32_t nmicro = 0;
  int32_t status = kNew;
  double G = 0;          // weighted mean of the microstates' g, units of RT
  double F = 0;          // attenuation F last computed
  int32_t visits = 0;
  int32_t eqvisits = 0;
  int32_t hypohelices = 0;  // nbrackets / 2
  int32_t nbrackets = 0;
  int32_t pseudoknots = 0;
  Brackets brackets{};
  // Neighbours (not owned), in the order the neighbourhood made them;
  // at most kMaxMinus and kMaxPlus entries.
  std::vector<Macrostate*> minus;
  std::vector<double> minusrate;
  std::vector<Macrostate*> plus;
  std::vector<double> plusrate;
  int nminus() const { return static_cast<int>(minus.size()); }
  int nplus() const { return static_cast<int>(plus.size()); }
};

}  // namespace tolvane
