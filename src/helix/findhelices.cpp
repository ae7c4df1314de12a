// The helix search over the whole sequence, the energy of a helix as an
// isolated hairpin, and the -R orders of the helix table.
#include "helix/findhelices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "common/guard.h"
#include "helix/tables.h"

namespace tolvane {

namespace {

// Whether position pos lies inside one of the excluded segments.
bool excluded(const Params& p, int pos) {
  for (int k = 0; k < p.nex; ++k)
    if (p.exstart[k] <= pos && pos <= p.exend[k]) return true;
  return false;
}

bool canpair(const Sequence& q, int i, int j) { return pairtype(q, i, j) >= 0; }

}  // namespace

Outcome findhelices(const Params& p, const Sequence& q, HelixTable& helices, Excluded excl) {
  const int N = q.N;
  // Bounds in 64 bits: H, minloop and maxloop may be as large as an int.
  const int64_t H = p.minhelix, minloop = p.minloop, maxloop = p.maxloop;
  const int64_t ilast = N - minloop - H;
  if (H > ilast) return {};
  const bool honour = excl == Excluded::honoured && p.nex > 0;

  for (int64_t i64 = H; i64 <= ilast; ++i64) {
    const int i = static_cast<int>(i64);
    const int64_t jlast = std::min<int64_t>(i64 + maxloop, N - H);
    for (int64_t j64 = i64 + minloop + 1; j64 <= jlast; ++j64) {
      const int j = static_cast<int>(j64);
      if (!canpair(q, i, j)) continue;
      if (honour && (excluded(p, i) || excluded(p, j))) continue;
      // (i, j) is innermost unless the next pair inward still leaves a loop
      // of minloop bases (or that pair touches an excluded segment).
      if (canpair(q, i + 1, j - 1) && j64 - i64 - 3 >= minloop &&
          !(honour && (excluded(p, i + 1) || excluded(p, j - 1))))
        continue;
      int len = 1, a = i - 1, d = j + 1;
      while (a >= 1 && d <= N && canpair(q, a, d) && !(honour && (excluded(p, a) || excluded(p, d)))) {
        ++len;
        --a;
        ++d;
      }
      if (len < H) continue;
      if (helices.count() + 1 > kMaxHelices)
        return failure(Status::toomanyhelices, "Internal error - too many helices");
      guarded("FINDHELICES #1", [&] { helices.slot.emplace_back(); });
      Helix& h = helices.slot.back();
      h.a = a + 1;
      h.b = i;
      h.c = j;
      h.d = d - 1;
      helixenergy(p, q, h);
    }
  }
  return {};
}

void helixenergy(const Params& p, const Sequence& q, Helix& h) {
  const int n = h.c - h.b - 1;
  double sum = 0;  // kcal/mol
  int i = h.a, j = h.d;
  while (i < h.b) {
    if (h.b - i >= 3 && tandem(q, i, j)) {
      sum += kTandemBonus;
      i += 3;
      j -= 3;
    } else {
      sum += stack(q, i, j);
      ++i;
      --j;
    }
  }
  sum += mismatch(HairpinMismatch, q, h.b, h.c);
  // The outer end, read from outside as the pair (d, a).
  if (h.a > 1 && h.d < q.N) sum += mismatch(ExteriorMismatch, q, h.d, h.a);
  h.gstack = sum / p.RT - p.alpha * n / (n / p.maxlength + 1);
  h.gloop = 1.77 * std::log(n + 1) + p.loopb + p.loopc / (n + 1);
  h.g = h.gloop + h.gstack;
}

int comparehelices(int sort, const Helix& x, const Helix& y) {
  if (sort & 4) {
    if (x.g > y.g) return -1;
    if (x.g < y.g) return 1;
  }
  if (sort & 2) {
    const int lx = x.b - x.a, ly = y.b - y.a;
    if (lx > ly) return -1;
    if (lx < ly) return 1;
  }
  if (sort & 1) {
    if (x.a != y.a) return x.a < y.a ? -1 : 1;
    if (x.b != y.b) return x.b < y.b ? -1 : 1;
    if (x.c != y.c) return x.c < y.c ? -1 : 1;
    return x.d >= y.d ? 1 : -1;
  }
  if (x.b != y.b) return x.b < y.b ? -1 : 1;
  return x.c >= y.c ? 1 : -1;
}

void sorthelices(HelixTable& helices, int sort) {
  std::sort(helices.slot.begin() + 1, helices.slot.end(),
            [sort](const Helix& x, const Helix& y) { return comparehelices(sort, x, y) < 0; });
}

}  // namespace tolvane
