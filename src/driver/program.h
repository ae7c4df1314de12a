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
};

// Opens the report (appended to with -A) and, with -J or -OH, the HTML file
// ("w+"). Fails with io after the message on console.
Outcome openfiles(const Params& p, OutputFiles& files, FILE* console);
// The sinks of the program: its streams and clock, the opened files, and
// the HTML post-processing by name (the temporary file: report name + ".tmp").
Sinks programsinks(const Params& p, const OutputFiles& files, const ProgramIO& io);

// Runs the whole program on argv; returns the process exit status (0..255).
[[nodiscard]] int runprogram(int argc, const char* const* argv, const ProgramIO& io = {});
// Reads and encodes the first line of the file `name` into seq. Fails with
// badinput after its message on console (cannot open, too long, invalid
// letter).
Outcome readsequence(const std::string& name, Sequence& seq, FILE* console);
// Stores letter `ch` at position `pos`: lower case, u as t, and its code.
void encode(Sequence& seq, int pos, char ch);

}  // namespace tolvane
