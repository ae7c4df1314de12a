// Sim: construction puts every field to its default; destruction closes the
// files the driver opened.
#include "driver/sim.h"

#include "macro/store.h"

namespace tolvane {

time_t wallclock() { return std::time(nullptr); }

Sim::Sim() { setdefaults(*this); }

Sim::~Sim() {
  freemacros(*this);
  if (ownsfiles) {
    if (report) std::fclose(report);
    if (html) std::fclose(html);
  }
}

}  // namespace tolvane
