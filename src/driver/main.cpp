// tolvane: co-transcriptional folding in transcription attenuation.
#include "driver/program.h"

int main(int argc, char** argv) { return tolvane::runprogram(argc, argv); }
