// Sim: the whole record of one simulation. Nothing the program uses lives in
// a static; several Sims can run side by side in one process. Only the top
// of the program sees it whole: the driver, the run loop and the report
// writers. The layers below work on the parts they are handed.
#pragma once
#include <array>
#include <cstdio>
#include <string>

#include "common/clock.h"
#include "common/params.h"
#include "common/sequence.h"
#include "helix/helix.h"
#include "helix/relation.h"
#include "helix/urun.h"
#include "helix/window.h"
#include "kinetics/observer.h"
#include "kinetics/rng.h"
#include "kinetics/runstate.h"
#include "kinetics/solution.h"
#include "macro/context.h"
#include "macro/energy.h"
#include "macro/resolvework.h"
#include "macro/store.h"

namespace tolvane {

struct Sim {
  Params p;                       // the caller's record, with the EQ overrides
  Sequence seq;                   // filled once by the driver
  UrunMask urun{};                // 1 = terminating U-run position
  HelixTable helices;             // replaced only when the helices are re-established
  RelationMatrix rel;
  InvolvementIndex inv;
  SolutionTable froots;
  Window win;
  MacrostateStore store;
  ResolveWork work;
  RunState run;
  RngState rng;
  Counters counters;
  MacroCache cache;               // resolutions and neighbourhoods across windows
  std::array<int, 16> colourslots{};  // HTML colour slot owners, 1..15 used

  // Output sinks (not owned). console is standard output, errout standard
  // error; report and html are opened by the caller (tests hand in their own).
  FILE* console = stdout;
  FILE* errout = stderr;
  FILE* report = nullptr;
  FILE* html = nullptr;

  Clock now = wallclock;   // calendar seconds; tests set a fixed clock

  // Where the engine tells what happens: nothing is told until observe().
  RunObserver quiet;
  RunObserver* observer = &quiet;
  // The parts the macrostate engine and the F computation work on.
  MacroContext macro{p, seq, helices, rel, win, store, work, counters, cache, &quiet};
  FModel fmodel{p, helices, win, froots, &quiet};

  Sim();
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  // Makes o the observer of everything this simulation does.
  void observe(RunObserver& o) {
    observer = &o;
    macro.observer = &o;
    fmodel.observer = &o;
  }
  // The energy model of the helix table.
  EnergyModel energy() const { return {p, seq, helices}; }
};

}  // namespace tolvane
