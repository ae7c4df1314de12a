// The microstate list: building it, and freezing it into one block.
#include "macro/macrostate.h"

#include <new>

#include "common/check.h"

namespace tolvane {

// Microstates are gathered oldest first in a heap-allocated vector, then packed with their
// hypohelices and links into one block shared by a holder count. The single word p_ tells the two
// forms apart, its low bit marking the vector. emplace_front starts or extends the vector and
// freeze turns it into a block, while assemble builds the block straight from flat arrays. Both
// rebase the pointers between hypohelices and links onto the copies. Readers walk either form
// backwards, so the newest comes first.
static_assert(sizeof(MicroList::iterator) > 0);

// Appends at the vector's end, which reverse iteration presents as the front. A block has no room
// to grow and may have other holders, so a frozen list is refused.
Microstate& MicroList::emplace_front() {
  TOLVANE_CHECK(p_ == 0 || building() != nullptr);
  if (!building()) set(new std::vector<Microstate>);
  return building()->emplace_back();
}

Microstate& MicroList::front() {
  TOLVANE_CHECK(!empty());
  return *(last() - 1);
}

const Microstate& MicroList::front() const {
  TOLVANE_CHECK(!empty());
  return *(last() - 1);
}

void MicroList::drop() {
  delete building();
  Block* b = frozen();
  if (b && --b->holders == 0) {
    Microstate* q = b->micro();
    // The slots of a frozen microstate are views with capacity 0, so these destructors free
    // nothing inside the block.
    for (size_t i = 0; i < b->n; ++i) q[i].~Microstate();
    b->~Block();
    ::operator delete(static_cast<void*>(b));
  }
  p_ = 0;
}

void MicroList::freeze() const {
  std::vector<Microstate>* built = building();
  if (!built) return;
  // An empty list becomes the null word rather than a block of no records, so isfrozen() stays
  // false.
  if (built->empty()) {
    delete built;
    p_ = 0;
    return;
  }
  const std::vector<Microstate>& from = *built;
  size_t nh = 0, nk = 0;
  for (const Microstate& q : from) {
    nh += q.hypos.size();
    nk += q.links.size();
  }
  // The three arrays follow the header back to back without padding, so none may need stricter
  // alignment than Block.
  static_assert(alignof(Microstate) <= alignof(Block) && alignof(Hypohelix) <= alignof(Block) &&
                alignof(KnotLink) <= alignof(Block));
  const size_t bytes = sizeof(Block) + from.size() * sizeof(Microstate) +
                       nh * sizeof(Hypohelix) + nk * sizeof(KnotLink);
  void* raw = ::operator new(bytes);
  Block* b = new (raw) Block;
  b->n = from.size();
  b->bytes = bytes;
  Microstate* micro = b->micro();
  auto* hy = reinterpret_cast<Hypohelix*>(micro + from.size());
  auto* kn = reinterpret_cast<KnotLink*>(hy + nh);
  for (size_t i = 0; i < from.size(); ++i) {
    const Microstate& src = from[i];
    Microstate* q = new (micro + i) Microstate;
    q->gstack = src.gstack;
    q->gloop = src.gloop;
    q->g = src.g;
    q->weight = src.weight;
    const Hypohelix* h0 = src.hypos.data();
    const KnotLink* k0 = src.links.data();
    const size_t h = src.hypos.size(), k = src.links.size();
    for (size_t j = 0; j < h; ++j) {
      Hypohelix* y = new (hy + j) Hypohelix(src.hypos[j]);
      if (y->link) {
        TOLVANE_CHECK(y->link >= k0 && y->link < k0 + k);
        // The index is kept and the array changed: a link at k0 + 1 becomes kn + 1. The old array
        // dies with the vector below.
        y->link = kn + (y->link - k0);
      }
    }
    for (size_t j = 0; j < k; ++j) {
      KnotLink* l = new (kn + j) KnotLink(src.links[j]);
      for (Hypohelix** stem : {&l->first, &l->second}) {
        if (!*stem) continue;
        TOLVANE_CHECK(*stem >= h0 && *stem < h0 + h);
        *stem = hy + (*stem - h0);
      }
    }
    q->hypos.view(hy, h);
    q->links.view(kn, k);
    hy += h;
    kn += k;
  }
  delete built;
  set(b);
}

void MicroList::assemble(const MadeMicro* made, size_t n, const Hypohelix* hypos,
                         const KnotLink* links, const Hypohelix* hypobase,
                         const KnotLink* linkbase) {
  TOLVANE_CHECK(p_ == 0);
  if (n == 0) return;
  size_t nh = 0, nk = 0;
  for (size_t i = 0; i < n; ++i) {
    nh += made[i].nhypos;
    nk += made[i].nlinks;
  }
  const size_t bytes = sizeof(Block) + n * sizeof(Microstate) + nh * sizeof(Hypohelix) +
                       nk * sizeof(KnotLink);
  void* raw = ::operator new(bytes);
  Block* b = new (raw) Block;
  b->n = n;
  b->bytes = bytes;
  Microstate* micro = b->micro();
  auto* hy = reinterpret_cast<Hypohelix*>(micro + n);
  auto* kn = reinterpret_cast<KnotLink*>(hy + nh);
  for (size_t i = 0; i < n; ++i) {
    Microstate* q = new (micro + i) Microstate;
    q->gstack = made[i].gstack;
    q->gloop = made[i].gloop;
    // MadeMicro carries no weight, so that field keeps its initial 0.
    q->g = made[i].g;
    const size_t h = made[i].nhypos, k = made[i].nlinks;
    for (size_t j = 0; j < h; ++j) {
      Hypohelix* y = new (hy + j) Hypohelix(hypos[j]);
      if (y->link) {
        TOLVANE_CHECK(y->link >= linkbase && y->link < linkbase + k);
        y->link = kn + (y->link - linkbase);
      }
    }
    for (size_t j = 0; j < k; ++j) {
      KnotLink* l = new (kn + j) KnotLink(links[j]);
      for (Hypohelix** stem : {&l->first, &l->second}) {
        if (!*stem) continue;
        TOLVANE_CHECK(*stem >= hypobase && *stem < hypobase + h);
        *stem = hy + (*stem - hypobase);
      }
    }
    q->hypos.view(hy, h);
    q->links.view(kn, k);
    // The flat arrays advance but the bases do not: with nhypos 2 then 3, the second microstate
    // copies hypohelices 2 to 4, while its stem pointers are still offsets 0 to 2 from hypobase.
    hypos += h;
    links += k;
    hy += h;
    kn += k;
  }
  set(b);
}

size_t MicroList::bytes() const {
  constexpr size_t kBlockOverhead = 16;  // the allocator's header
  // Each holder reports the whole shared block, so a sum over lists must count each block() once.
  if (const Block* f = frozen()) return f->bytes + kBlockOverhead;
  const std::vector<Microstate>* built = building();
  if (!built) return 0;
  size_t bytes = sizeof(std::vector<Microstate>) + 2 * kBlockOverhead +
                 built->capacity() * sizeof(Microstate);
  for (const Microstate& q : *built) {
    if (q.hypos.capacity() > 0) bytes += q.hypos.capacity() * sizeof(Hypohelix) + kBlockOverhead;
    if (q.links.capacity() > 0) bytes += q.links.capacity() * sizeof(KnotLink) + kBlockOverhead;
  }
  return bytes;
}

EnergyList EnergyList::make(size_t n) {
  EnergyList e;
  void* raw = ::operator new(sizeof(Block) + n * sizeof(MicroEnergy));
  // The count starts at 1 for the returned list itself.
  e.b_ = new (raw) Block{1, n};
  for (size_t i = 0; i < n; ++i) new (e.b_->records() + i) MicroEnergy{};
  return e;
}

void EnergyList::drop() {
  // release() calls this only with b_ set. The records need no destructor, so freeing the memory
  // is enough.
  if (--b_->holders == 0) ::operator delete(static_cast<void*>(b_));
  b_ = nullptr;
}

}  // namespace tolvane
