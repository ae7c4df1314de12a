// tolvane: co-transcriptional folding in transcription attenuation.
#include <memory>

#include "driver/program.h"
#include "driver/sim.h"

int main(int argc, char** argv) {
  auto sim = std::make_unique<tolvane::Sim>();
  return tolvane::runprogram(*sim, argc, argv);
}
