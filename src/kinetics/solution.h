// The table of roots x(n, l) of tan(n x) * beta * x * l = 2, and F.
#pragma once
#include <vector>

namespace tolvane {

struct Sim;
struct Macrostate;

struct SolutionTable {
  bool built = false;
  int nlo = 0;      // first row: HH at build time
  int llo = 0;      // first column: minloop at build time
  // rows n = nlo..64, columns l = llo..256; a cell is worked out when it is
  // first asked for (NaN until then)
  std::vector<std::vector<double>> rows;
  double beta = 0;  // beta at build time: every cell is worked out with it
};

// The root for stem length n and loop length l (see the table above);
// pi/2/n when |beta| < 1e-8; 0 with the bad-cell message outside the table.
double solution(Sim& s, int n, int l);
// The attenuation F of macrostate m at the current window; writes the F
// trace into the report when bit 32 of out is set.
double fvalue(Sim& s, const Macrostate& m);

}  // namespace tolvane
