// RunRecord: how one run ended, as its result line shows it, and the
// structure it ended in.
#pragma once
#include <string>

namespace tolvane {

struct RunRecord {
  bool terminated = false;   // the polymerase disengaged (else it ran off the end)
  char mark = 'x';           // ribosome mark at the end: 'x', 'r', 's'
  int xwin = 0, ywin = 0;    // final window (as printed in the run's result line)
  int iterations = 0;        // as printed ("after %d iterations")
  int overruns = 0, knots = 0;
  double simtime = 0;        // model time of the run
  std::string structure;     // final structure: the most probable microstate of the final
                             // macrostate in dot-bracket over the whole sequence length
                             // ('(' ')' nested pairs, '[' ']' for the pairs of pseudoknot stems)
};

struct Sim;
struct Macrostate;

// The most probable microstate of m (the first of equal weights) in
// dot-bracket over the whole sequence.
std::string dotbracket(const Sim& s, const Macrostate& m);
// The record of the run that has just ended (s.run, s.win as its result
// line shows them).
RunRecord runrecord(const Sim& s, bool terminated);

}  // namespace tolvane
