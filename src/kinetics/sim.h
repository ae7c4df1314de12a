// Sim: the engine's whole record of one simulation: the parameters, the
// helix model, the window, store, cache, generators and run state. It holds
// no sink, colour, clock or text: what is shown of it the report writer
// (report/reporter.h) keeps and writes. Nothing the program uses lives in a
// static; several Sims can run side by side in one process. Only the top of
// the program sees it whole: the driver, the run loop and the report
// writers (which read it). The layers below work on the parts they are
// handed.
#pragma once
#include <vector>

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
  // The caller's record, with the EQ overrides: set up before the runs
  // (driver/pipeline.h), read only while they go on (through p).
  Params params;
  const Params& p = params;
  Sequence seq;                   // filled once by the driver
  UrunMask urun{};                // 1 = terminating U-run position
  HelixTable helices;             // replaced only when the helices are re-established
  RelationMatrix rel;
  InvolvementIndex inv;
  SolutionTable froots;
  FCache fcache;                  // F across windows and runs
  Window win;
  MacrostateStore store;
  ResolveWork work;
  RunState run;
  RngState rng;
  DrawFn drawer = nullptr;        // the -N generator pair, looked up at each run's start
  Counters counters;
  MacroCache cache;               // resolutions and neighbourhoods across windows
  // EQ mode's result: the listed macrostates (the first eqstates of the
  // ranking), best first, each with its microstates at hand.
  std::vector<const Macrostate*> eqranked;

  // Where the engine tells what happens: nothing is told until observe().
  RunObserver quiet;
  RunObserver* observer = &quiet;
  // What the observer listens to in the current run (asked at its start).
  Listening listen;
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
