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
inline constexpr int kAminoAcidCount = 20;

struct Params {
  // true in equilibrium mode (-J): the whole sequence wanders between
  // macrostates with structural events only
  bool eqmode() const { return eqstates != 0; }

  // files and output
  std::string infile;    // input sequence file
  std::string outfile;   // text report (stem + ".out" when not given)
  std::string htmlfile;  // HTML trajectory (stem + ".html" in eqmode or with html bits)
  int append = 0;        // -A: open the report for appending
  int out = 1;           // -O bits (common/outputbits.h)
  int html = 0;          // -OH bits (common/outputbits.h)
  int outindex = 0;      // -OI
  int outrel = 0;        // -OR 0 no, 1 sparse, 2 full
  int htmllines = 2000;  // -OL, 0 = no limit

  // helix model
  int minhelix = 3;                // -H minimum helix length
  int minhypo = 3;                 // -HH minimum hypohelix length
  int minloop = 3;                 // -LMIN
  int maxloop = 50;                // -LMAX
  int maxbulge = 2;                // -PR
  int maxinternal = 2;             // -PS
  double alpha = 0.0;              // -AL coefficient alpha of the helix energy
  double maxlength = 10.0;         // -ML constant "max length" of the helix energy
  double loopb = 6.5;              // -GLB constant B of the loop energy, hairpin loops
  double bulgeb = 4.0;             // -GLP constant B of the loop energy, bulges
  double internalb = 0.0;          // -GLI constant B of the loop energy, internal loops
  double loopc = 5.0;              // -GLC constant C of the loop energy
  double kelvin = 310.0;           // -T temperature
  double RT = 310.0 * 0.001986;    // energy unit, kcal/mol (derived from kelvin)
  double knot = 0.0;               // -KN pseudoknot entropy factor; < 1e-8 = no pseudoknots
  int sort = 0;                    // -R
  int manhelix = 0;                // -MN
  double manenergy = 0.0;          // -ME
  int manhh = 5;                   // -MH
  int exstart[kMaxExcluded] = {};  // -X first position of each segment
  int exend[kMaxExcluded] = {};    // -X last position of each segment
  int nex = 0;                     // number of segments

  // U-runs
  int uralen = 5;        // -LURA
  double ufrac = 0.8;    // -U
  int ugap = 3;          // -UG
  int maxurun = 1;       // -UN

  // kinetics
  double lapo = 40.0;           // -LAPO
  double lari = 15.0;           // -LARI
  double laur = 10.0;           // -LAUR
  int polylen = 5;              // -LPOL
  int ribolen = 12;             // -LRIB
  int polstart = 13;            // -SP
  int ribstart = 1;             // -SR
  double conc = 0.5;            // -C
  double conc0 = 1.0;           // -CZ
  int aacid = 16;               // -D (TRP)
  int aacid2 = -1;              // -D2
  int aacid3 = -1;              // -D3
  // -D<name>:<conc> (-D2, -D3): the slot's own concentration; < 0: none,
  // the slot's codons go at conc
  double aaconc[3] = {-1.0, -1.0, -1.0};
  double slowclosure = 1000.0;  // -K constant of slow closure
  int rateformula = 1;          // -E bits: 1 symmetric, 2 q-factor
  double qf = 100.0;            // -Q
  int maxiter = 50000;          // -I
  int generator = 1;            // -N random generator
  int32_t seed = kNoSeed;       // -SV
  int runs = 0;                 // -Z number of runs (0 = one run, no summary)

  // F formula
  double L1 = 27.1;     // -FL
  double p0 = 0.1826;   // -FP
  double r0 = 1.0;      // -FR
  double delta = 30.0;  // -FD
  double beta = 1.0;    // -B
  int fsimple = 0;      // -FA the simplified formula
  int fmode = 0;        // -FM 0 max, otherwise sum

  // equilibrium mode
  int eqstates = 0;            // -J number of macrostates listed; not 0 = eqmode()
  int eqbyfreq = 0;            // -JF rank by energy (0) or by frequency (1)
  int eqlast = 0;              // -JI analyse only the last n macrostate changes, 0 = all
};

}  // namespace tolvane
