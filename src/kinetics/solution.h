// The table of roots x(n, l) of tan(n x) * beta * x * l = 2, and F.
#pragma once
#include <vector>

#include "common/params.h"
#include "helix/helix.h"
#include "helix/window.h"
#include "macro/context.h"
#include "macro/macrostate.h"

namespace tolvane {

struct SolutionTable {
  bool built = false;
  int nlo = 0;      // first row: HH at build time
  int llo = 0;      // first column: minloop at build time
  // rows n = nlo..64, columns l = llo..256; a cell is worked out when it is
  // first asked for (NaN until then)
  std::vector<std::vector<double>> rows;
  double beta = 0;  // beta at build time: every cell is worked out with it

  // What F makes of the cells, kept as it is first worked out (NaN until
  // then), each for the parameters noted beside it (a change starts it
  // afresh): per cell, 1 + d^2 for a stem of one segment (d from the cell's
  // root, p0, L1 and the F form); per distance r, delta * exp(-r / r0).
  std::vector<std::vector<double>> single;
  double singlep0 = 0, singleL1 = 0;
  int singlefsimple = 0;
  bool singleset = false;
  std::vector<double> decay;  // index r + kDecayOffset
  double decaydelta = 0, decayr0 = 0;
  bool decayset = false;
  static constexpr int kDecayOffset = 512;
};

// F by the microstates it was worked out from and the polymerase's
// position: a macrostate of a later window (or run) with the same shared
// microstates and the same ywin has the same F. Each entry holds its
// microstates (their block stays while the entry does); the whole is
// emptied when it holds too many or too large blocks, when the helix
// table changes and when a parameter F reads does.
class FCache {
 public:
  FCache() = default;
  FCache(const FCache&) = delete;
  FCache& operator=(const FCache&) = delete;

  // The kept F of these microstates at this ywin (and hypohelix count), or
  // null.
  const double* find(const MicroList& list, int ywin, int hypohelices) const;
  // Keeps F (the list must be frozen).
  void put(const MicroList& list, int ywin, int hypohelices, double F);
  void clear();
  // Empties the cache when a parameter F reads differs from those it was
  // filled with.
  void use(const Params& p);
  size_t size() const { return used_; }

 private:
  struct Entry {
    const void* block = nullptr;  // null: a free slot
    int ywin = 0;
    int hypohelices = 0;
    double F = 0;
  };
  size_t slot(const void* block, int ywin, int hypohelices) const;
  std::vector<Entry> slots_;
  std::vector<size_t> filled_;  // the slots in use
  std::vector<MicroList> held_;  // their microstates, one per entry
  size_t used_ = 0;
  size_t bytes_ = 0;  // of the held blocks, each counted per entry
  std::vector<double> params_;
};

// What F is computed from: the parameters, the helix table and the window
// (read), the table of roots (built on first use), and the observer told
// of the warnings.
struct FModel {
  const Params& p;
  const HelixTable& helices;
  const Window& win;
  SolutionTable& froots;
  MacroObserver* observer;
};

// The terms of F as fvalue computes them, for the step trace.
class FTrace {
 public:
  virtual ~FTrace() = default;
  virtual void begin() = 0;                                    // before the first microstate
  virtual void microstate() = 0;                               // a microstate begins
  virtual void term(double fk, double pv, double pb, int r) = 0;  // one stem of it
  virtual void microend(double Fs, double weight) = 0;         // its F and weight
  virtual void end(double F) = 0;                              // the macrostate's F
};

// The root for stem length n and loop length l (see the table above);
// pi/2/n when |beta| < 1e-8; 0 with the bad-cell message outside the table.
double solution(FModel& s, int n, int l);
// The attenuation F of macrostate m at the current window; its terms go to
// trace when it is not null.
double fvalue(FModel& s, const Macrostate& m, FTrace* trace);

}  // namespace tolvane
