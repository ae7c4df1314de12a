// The program: the command line, the files, then the library entry point.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/status.h"
#include "common/params.h"
#include "common/sequence.h"
#include "driver/simulation.h"

namespace tolvane {

// The process's own streams and clock.
struct ProgramIO {
  FILE* console = stdout;
  FILE* errout = stderr;
  Clock now = wallclock;
  EngineLimits limits;  // the engine's capacities (tests lower them)
};

// The report and HTML streams the program opens for one simulation, closed
// when it goes.
struct OutputFiles {
  FILE* report = nullptr;
  FILE* html = nullptr;
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  ~OutputFiles();
  // Closes both; a failure (the last of a buffer could not be written)
  // gives "Cannot write output file \"%s\"\n\n" on console and io.
  Outcome close(const Params& p, FILE* console);
};

// Opens the report (appended to with -A) and, with -J or -OH, the HTML file
// ("w+"), every one before truncating any, none of them the input file
// (driver/outputs.h). Fails with io after the message on console, every
// file as it was.
Outcome openfiles(const Params& p, OutputFiles& files, FILE* console);
// The sinks of the program: its streams and clock, the opened files, and
// the names of the files (for the messages and the HTML post-processing).
Sinks programsinks(const Params& p, const OutputFiles& files, const ProgramIO& io);

// Runs the whole program on argv; returns the process exit status (0..255).
[[nodiscard]] int runprogram(int argc, const char* const* argv, const ProgramIO& io = {});
// Reads and encodes the first line of the file `name` into seq. Fails with
// badinput after its message on console (cannot open, too long, invalid
// letter). When further lines hold anything but line ends, a warning with
// their number goes to errout (may be null).
Outcome readsequence(const std::string& name, Sequence& seq, FILE* console,
                     FILE* errout = nullptr);
// Stores letter `ch` at position `pos`: lower case, u as t, and its code.
void encode(Sequence& seq, int pos, char ch);

}  // namespace tolvane
