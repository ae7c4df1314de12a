// The ribosome's codon check: stop codons first, then the codons of up to
// three regulating amino acids, else a free codon.
#include "kinetics/ribosome.h"

#include <cstring>


namespace tolvane {
namespace {

constexpr const char* kStopCodons[3] = {"tga", "tag", "taa"};

// The standard genetic code, one row per amino acid in the order of the
// name list (ALA 0 .. VAL 19, TRP 16 before THR 17); unused slots are null.
constexpr const char* kCodonTable[20][6] = {
    {"gct", "gcc", "gca", "gcg", nullptr, nullptr},  // ALA
    {"cgt", "cgc", "cga", "cgg", "aga", "agg"},      // ARG
    {"aat", "aac", nullptr, nullptr, nullptr, nullptr},  // ASN
    {"gat", "gac", nullptr, nullptr, nullptr, nullptr},  // ASP
    {"tgt", "tgc", nullptr, nullptr, nullptr, nullptr},  // CYS
    {"caa", "cag", nullptr, nullptr, nullptr, nullptr},  // GLN
    {"gaa", "gag", nullptr, nullptr, nullptr, nullptr},  // GLU
    {"ggt", "ggc", "gga", "ggg", nullptr, nullptr},  // GLY
    {"cat", "cac", nullptr, nullptr, nullptr, nullptr},  // HIS
    {"att", "atc", "ata", nullptr, nullptr, nullptr},    // ILE
    {"tta", "ttg", "ctt", "ctc", "cta", "ctg"},      // LEU
    {"aaa", "aag", nullptr, nullptr, nullptr, nullptr},  // LYS
    {"atg", nullptr, nullptr, nullptr, nullptr, nullptr},  // MET
    {"ttt", "ttc", nullptr, nullptr, nullptr, nullptr},  // PHE
    {"cct", "ccc", "cca", "ccg", nullptr, nullptr},  // PRO
    {"tct", "tcc", "tca", "tcg", "agt", "agc"},      // SER
    {"tgg", nullptr, nullptr, nullptr, nullptr, nullptr},  // TRP
    {"act", "acc", "aca", "acg", nullptr, nullptr},  // THR
    {"tat", "tac", nullptr, nullptr, nullptr, nullptr},  // TYR
    {"gtt", "gtc", "gta", "gtg", nullptr, nullptr},  // VAL
};

bool codes(int aa, const char* codon) {
  if (aa < 0 || aa >= 20) return false;
  for (const char* c : kCodonTable[aa]) {
    if (c && std::strncmp(c, codon, 3) == 0) return true;
  }
  return false;
}

// What the check reads and writes.
struct Ribosome {
  const Params& p;
  const Sequence& seq;
  RunState& run;
};

}  // namespace

int codonkind(const Params& p, const Sequence& seq, int pos) {
  // A codon that does not lie wholly inside the sequence is free.
  if (pos < 1 || pos + 2 > seq.N) return 0;
  const char* codon = &seq.text[pos];
  for (const char* stop : kStopCodons)
    if (std::strncmp(stop, codon, 3) == 0) return -1;
  const bool regulating = codes(p.aacid, codon) || (p.aacid2 != -1 && codes(p.aacid2, codon)) ||
                          (p.aacid3 != -1 && codes(p.aacid3, codon));
  return regulating ? 1 : 0;
}

int checkcodon(const Params& params, const Sequence& seq, RunState& run, int p) {
  Ribosome s{params, seq, run};
  const int kind = codonkind(params, seq, p);
  if (kind < 0) {
    s.run.ribrate = 0;
    s.run.mark = 's';
    return -1;
  }
  s.run.ribrate = s.p.lari;
  s.run.mark = 'x';
  if (kind == 0) return 0;
  s.run.mark = 'r';
  s.run.ribrate = s.p.lari * s.p.conc / (s.p.conc + s.p.conc0);
  return 1;
}

}  // namespace tolvane
