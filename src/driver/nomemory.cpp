// The fatal allocation-failure report.
#include "driver/nomemory.h"

#include <cstdio>
#include <cstdlib>

#include "driver/sim.h"
#include "report/format.h"

namespace tolvane {

void nomemory(Sim& s, const char* label) {
  outf(s.console, "***** No memory at the point %s *****\n\n", label);
  if (s.report) outf(s.report, "***** No memory at the point %s *****\n\n", label);
  std::fflush(nullptr);
  std::exit(1);
}

}  // namespace tolvane
