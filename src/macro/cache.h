// MacroCache: resolutions and neighbourhoods kept beyond the window that
// made them, so that a later window (of this run or of a later one) that
// meets the same bracket list again takes the result instead of computing
// it again.
//
// A resolution is keyed by everything it reads: the bracket list, the
// hypohelix count, and the window as far as it matters. Resolution sees
// the window only through the candidates' window limits and the growth
// tests of the first and last arm; a window edge that lies outside every
// helix of the list gives the same result as one at the outermost base of
// those helices. So the key holds x = max(xwin, smallest a) and
// y = min(ywin, largest d) of the list's helices. The helix table, its
// relations and the parameters are fixed while a cache lives: the cache is
// emptied when the helices are re-established into a different table.
//
// A neighbourhood is keyed by the bracket list, its counts and the exact
// window (its candidates come from the window's helix list). It holds the
// candidates that reached the store, in order, with the rate of each; the
// q-factor rates (-E 2, 3) read visit counts and are never kept.
//
// What a hit gives back is what the computation would do, counters
// included: an entry keeps the changes its computation made to the
// resolution counters and the store's microstate count, and a hit makes
// them again (see resolve() and neighborhood()).
//
// Memory: each of the two maps keeps two generations. New entries go into
// the young one; when the young one holds half its map's budget of bytes,
// the old generation is dropped and the young one becomes old. An entry met
// in the old generation is taken into the young one. So a map holds at most
// its budget (the tables counted; a single entry larger than half of it is
// still kept, alone in its generation), and the entries used recently
// survive. Resolutions get three quarters of `cap`, neighbourhoods what
// the resolutions leave of it (at least one quarter): when the resolutions
// grow into it, the neighbourhoods drop generations to make room. What a store macrostate holds of an entry (its microstates while
// it is current, its energies) stays alive with it whatever the cache drops.
// The default cap of 8 MB keeps the peak of a 299-nt random sequence's
// kinetic runs near 45 MB; a larger cap buys little (see README).
#pragma once
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "helix/brackets.h"
#include "helix/window.h"
#include "macro/macrostate.h"

namespace tolvane {

// Resolution counters (the closing line's figures).
struct Counters {
  int32_t resolvehits = 0;
  int32_t resolvemisses = 0;
  int32_t knotstried = 0;
  int32_t knotsresolved = 0;
};

// The identity of a resolution.
struct ResolveKey {
  Brackets brackets{};
  int32_t nbrackets = 0;
  int32_t hypohelices = 0;
  int32_t x = 0, y = 0;  // the window as far as it matters
  uint64_t hash = 0;
  bool operator==(const ResolveKey& o) const {
    return hash == o.hash && nbrackets == o.nbrackets && hypohelices == o.hypohelices &&
           x == o.x && y == o.y && brackets == o.brackets;
  }
};

// What resolve() did for a key: its result, the macrostate's fields after
// it, and the changes to the counters.
struct Resolution {
  ResolveKey key;
  int32_t result = 0;  // resolve's return value (>= 0)
  int32_t status = kNew;
  int32_t nmicro = 0;
  int32_t pseudoknots = 0;
  double G = 0;
  MicroList microstates;
  EnergyList energies;
  Counters delta;
  int32_t microdelta = 0;  // change of the store's microcount
  // The record of a store's current window that holds this resolution (see
  // holder()): the store, the window's epoch there, the record.
  mutable const void* heldin = nullptr;
  mutable uint64_t heldepoch = 0;
  mutable Macrostate* heldby = nullptr;
  // The generation of the cache's map it was last put in (see AgedMap).
  mutable uint32_t age = 0;
};

// The identity of a neighbourhood: a macrostate in one exact window.
struct NeighbourKey {
  Brackets brackets{};
  int32_t nbrackets = 0;
  int32_t hypohelices = 0;
  int32_t xwin = 0, ywin = 0;
  uint64_t hash = 0;
  bool operator==(const NeighbourKey& o) const {
    return hash == o.hash && nbrackets == o.nbrackets && hypohelices == o.hypohelices &&
           xwin == o.xwin && ywin == o.ywin && brackets == o.brackets;
  }
};

// One candidate of a neighbourhood that was looked up in the store: its
// bracket list as tryplus / tryminus looked it up (told as a change of the
// macrostate's own list: the entries left out, and at most two entries put
// in), the fields a fresh macrostate for it starts with, and the rate of
// the move when it became a neighbour. A candidate that resolved to nothing
// is kept too (meeting it again resolves it again, and counts again).
struct NeighbourOp {
  // The resolution the candidate's list was last given, while it lives:
  // meeting the candidate again takes it (and the list it holds) without a
  // look-up.
  mutable std::weak_ptr<const Resolution> pin;
  mutable const Resolution* pinned = nullptr;
  double rate = 0;
  uint32_t hash = 0;     // the list's hash in the store's directory
  uint32_t dropped = 0;  // bit i: entry i of the macrostate's list is left out
  int16_t in[2] = {0, 0};   // the entries put in
  int8_t at[2] = {-1, -1};  // their places in the candidate's list (-1: none)
  int8_t nbrackets = 0;
  int8_t hypohelices = 0;
  int8_t pseudoknots = 0;
  int8_t plus = 0;     // 1 plus neighbour, 0 minus neighbour
  int8_t casenum = 0;  // the plus candidate's case (its error message)

