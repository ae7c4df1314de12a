// Params: every tunable of one simulation, with its default (the command
// line that fills it is the driver's, driver/commandline.h).
#pragma once
#include <cstdint>
#include <string>

namespace tolvane {

inline constexpr const char* kVersion = "2.8.3";
inline constexpr int kMaxSeq = 299;       // longest accepted sequence
inline constexpr int kMaxHelices = 500;   // helix table capacity
inline constexpr int kMaxExcluded = 6;    // -X segments
inline constexpr int32_t kNoSeed = 20061954;  // -SV value meaning "seed from the clock"
// Twenty three-letter names, name k at offset 4k.
inline constexpr const char* kAminoAcids =
    "ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU LYS MET PHE PRO SER TRP THR TYR VAL";

struct Params {
  // files and output
  std::string infile;    // input sequence file
  std::string outfile;   // text report (stem + ".out" when not given)
  std::string htmlfile;  // HTML trajectory (stem + ".html" when j or html)
  int append = 0;        // -A: open the report for appending
  int out = 1;           // -O bits (common/outputbits.h)
  int html = 0;          // -OH bits (common/outputbits.h)
  int outindex = 0;      // -OI
  int outrel = 0;        // -OR 0 no, 1 sparse, 2 full
  int htmllines = 2000;  // -OL, 0 = no limit

  // helix model
  int H = 3;             // -H min helix length
  int HH = 3;            // -HH min hypohelix length
  int minloop = 3;       // -LMIN
  int maxloop = 50;      // -LMAX
  int maxbulge = 2;      // -PR
  int maxinternal = 2;   // -PS
  double alpha = 0.0;    // -AL
  double ml = 10.0;      // -ML
  double Bl = 6.5;       // -GLB
  double Bp = 4.0;       // -GLP
  double Bi = 0.0;       // -GLI
  double Cg = 5.0;       // -GLC
  double T = 310.0;      // -T kelvin
  double RT = 310.0 * 0.001986;  // energy unit, kcal/mol (derived)
  double knot = 0.0;     // -KN pseudoknot entropy factor; < 1e-8 = no pseudoknots
  int sort = 0;          // -R
  int manhelix = 0;      // -MN
  double manenergy = 0.0;  // -ME
  int manhh = 5;         // -MH
  int exstart[kMaxExcluded] = {};  // -X first position of each segment
  int exend[kMaxExcluded] = {};    // -X last position of each segment
  int nex = 0;                     // number of segments

  // U-runs
  int uralen = 5;        // -LURA
  double ufrac = 0.8;    // -U
  int ugap = 3;          // -UG
  int maxurun = 1;       // -UN

  // kinetics
  double lapo = 40.0;    // -LAPO
  double lari = 15.0;    // -LARI
  double laur = 10.0;    // -LAUR
  int polylen = 5;       // -LPOL
  int ribolen = 12;      // -LRIB
  int polstart = 13;     // -SP
  int ribstart = 1;      // -SR
  double conc = 0.5;     // -C
  double conc0 = 1.0;    // -CZ
  int aacid = 16;        // -D (TRP)
  int aacid2 = -1;       // -D2
  int aacid3 = -1;       // -D3
  double K = 1000.0;     // -K
  int ef = 1;            // -E bits: 1 symmetric, 2 q-factor
  double qf = 100.0;     // -Q
  int maxiter = 50000;   // -I
  int rng = 1;           // -N
  int32_t seed = kNoSeed;  // -SV
  int z = 0;             // -Z number of runs (0 = one run, no summary)

  // F formula
  double L1 = 27.1;      // -FL
  double p0 = 0.1826;    // -FP
  double r0 = 1.0;       // -FR
  double delta = 30.0;   // -FD
  double beta = 1.0;     // -B
  int fa = 0;            // -FA
  int fmode = 0;         // -FM

  // equilibrium mode
  int j = 0;             // -J
  int jf = 0;            // -JF
  int ji = 0;            // -JI
};

}  // namespace tolvane
