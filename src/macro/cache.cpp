// The resolution and neighbourhood cache: entry sizes and insertion.
#include "macro/cache.h"

namespace tolvane {

namespace {

// What one heap block costs beyond its bytes (the allocator's header).
constexpr size_t kBlockOverhead = 16;

}  // namespace

size_t microbytes(const MicroList& l) { return l.bytes(); }

void MacroCache::putresolution(std::shared_ptr<const Resolution> r) {
  // The entry with its count of holders, its microstates' block, and its
  // energies with theirs.
  size_t bytes = sizeof(Resolution) + 2 * kBlockOverhead + microbytes(r->microstates);
  if (r->energies) bytes += r->energies.size() * sizeof(MicroEnergy) + 2 * kBlockOverhead;
  resolutions_.insert(std::move(r), bytes);
}

void MacroCache::putneighbourhood(std::shared_ptr<const Neighbourhood> n) {
  const size_t bytes =
      sizeof(Neighbourhood) + 2 * kBlockOverhead + n->ops.capacity() * sizeof(NeighbourOp);
  neighbourhoods_.insert(std::move(n), bytes);
}

}  // namespace tolvane