  const Resolution* resolution() const { return pinned && !pin.expired() ? pinned : nullptr; }
  void pinto(const std::shared_ptr<const Resolution>& r) const {
    pin = r;
    pinned = r.get();
  }
  // Notes `list` (its first n entries) as a change of `from` (its first
  // nfrom): false when it is none that fits.
  bool describe(const Brackets& from, int nfrom, const Brackets& list, int n);
  // The candidate's list, from the macrostate's own.
  void list(const Brackets& from, Brackets& out) const;
};

struct Neighbourhood {
  NeighbourKey key;
  std::vector<NeighbourOp> ops;
  int32_t nminus = 0, nplus = 0;  // the neighbours entered
  mutable uint32_t age = 0;  // see AgedMap
};

// An open-addressed map of shared entries in two generations (see above).
// V has a member `key` with a `hash` and operator==, and a mutable `age`:
// the generation it was last put in (it is in the young one while its age
// is youngage()), so that one who holds an entry can tell whether to find
// it again to keep it young.
template <class V, class K>
class AgedMap {
 public:
  // The entry for key, or null. An entry of the old generation is taken
  // into the young one.
  std::shared_ptr<const V> find(const K& key) {
    if (const Slot* hit = probe(young_, key)) return hit->v;
    const Slot* hit = probe(old_, key);
    if (!hit) return nullptr;
    std::shared_ptr<const V> v = hit->v;
    const size_t bytes = hit->bytes;
    put(v, bytes);
    return v;
  }
  void insert(std::shared_ptr<const V> v, size_t bytes) { put(std::move(v), bytes); }
  // Whether the map holds the entry at p, whose key has this hash (p is
  // only compared: it may be an entry the map has dropped).
  bool holds(const void* p, uint64_t hash) const { return holds(young_, p, hash) || holds(old_, p, hash); }
  void clear() {
    young_ = Table{};
    old_ = Table{};
    ++age_;
  }
  uint32_t youngage() const { return age_; }
  void setbudget(size_t bytes) { budget_ = bytes; }
  // Drops the old generation, and the young one too if that is not
  // enough, until the map holds at most `limit` bytes.
  void trim(size_t limit) {
    if (bytes() <= limit) return;
    old_ = Table{};
    if (bytes() <= limit) return;
    clear();
  }
  // The entries' bytes and the tables' own.
  size_t bytes() const {
    return young_.bytes + old_.bytes + (young_.slots.capacity() + old_.slots.capacity()) * sizeof(Slot);
  }
  size_t entries() const { return young_.used + old_.used; }

 private:
  struct Slot {
    uint64_t hash = 0;  // the entry's, so that a probe reads the entry only on a match
    std::shared_ptr<const V> v;
    size_t bytes = 0;
  };
  struct Table {
    std::vector<Slot> slots;
    size_t used = 0;
    size_t bytes = 0;
  };

  static const Slot* probe(const Table& t, const K& key) {
    if (t.slots.empty()) return nullptr;
    const size_t mask = t.slots.size() - 1;
    for (size_t i = static_cast<size_t>(key.hash) & mask;; i = (i + 1) & mask) {
      const Slot& s = t.slots[i];
      if (!s.v) return nullptr;
      if (s.hash == key.hash && s.v->key == key) return &s;
    }
  }

  static bool holds(const Table& t, const void* p, uint64_t hash) {
    if (t.slots.empty()) return false;
    const size_t mask = t.slots.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
      const Slot& s = t.slots[i];
      if (!s.v) return false;
      if (s.hash == hash && s.v.get() == p) return true;
    }
  }

  static void place(Table& t, Slot slot) {
    const size_t mask = t.slots.size() - 1;
    size_t i = static_cast<size_t>(slot.hash) & mask;
    while (t.slots[i].v) i = (i + 1) & mask;
    t.slots[i] = std::move(slot);
  }

