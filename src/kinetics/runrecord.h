// RunRecord: how one run ended, as its result line shows it, and the
// structure it ended in.
#pragma once
#include <string>
#include <vector>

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

// One microstate of a macrostate of EQ mode's ranking.
struct EqMicrostate {
  double g = 0;           // free energy, kcal/mol
  double weight = 0;      // Boltzmann probability within the macrostate
  std::string structure;  // dot-bracket over the whole sequence
};

// One macrostate of EQ mode's ranking, as the HTML listing shows it.
struct EqState {
  std::vector<int> helices;  // its helix list: signed bracket entries, 5' to 3'
  double G = 0;              // free energy, kcal/mol
  int visits = 0;            // visits over the whole walk
  int eqvisits = 0;          // visits inside the analysis window (the ranking's key)
  double p = 0;              // the listing's p: visits / the analysis window
  int pseudoknots = 0;
  std::string structure;     // its most probable microstate in dot-bracket
  std::vector<EqMicrostate> microstates;  // newest first, as listed
};

struct Sim;
struct Macrostate;
struct Microstate;

// The most probable microstate of m (the first of equal weights) in
// dot-bracket over the whole sequence.
std::string dotbracket(const Sim& s, const Macrostate& m);
// Microstate q of m in dot-bracket.
std::string dotbracket(const Sim& s, const Macrostate& m, const Microstate& q);
// m as a macrostate of EQ mode's ranking.
EqState eqstate(const Sim& s, const Macrostate& m);
// The record of the run that has just ended (s.run, s.win as its result
// line shows them).
RunRecord runrecord(const Sim& s, bool terminated);

}  // namespace tolvane
