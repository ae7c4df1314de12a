// The helices that can form inside the current window, and the rebuild of
// the helix set once the window covers every excluded segment.
#include "helix/window.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "helix/findhelices.h"
#include "helix/helixrelation.h"

namespace tolvane {

// Finds the helices whose innermost HH pairs fit between the window's edges, and builds the helix
// model they come from. buildwindowindex prepares one bit set of admitted helices per edge
// position; selectwindow intersects the sets of its two edges, or scans the table when the index
// does not match. helixmodel detects helices first, then derives involvement and relations from
// them.
void buildwindowindex(const HelixTable& helices, int HH, WindowIndex& ix) {
  ix = WindowIndex{};
  ix.HH = HH;
  ix.n = helices.count();
  // Bit 0 stays clear because helices count from 1, so n = 64 needs bit 64 and thus a second word.
  ix.words = static_cast<size_t>(ix.n) / 64 + 1;
  constexpr size_t edges = kMaxSeq + 2;
  ix.byx.assign(edges * ix.words, 0);
  ix.byy.assign(edges * ix.words, 0);
  const int64_t hh = HH;
  for (int k = 1; k <= ix.n; ++k) {
    const Helix& h = helices[k];
    const size_t word = static_cast<size_t>(k) / 64;
    const uint64_t bit = uint64_t{1} << (static_cast<size_t>(k) % 64);
    for (size_t e = 0; e < edges; ++e) {
      const int64_t edge = static_cast<int64_t>(e);
      // With HH = 3 and edge 10, b must be at least 12, so that b-2..b all lie inside.
      if (h.b >= edge + hh - 1) ix.byx[e * ix.words + word] |= bit;
      if (h.c <= edge - hh + 1) ix.byy[e * ix.words + word] |= bit;
    }
  }
}

int selectwindow(Window& w, const HelixTable& helices, int HH, const WindowIndex* ix) {
  w.tlist.clear();
  // Just HH and the helix count are compared, so replacing the table calls for a new index even
  // when the count stays equal.
  if (ix && ix->built() && ix->HH == HH && ix->n == helices.count() && w.xwin >= 0 &&
      w.xwin <= kMaxSeq + 1 && w.ywin >= 0 && w.ywin <= kMaxSeq + 1) {
    const uint64_t* a = ix->byx.data() + static_cast<size_t>(w.xwin) * ix->words;
    const uint64_t* b = ix->byy.data() + static_cast<size_t>(w.ywin) * ix->words;
    for (size_t k = 0; k < ix->words; ++k) {
      // Clearing the lowest set bit each time yields the numbers in ascending order, as the scan
      // below does.
      for (uint64_t bits = a[k] & b[k]; bits != 0; bits &= bits - 1)
        w.tlist.push_back(static_cast<int>(k * 64 + static_cast<size_t>(std::countr_zero(bits))));
    }
    return w.count();
  }
  const int64_t hh = HH;
  const int n = helices.count();
  for (int k = 1; k <= n; ++k) {
    const Helix& h = helices[k];
    // The innermost HH pairs must lie inside; the outer pairs may not.
    if (h.b >= w.xwin + hh - 1 && h.c <= w.ywin - hh + 1) w.tlist.push_back(k);
  }
  return w.count();
}

Outcome rebuildhelices(const Params& p, const Sequence& seq, HelixTable& helices,
                       InvolvementIndex& inv, RelationMatrix& rel, HelixTable& old) {
  old = HelixTable{};
  std::swap(old, helices);
  rel.clear();
  helices.clear();
  return helixmodel(p, seq, Excluded::honoured, helices, inv, rel);
}

Outcome helixmodel(const Params& p, const Sequence& seq, Excluded excluded, HelixTable& helices,
                   InvolvementIndex& inv, RelationMatrix& rel) {
  // A failure returns before inv and rel are filled.
  if (Outcome found = findhelices(p, seq, helices, excluded); !found.ok()) return found;
  if (helices.count() == 0) return failure(Status::nohelices, "No helices found");
  involvement(seq, helices, inv);
  helixrelation(p, helices, rel);
  return {};
}

}  // namespace tolvane