  void put(std::shared_ptr<const V> v, size_t bytes) {
    const size_t table = young_.slots.capacity() * sizeof(Slot);
    if (young_.used > 0 && young_.bytes + table + bytes > budget_ / 2) {
      old_ = std::move(young_);
      young_ = Table{};
      ++age_;
    }
    if (2 * (young_.used + 1) > young_.slots.size()) {
      Table grown;
      grown.slots.resize(young_.slots.empty() ? 64 : 2 * young_.slots.size());
      for (Slot& s : young_.slots)
        if (s.v) place(grown, std::move(s));
      grown.used = young_.used;
      grown.bytes = young_.bytes;
      young_ = std::move(grown);
    }
    const uint64_t hash = v->key.hash;
    v->age = age_;
    place(young_, Slot{hash, std::move(v), bytes});
    young_.used += 1;
    young_.bytes += bytes;
  }

  Table young_, old_;
  size_t budget_ = 0;
  uint32_t age_ = 1;
};

// The relation matrix as bit rows and columns: bit b of row a of L is set
// when L(a, b) is present, bit a of column b likewise; the same for R, X
// and Y. The neighbourhood's generators take only the window helices whose
// bits allow a placement instead of testing every one.
struct RelationBits {
  int n = 0;          // helices 1..n
  size_t words = 0;   // 64-bit words per row
  enum Kind { L, R, X, Y };
  std::vector<uint64_t> rows[4], cols[4];
  bool built() const { return words != 0; }
  const uint64_t* row(Kind k, int a) const { return rows[k].data() + static_cast<size_t>(a) * words; }
  const uint64_t* col(Kind k, int b) const { return cols[k].data() + static_cast<size_t>(b) * words; }
};

// The default cap: see README, "Memory".
inline constexpr size_t kDefaultCacheCap = size_t{8} << 20;

class MacroCache {
 public:
  // The cache is off until enabled (a simulation set up by the driver
  // enables it; one put together by hand computes everything).
  void enable(size_t cap = kDefaultCacheCap) {
    on_ = true;
    setcap(cap);
  }
  void disable() {
    on_ = false;
    clear();
  }
  bool on() const { return on_; }
  // Whether neighbourhoods are kept too (they are, unless this is off).
  bool keepneighbourhoods = true;
  // Caps the bytes kept (three quarters for resolutions, the rest for
  // neighbourhoods); entries beyond it are dropped as described above.
  void setcap(size_t cap) {
    cap_ = cap;
    resolutions_.setbudget(cap - cap / 4);
    neighbourhoods_.setbudget(neighbourroom());
    neighbourhoods_.trim(neighbourroom());
  }
  size_t cap() const { return cap_; }
  // Forgets everything (the helix model changed).
  void clear() {
    resolutions_.clear();
    neighbourhoods_.clear();
    relbits = RelationBits{};
    windows = WindowIndex{};
  }

  std::shared_ptr<const Resolution> findresolution(const ResolveKey& k) {
    auto r = resolutions_.find(k);
    if (r) ++stats.resolvehits; else ++stats.resolvemisses;
    return r;
  }
  void putresolution(std::shared_ptr<const Resolution> r);
  // A resolution taken through a pin, kept as young as a look-up would
  // keep it.
  void touch(const Resolution& r) {
    if (r.age != resolutions_.youngage()) resolutions_.find(r.key);
  }
  // The kept resolution at p (whose key has this hash), if the cache still
  // holds it; null otherwise.
  const Resolution* kept(const void* p, uint64_t hash) const {
    return p && resolutions_.holds(p, hash) ? static_cast<const Resolution*>(p) : nullptr;
  }
  std::shared_ptr<const Neighbourhood> findneighbourhood(const NeighbourKey& k) {
    auto r = neighbourhoods_.find(k);
    if (r) ++stats.neighbourhits; else ++stats.neighbourmisses;
    return r;
  }
  void putneighbourhood(std::shared_ptr<const Neighbourhood> n);

  size_t bytes() const { return resolutions_.bytes() + neighbourhoods_.bytes(); }
  size_t entries() const { return resolutions_.entries() + neighbourhoods_.entries(); }

  // The candidates of the neighbourhood being computed, while one is; null
  // otherwise (tryplus and tryminus append to it).
  std::vector<NeighbourOp>* recording = nullptr;
  // The relation matrix's bits and the window index of the helix table,
  // made on first use while the cache is on.
  RelationBits relbits;
  WindowIndex windows;

  // Look-ups that found an entry and that did not.
  struct Stats {
    int64_t resolvehits = 0, resolvemisses = 0, neighbourhits = 0, neighbourmisses = 0;
  } stats;

 private:
  // What the resolutions leave of the cap to the neighbourhoods.
  size_t neighbourroom() const {
    const size_t taken = resolutions_.bytes();
    return std::max(cap_ / 4, taken < cap_ ? cap_ - taken : size_t{0});
  }

  bool on_ = false;
  size_t cap_ = 0;
  AgedMap<Resolution, ResolveKey> resolutions_;
  AgedMap<Neighbourhood, NeighbourKey> neighbourhoods_;
};

// The bytes a microstate list takes on the heap.
size_t microbytes(const MicroList& l);

}  // namespace tolvane
