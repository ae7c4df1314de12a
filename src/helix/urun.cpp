// Marking the terminating U-runs: the T-rich stretches on which the
// polymerase may disengage.
#include "helix/urun.h"

#include <algorithm>
#include <cstdint>

namespace tolvane {

namespace {

// What the rules read and write.
struct Marking {
  const Params& p;
  const Sequence& seq;
  UrunMask& urun;
};

// Fraction rule: every window of at least uralen letters whose share of t
// exceeds ufrac (with a small tolerance) is marked.
void fractionrule(Marking& s) {
  const Sequence& q = s.seq;
  const int N = q.N;
  int tcount[301] = {};  // t letters among positions 1..p
  for (int p = 1; p <= N; ++p) tcount[p] = tcount[p - 1] + (q.text[p] == 't' ? 1 : 0);
  // A window of no letters marks nothing.
  for (int w = std::max(s.p.uralen, 1); w <= N; ++w) {
    for (int i = 0; i + w <= N; ++i) {
      const int count = tcount[i + w] - tcount[i];
      if (static_cast<double>(count) / w + 1e-8 > s.p.ufrac)
        for (int m = i + 1; m <= i + w; ++m) s.urun[static_cast<size_t>(m)] = 1;
    }
  }
}

// Count rule: a run of at least ufrac t letters whose gaps of other letters
// stay within ugap, widened by half a gap at each end.
void countrule(Marking& s) {
  const Sequence& q = s.seq;
  const int N = q.N;
  const int64_t ugap = s.p.ugap;
  const int64_t half = ugap >= 0 ? ugap / 2 : -((-ugap + 1) / 2);  // floor(ugap / 2)
  int p = 1;
  while (p <= N) {
    if (q.text[p] != 't') {
      ++p;
      continue;
    }
    int k = 1;  // t letters of the run
    int l = 0;  // other letters since the last t
    int j = p + 1;
    for (; j <= N; ++j) {
      if (q.text[j] == 't') {
        ++k;
        l = 0;
      } else {
        ++l;
      }
      if (l > ugap) break;
    }
    if (k >= s.p.ufrac - 1e-8) {
      const int64_t from = std::max<int64_t>(1, p - half);
      const int64_t to = std::min<int64_t>(N, j - l + half);
      for (int64_t m = from; m <= to; ++m) s.urun[static_cast<size_t>(m)] = 1;
    }
    p = j + 1;
  }
}

// Clears every run but the last maxurun (runs are maximal stretches of
// marked positions).
void keeplast(Marking& s) {
  int m = s.seq.N;
  while (m >= 1 && !s.urun[static_cast<size_t>(m)]) --m;
  for (int r = 0; r < s.p.maxurun && m >= 1; ++r) {
    while (m >= 1 && s.urun[static_cast<size_t>(m)]) --m;
    while (m >= 1 && !s.urun[static_cast<size_t>(m)]) --m;
  }
  for (; m >= 1; --m) s.urun[static_cast<size_t>(m)] = 0;
}

}  // namespace

void uruns(const Params& p, const Sequence& seq, UrunMask& urun) {
  Marking s{p, seq, urun};
  s.urun.fill(0);
  if (s.p.ufrac <= 1)
    fractionrule(s);
  else
    countrule(s);
  keeplast(s);
}

}  // namespace tolvane
