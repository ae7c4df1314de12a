// The program's stages, from the command line to the closing lines.
#pragma once

namespace tolvane {

struct Sim;

// Runs the whole program on argv; returns the process exit status.
int runprogram(Sim& s, int argc, const char* const* argv);
// Reads and encodes the first line of s.p.infile into s.seq. Returns 0 or
// -1 after its message (cannot open, too long, invalid letter).
int readsequence(Sim& s);
// Stores letter `ch` at position `pos`: lower case, u as t, and its code.
void encode(Sim& s, int pos, char ch);

}  // namespace tolvane
