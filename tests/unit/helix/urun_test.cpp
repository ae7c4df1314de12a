// Terminating U-run marks.
#include <gtest/gtest.h>

#include <string>

#include "helix/urun.h"
#include "support/helixfixture.h"

namespace tolvane {
namespace {

// The mask of positions 1..N as "U" and ".".
std::string mask(const test::HelixSim& s) {
  std::string m;
  for (int p = 1; p <= s.seq.N; ++p) m += s.urun[static_cast<size_t>(p)] ? 'U' : '.';
  return m;
}

struct Case {
  const char* name;
  const char* seq;
  double ufrac;
  int uralen, ugap, maxurun;
  const char* want;
};

TEST(Uruns, Rules) {
  const Case cases[] = {
      {"no t at all", "acgacgacgacg", 0.8, 5, 3, 1, "............"},
      // Fraction rule: c t t t t and t t t t a hold 4 of 5 (0.8 + 1e-8 > 0.8);
      // longer windows hold less.
      {"fraction, four of five", "ccttttaccc", 0.8, 5, 3, 1, ".UUUUUU..."},
      {"fraction, three of five", "cctttaacc", 0.8, 5, 3, 1, "........."},
      {"fraction, uralen 3", "cctttaacc", 0.8, 3, 3, 1, "..UUU...."},
      // ufrac 1 still uses the fraction rule: only windows of t alone.
      {"fraction, ufrac 1", "cttatttttc", 1.0, 5, 3, 1, "....UUUUU."},
      // Count rule: at least ufrac t letters with gaps of at most ugap; the
      // span starts floor(ugap/2) before the first t and ends floor(ugap/2)
      // after j - l.
      {"count, stopped by a gap", "aatattaaaacc", 3.0, 5, 3, 1, ".UUUUUU....."},
      {"count, too few t", "aatattaaaacc", 4.0, 5, 3, 1, "............"},
      {"count, scan runs past N", "aatatcaa", 2.0, 5, 3, 1, ".UUUUUU."},
      {"count, ends capped at 1 and N", "tatt", 3.0, 5, 3, 1, "UUUU"},
      {"count, ugap 0", "ttatttc", 3.0, 5, 0, 1, "...UUU."},
      {"count, ugap 5", "acttaaaaattcc", 4.0, 5, 5, 1, "UUUUUUUUUUUUU"},
      {"count, ugap 4", "acttaaaaattcc", 4.0, 5, 4, 1, "............."},
      // floor(-1/2) is -1: the span p+1 .. j-l-1 is empty.
      {"count, negative odd ugap", "atttta", 2.0, 5, -1, 1, "......"},
      // Two runs: maxurun keeps the 3'-most ones.
      {"two runs, maxurun 1", "tttttcccccctttttc", 0.8, 5, 3, 1, "..........UUUUUUU"},
      {"two runs, maxurun 2", "tttttcccccctttttc", 0.8, 5, 3, 2, "UUUUUU....UUUUUUU"},
      {"two runs, maxurun 3", "tttttcccccctttttc", 0.8, 5, 3, 3, "UUUUUU....UUUUUUU"},
      {"count, two runs, maxurun 1", "ttttcccccctttt", 3.0, 5, 3, 1, ".........UUUUU"},
  };
  for (const Case& c : cases) {
    test::HelixSim s;
    test::setsequence(s, c.seq);
    s.params.ufrac = c.ufrac;
    s.params.uralen = c.uralen;
    s.params.ugap = c.ugap;
    s.params.maxurun = c.maxurun;
    s.urun.fill(1);  // the whole mask is cleared first
    uruns(s.p, s.seq, s.urun);
    EXPECT_EQ(mask(s), c.want) << c.name;
    EXPECT_EQ(s.urun[0], 0) << c.name;
    EXPECT_EQ(s.urun[static_cast<size_t>(s.seq.N) + 1], 0) << c.name;
  }
}

}  // namespace
}  // namespace tolvane
