// Free energy of hypohelices, microstates and pseudoknots (units of RT).
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/params.h"
#include "common/sequence.h"
#include "helix/brackets.h"
#include "helix/helix.h"
#include "macro/macrostate.h"

namespace tolvane {

// What the energies are computed from.
struct EnergyModel {
  const Params& p;
  const Sequence& seq;
  const HelixTable& helices;
};

// Stacking energy of the hypohelix with outer pair (s, o) and n pairs.
double hypohelixenergy(const EnergyModel& s, int start, int o, int n);
// Fills q.gstack, q.gloop, q.g; q.hypos (with gstack) and q.links complete.
// Reads the microstate base by base (the reference for the one below).
void microstateenergy(const EnergyModel& s, Microstate& q, const Macrostate& m);

// Where the arms of a microstate lie, entry by entry of its bracket list:
// entry P is an arm of hypohelix hypo[P] covering bases lo[P] .. hi[P];
// hypohelix k opens at entry open[k] and closes at entry close[k]. Only the
// entries depend on the bracket list; the positions are each microstate's.
struct ArmLayout {
  int nb = 0;
  std::array<int32_t, kMaxBrackets> lo{}, hi{};
  std::array<int8_t, kMaxBrackets> hypo{};
  std::array<int8_t, kMaxHypo> open{}, close{};
};
// Fills the arms of q (hypohelices in the order of their opening entries)
// from the entries of each; false unless every entry holds one arm of its
// hypohelix and the arms follow each other along the sequence without
// overlap (microstateenergy checks the latter).
bool armlayout(const Microstate& q, const int8_t* open, const int8_t* close, int nb,
               ArmLayout& a);

// The pseudoknot term -knot * ln(p) (knot: the -KN factor).
double knotentropy(double knot, const KnotLink& k);

// What the energies of one model's microstates read again and again,
// computed once: hypohelixenergy of every hypohelix of every helix (each
// on first use), the mismatch tables and the loop terms in units of RT.
// Each value is the double its formula gives where it is needed. One per
// simulation: it starts again when it is handed another model.
class EnergyTables {
 public:
  // Starts again unless the tables hold the values of s (its sequence,
  // helix table and parameters); call before a resolution reads them.
  void use(const EnergyModel& s);
  // hypohelixenergy(s, start, b + c - start, len) of helix `helix`.
  double hypo(const EnergyModel& s, int helix, int start, int len);
  // The same through the row of the helix, fetched once for many calls: it
  // stays valid until the tables start again (use with another model).
  struct Row {
    double* value = nullptr;  // null: the helix is not tabulated
    uint8_t* known = nullptr;
    int a = 0, span = 0;
    // By 5' base p - a of a pair (p, q) of the helix: where a mismatch
    // table reads the pair as the outer pair of a hypohelix (pair type of
    // (q, p), then the combination of q + 1, p - 1: 16 * type + combination)
    // and as its inner pair ((p, q), then p + 1, q - 1).
    const int16_t* outer = nullptr;
    const int16_t* inner = nullptr;
  };
  Row row(const EnergyModel& s, int helix) {
    const Helix& hx = s.helices[helix];
    if (static_cast<size_t>(helix) < blocks_.size()) {
      const Block& b = blocks_[static_cast<size_t>(helix)];
      if (b.row.value && b.a == hx.a && b.b == hx.b && b.c == hx.c) return b.row;
    }
    return makerow(s, helix);
  }
  static double hypo(const EnergyModel& s, const Row& r, int helix, int start, int len) {
    const int at = start - r.a;
    if (!r.value || at < 0 || len < 1 || at + len > r.span) return computed(s, helix, start, len);
    const auto i = static_cast<size_t>(at * r.span - at * (at - 1) / 2 + (len - 1));
    if (!r.known[i]) {
      r.value[i] = computed(s, helix, start, len);
      r.known[i] = 1;
    }
    return r.value[i];
  }

  // table / RT, for each of the mismatch tables.
  enum Mismatch { kHairpin, kExterior, kInterior11, kInterior1n, kInterior23, kInterior, kTables };
  using Scaled = double[6][16];
  const Scaled& scaled(Mismatch t) const { return scaled_[t]; }
  // B + 1.77 ln n + C / n for B the hairpin, bulge or internal loop constant.
  enum Loop { kHairpinB, kBulgeB, kInternalB, kLoops };
  double loop(Loop b, int n) const {
    return n >= 1 && n < kLoopSizes ? loop_[b][n] : base_[b] + 1.77 * std::log(n) + loopc_ / n;
  }
  double manenergy() const { return manenergy_; }  // manenergy / RT

 private:
  // The helices whose hypohelices are tabulated; a longer helix is computed
  // each time (its table would be large and rarely read twice).
  static constexpr int kMaxSpan = 40;
  static double computed(const EnergyModel& s, int helix, int start, int len);
  static constexpr int kLoopSizes = 2 * kMaxSeq + 2;
  struct Block {
    int a = 0, b = 0, c = 0;    // the helix the values were made for
    std::vector<double> value;  // start - a, then len - 1: a triangle
    std::vector<uint8_t> known;
    std::vector<int16_t> outer, inner;
    Row row;  // the row over these (its value null until made)
  };
  Row makerow(const EnergyModel& s, int helix);
  std::vector<Block> blocks_;
  Sequence seq_{};
  const HelixTable* helices_ = nullptr;
  bool made_ = false;
  double RT_ = 0, alpha_ = 0, maxlength_ = 0, man_ = 0, manenergy_ = 0, loopc_ = 0;
  double base_[kLoops] = {};
  double scaled_[kTables][6][16] = {};
  double loop_[kLoops][kLoopSizes] = {};
};

// The same energies as microstateenergy, in time proportional to the
// hypohelices and the branches of their loops: the bases between two arms
// are counted at once, and the terms are read from t (in use for s).
// `a` must be q's layout from armlayout; its positions are filled here.
// rows: the rows of q's hypohelices' helices in t, in q's order.
void microstateenergy(const EnergyModel& s, Microstate& q, ArmLayout& a, const EnergyTables& t,
                      const EnergyTables::Row* rows);

}  // namespace tolvane
