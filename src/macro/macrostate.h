// Macrostate, Microstate, Hypohelix, KnotLink: the structures of the
// macrostate engine.
//
// A macrostate is a bracket list of hypohelices; its microstates, kept
// newest first (iteration order of the list is the list order), fix the
// concrete base pairs.
#pragma once
#include <array>
#include <cstdint>
#include <forward_list>
#include <memory>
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

// What the rates read of one microstate (units of RT; weight within the
// macrostate).
struct MicroEnergy {
  double gstack = 0, gloop = 0, g = 0, weight = 0;
};
// The energies of a macrostate's microstates, in list order.
using MicroEnergies = std::vector<MicroEnergy>;

// The microstates of a macrostate, newest first. Resolution builds the list
// once; after that it is shared, unchanged, by every macrostate of the same
// bracket list and window and by the resolution cache, so copying a
// MicroList copies a reference.
class MicroList {
 public:
  using List = std::forward_list<Microstate>;
  using iterator = List::iterator;
  using const_iterator = List::const_iterator;

  iterator begin() { return list_ ? list_->begin() : iterator(); }
  iterator end() { return list_ ? list_->end() : iterator(); }
  const_iterator begin() const { return list_ ? list_->cbegin() : const_iterator(); }
  const_iterator end() const { return list_ ? list_->cend() : const_iterator(); }
  bool empty() const { return !list_ || list_->empty(); }
  Microstate& front() { return list_->front(); }
  const Microstate& front() const { return list_->front(); }
  // A new microstate at the front. The list must not be shared yet.
  Microstate& emplace_front() {
    if (!list_) list_ = std::make_shared<List>();
    return list_->emplace_front();
  }
  // Drops this macrostate's reference (the list itself lives on while
  // another macrostate or the cache holds it).
  void clear() { list_.reset(); }

 private:
  std::shared_ptr<List> list_;
};

enum MacroStatus : int32_t { kNew = 0, kResolved = 1, kExpanded = 2 };
inline constexpr int32_t kKnotsUnknown = -1000;

struct Macrostate {
  Macrostate* next = nullptr;                // next (older) in the store's list
  // Newest first. A macrostate of the store that has not been current may
  // hold none of them (nmicro tells how many it has; see
  // ensuremicrostates); its energies are always there once it is resolved.
  MicroList microstates;
  std::shared_ptr<const MicroEnergies> energies;
  int32_t nmicro = 0;
  int32_t status = kNew;
  double G = 0;          // weighted mean of the microstates' g, units of RT
  double F = 0;          // attenuation F last computed
  bool fknown = false;   // F holds the macrostate's F in this window
  int32_t knots = kKnotsUnknown;  // pseudoknot count of the brackets, once counted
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
