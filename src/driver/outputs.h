// Opening the output files of one run so that a failure destroys nothing:
// every output is opened (and created when missing) first, each is checked
// against the input file, and only when all of them are good is any of
// them truncated.
#pragma once
#include <cstdio>
#include <string>

#include "common/status.h"

namespace tolvane {

struct OutputNames {
  std::string input;   // the sequence file (never written)
  std::string report;  // opened for writing, or for appending with `append`
  bool append = false;
  std::string html;  // opened for reading and writing; empty: no HTML file
};

// Opens the report (and the HTML file) as fopen's "w" or "a" (and "w+")
// would, into report and html. On failure writes one message to console,
// leaves every file as it was (a file it created is removed again), sets
// both to null and fails with io:
//   Cannot open output file "%s"\n\n         the report cannot be opened
//   Cannot open html output file "%s"\n\n    the HTML file cannot be opened
//   Output file "%s" is the input file\n\n   an output is the input file on
//                                             disk, whatever its spelling
Outcome openoutputs(const OutputNames& names, FILE*& report, FILE*& html, FILE* console);

}  // namespace tolvane
