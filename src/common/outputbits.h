// The bits of -O (report and console output) and -OH (HTML trajectory),
// named once for every part of the program that reads them.
#pragma once

namespace tolvane {

namespace outbit {
inline constexpr int digest = 1;       // window statistics lines instead of the trace
inline constexpr int helices = 2;      // the helix list (with -OI index, -OR relations)
inline constexpr int windowlist = 4;   // the helices of each window
inline constexpr int macro = 8;        // each resolved macrostate's bracket line
inline constexpr int micro = 16;       // and its microstates
inline constexpr int steps = 32;       // the step trace: rates, draws, events, F terms
}  // namespace outbit

namespace htmlbit {
inline constexpr int labels = 1;    // helix labels, the F value on a U-run
inline constexpr int diagram = 2;   // the diagram of each macrostate line
inline constexpr int unique = 4;    // post-processing drops repeated cycles
inline constexpr int fresh = 8;     // only macrostates with a helix not shown before, and
                                    // each run's final macrostate after its result line
inline constexpr int onemicro = 16; // only the first microstate of a diagram
inline constexpr int finals = 32;   // only the final macrostates, numbered by run
}  // namespace htmlbit

}  // namespace tolvane
