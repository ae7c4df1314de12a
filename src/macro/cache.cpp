// The resolution and neighbourhood cache: entry sizes and insertion.
#include "macro/cache.h"

#include <algorithm>

namespace tolvane {

namespace {

// What one heap block costs beyond its bytes (the allocator's header).
constexpr size_t kBlockOverhead = 16;
// A shared entry's count of holders, in a block of its own: what a pin
// keeps of an entry the cache has dropped.
constexpr size_t kHolderBlock = 3 * sizeof(void*) + kBlockOverhead;

}  // namespace

size_t microbytes(const MicroList& l) { return l.bytes(); }

bool NeighbourOp::describe(const Brackets& from, int nfrom, const Brackets& list, int n) {
  dropped = 0;
  at[0] = at[1] = -1;
  in[0] = in[1] = 0;
  nbrackets = static_cast<int8_t>(n);
  const int16_t* f = from.data();
  const int16_t* l = list.data();
  // A plus candidate holds the macrostate's list as a subsequence, a minus
  // candidate is one of it: either way matched greedily, entry by entry.
  int src = 0;
  if (n == nfrom + 2 && n <= kMaxBrackets) {
    int puts = 0;
    for (int i = 0; i < n; ++i) {
      if (src < nfrom && l[i] == f[src]) {
        ++src;
      } else {
        if (puts >= 2) return false;
        in[puts] = l[i];
        at[puts] = static_cast<int8_t>(i);
        ++puts;
      }
    }
    return src == nfrom;
  }
  if (n < 0 || n > nfrom || nfrom > kMaxBrackets) return false;
  int i = 0;
  for (; src < nfrom; ++src) {
    if (i < n && f[src] == l[i])
      ++i;
    else
      dropped |= uint32_t{1} << src;
  }
  return i == n;
}

void NeighbourOp::list(const Brackets& from, Brackets& out) const {
  int src = 0;
  const int n = nbrackets;
  for (int i = 0; i < n; ++i) {
    if (i == at[0]) {
      out[static_cast<size_t>(i)] = in[0];
    } else if (i == at[1]) {
      out[static_cast<size_t>(i)] = in[1];
    } else {
      while ((dropped >> src) & 1) ++src;
      out[static_cast<size_t>(i)] = from[static_cast<size_t>(src++)];
    }
  }
  std::fill(out.begin() + n, out.end(), int16_t{0});
}

void MacroCache::putresolution(std::shared_ptr<const Resolution> r) {
  // The entry with its count of holders, its microstates' block, and its
  // energies with theirs.
  size_t bytes = sizeof(Resolution) + kHolderBlock + 2 * kBlockOverhead + microbytes(r->microstates);
  if (r->energies) bytes += r->energies.size() * sizeof(MicroEnergy) + 2 * kBlockOverhead;
  resolutions_.insert(std::move(r), bytes);
  neighbourhoods_.trim(neighbourroom());
}

void MacroCache::putneighbourhood(std::shared_ptr<const Neighbourhood> n) {
  const size_t bytes =
      sizeof(Neighbourhood) + 2 * kBlockOverhead + n->ops.capacity() * (sizeof(NeighbourOp) + kHolderBlock);
  neighbourhoods_.setbudget(neighbourroom());
  neighbourhoods_.insert(std::move(n), bytes);
}

}  // namespace tolvane
