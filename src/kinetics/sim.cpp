// Sim: every field starts at its default; destruction frees the macrostates.
#include "kinetics/sim.h"

#include "macro/store.h"

namespace tolvane {

Sim::Sim() = default;

Sim::~Sim() { freemacros(store); }

}  // namespace tolvane
