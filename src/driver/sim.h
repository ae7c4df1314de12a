// Sim: the whole state of one simulation. Nothing the program uses lives in
// a static; several Sims can run side by side in one process.
#pragma once
#include <array>
#include <cstdio>
#include <ctime>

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

using Clock = time_t (*)();
time_t wallclock();  // time(nullptr)

struct Sim {
  Params p;                       // written by setdefaults, parseargs, the EQ overrides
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

  // Output sinks. console is standard output, errout standard error; report
  // and html are opened by the driver (tests may hand in their own).
  FILE* console = stdout;
  FILE* errout = stderr;
  FILE* report = nullptr;
  FILE* html = nullptr;
  bool ownsfiles = false;  // the driver opened report/html and closes them
  // The report is a regular file of its own, written from its start: no
  // other stream of the program, and no other appending process, shares it,
  // so when its bytes leave the buffer shows in no output. The window lines
  // then go out with the next result line instead of one write each.
  bool reportalone = false;

  Clock now = wallclock;   // calendar seconds; tests set a fixed clock

  Sim();
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;
};

}  // namespace tolvane
