// The codon check against the standard genetic code, the rates it sets,
// and codons at the sequence end.
#include <gtest/gtest.h>

#include <string>

#include "kinetics/sim.h"
#include "kinetics/ribosome.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// NCBI translation table 1 in its usual layout: codon k has first base
// kBase1[k], second kBase2[k], third kBase3[k], and amino acid kAas[k].
constexpr const char* kAas =
    "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
constexpr const char* kBase1 =
    "TTTTTTTTTTTTTTTTCCCCCCCCCCCCCCCCAAAAAAAAAAAAAAAAGGGGGGGGGGGGGGGG";
constexpr const char* kBase2 =
    "TTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGG";
constexpr const char* kBase3 =
    "TCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAG";
// One-letter codes in the order of the program's amino-acid name list.
constexpr const char* kOneLetter = "ARNDCQEGHILKMFPSWTYV";

TEST(Checkcodon, EveryCodonOfTheStandardCode) {
  test::TestSim ts;
  Sim& s = *ts;
  for (int k = 0; k < 64; ++k) {
    std::string codon{kBase1[k], kBase2[k], kBase3[k]};
    test::setsequence(s, "a" + codon + "a");
    for (int aa = 0; aa < 20; ++aa) {
      s.params.aacid = aa;
      int got = checkcodon(s.p, s.seq, s.run, 2);
      if (kAas[k] == '*') {
        EXPECT_EQ(got, -1) << codon;
        EXPECT_EQ(s.run.mark, 's') << codon;
        EXPECT_EQ(s.run.ribrate, 0.0) << codon;
      } else if (kAas[k] == kOneLetter[aa]) {
        EXPECT_EQ(got, 1) << codon << " aa " << aa;
        EXPECT_EQ(s.run.mark, 'r') << codon << " aa " << aa;
      } else {
        EXPECT_EQ(got, 0) << codon << " aa " << aa;
        EXPECT_EQ(s.run.mark, 'x') << codon << " aa " << aa;
        EXPECT_EQ(s.run.ribrate, 15.0);
      }
    }
  }
}

TEST(Checkcodon, RegulatingRateAndSecondThirdAminoAcids) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setsequence(s, "tgggccaaa");
  // Defaults: TRP regulates at 15 * 0.5 / 1.5 = 5.
  EXPECT_EQ(checkcodon(s.p, s.seq, s.run, 1), 1);
  EXPECT_EQ(s.run.mark, 'r');
  EXPECT_DOUBLE_EQ(s.run.ribrate, 5.0);
  // LEU does not code tgg.
  s.params.aacid = 10;
  EXPECT_EQ(checkcodon(s.p, s.seq, s.run, 1), 0);
  EXPECT_EQ(s.run.mark, 'x');
  EXPECT_EQ(s.run.ribrate, 15.0);
  // -DLEU -D2ALA: gcc regulates; so does -D3ALA alone behind two others.
  EXPECT_EQ(checkcodon(s.p, s.seq, s.run, 4), 0);
  s.params.aacid2 = 0;
  EXPECT_EQ(checkcodon(s.p, s.seq, s.run, 4), 1);
  s.params.aacid2 = 11;  // LYS
  s.params.aacid3 = 0;
  EXPECT_EQ(checkcodon(s.p, s.seq, s.run, 4), 1);
  EXPECT_EQ(checkcodon(s.p, s.seq, s.run, 7), 1);  // aaa: LYS as the second one
  // conc equal to conc0 halves lari; conc 0 stalls.
  s.params.conc = 2.0;
  s.params.conc0 = 2.0;
  s.params.lari = 7.0;
  checkcodon(s.p, s.seq, s.run, 4);
  EXPECT_EQ(s.run.ribrate, 3.5);
  s.params.conc = 0;
  checkcodon(s.p, s.seq, s.run, 4);
  EXPECT_EQ(s.run.ribrate, 0.0);
  EXPECT_EQ(s.run.mark, 'r');
}

TEST(Checkcodon, CodonsAtTheSequenceEnd) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setsequence(s, "aatga");
  // A stop codon that ends on the last base counts.
  EXPECT_EQ(checkcodon(s.p, s.seq, s.run, 3), -1);
  EXPECT_EQ(s.run.mark, 's');
  // One reaching past the end is free, whatever its visible letters.
  for (int p : {4, 5, 6, 40, 0}) {
    s.run.mark = 's';
    s.run.ribrate = 0;
    EXPECT_EQ(checkcodon(s.p, s.seq, s.run, p), 0) << p;
    EXPECT_EQ(s.run.mark, 'x') << p;
    EXPECT_EQ(s.run.ribrate, 15.0) << p;
  }
  test::setsequence(s, "tg");
  EXPECT_EQ(checkcodon(s.p, s.seq, s.run, 1), 0);
}

}  // namespace
}  // namespace tolvane
