// Sim: the whole state of one simulation. Nothing the program uses lives in
// a static; several Sims can run side by side in one process.
#pragma once
#include <array>
#include <cstdio>
#include <ctime>
#include <string>

#include "common/clock.h"
#include "driver/params.h"
#include "driver/sequence.h"
#include "helix/helix.h"
#include "helix/relation.h"
#include "helix/window.h"
#include "kinetics/rng.h"
#include "kinetics/runstate.h"
#include "kinetics/solution.h"
#include "macro/resolvework.h"
#include "macro/store.h"

namespace tolvane {

struct Sim {
  Params p;                       // the caller's record, with the EQ overrides
  Sequence seq;                   // filled once by the driver
  std::array<unsigned char, 300> urun{};  // UrunMask: 1 = terminating U-run position
  HelixTable helices;             // replaced only by reestablish
  RelationMatrix rel;
  InvolvementIndex inv;
  SolutionTable froots;
  Window win;
  MacrostateStore store;
  ResolveWork work;
  RunState run;
  RngState rng;
  Counters counters;
  std::array<int, 16> colourslots{};  // HTML colour slot owners, 1..15 used

  // Output sinks (not owned). console is standard output, errout standard
  // error; report and html are opened by the caller (tests hand in their own).
  FILE* console = stdout;
  FILE* errout = stderr;
  FILE* report = nullptr;
  FILE* html = nullptr;

  std::string failure;     // the console line of the internal error that ended the program
  int failcode = 0;        // and its number

  Clock now = wallclock;   // calendar seconds; tests set a fixed clock

  Sim();
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;
};

}  // namespace tolvane
