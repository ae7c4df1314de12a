// The macrostate store: the newest-first list, the directory, the records
// kept for the next windows, and the start of a window's macrostate.
//
// Sections: hashing; records; directory; startmacro; intodlist /
// findmacro; freemacros / pushmacro.
#include "macro/store.h"

#include <algorithm>
#include <cstring>

#include "common/check.h"
#include "common/guard.h"
#include "macro/cache.h"

namespace tolvane {

// ---------------------------------------------------------------------------
// Hashing

uint32_t brackethash(const Brackets& b) {
  static_assert(sizeof(Brackets) == 60);
  const auto* bytes = reinterpret_cast<const unsigned char*>(b.data());
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (size_t at = 0; at < sizeof(Brackets); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + at, std::min<size_t>(8, sizeof(Brackets) - at));
    if (word == 0) break;  // the zero tail
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  h *= 0x94D049BB133111EBull;
  return static_cast<uint32_t>(h >> 32);
}

void packbrackets(const Brackets& b, PackedBrackets& out) {
  uint64_t acc = 0;  // bits not yet written, lowest first
  int bits = 0;
  size_t at = 0;
  for (int16_t v : b) {
    TOLVANE_CHECK(v >= -1023 && v <= 1023);
    acc |= static_cast<uint64_t>(v + 1024) << bits;  // 1..2047
    bits += 11;
    while (bits >= 8) {
      out[at++] = static_cast<uint8_t>(acc);
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) out[at++] = static_cast<uint8_t>(acc);
}

void unpackbrackets(const PackedBrackets& in, Brackets& b) {
  uint64_t acc = 0;
  int bits = 0;
  size_t at = 0;
  for (int16_t& v : b) {
    while (bits < 11) {
      acc |= static_cast<uint64_t>(in[at++]) << bits;
      bits += 8;
    }
    v = static_cast<int16_t>(static_cast<int32_t>(acc & 2047) - 1024);
    acc >>= 11;
    bits -= 11;
  }
}

namespace {

// ---------------------------------------------------------------------------
// Records

// What a window leaves in m back to its initial value: the neighbour
// arrays (keeping their room unless they grew large), the visits, F, the
// list link and the marks.
void afresh(Macrostate& m) {
  m.minus.clearkeeping(kMaxMinus);
  m.minusrate.clearkeeping(kMaxMinus);
  m.plus.clearkeeping(64);
  m.plusrate.clearkeeping(64);
  m.minusknown.release();
  m.plusknown.release();
  m.next = nullptr;
  m.F = 0;
  m.rateserial = 0;
  m.visits = 0;
  m.eqvisits = 0;
  m.fknown = false;
  m.known = -1;
  m.mark = 0;
}

// m back in its initial state.
void recycle(Macrostate& m) {
  afresh(m);
  m.microstates.clear();
  m.energies = EnergyList{};
  m.heldres = nullptr;
  m.G = 0;
  m.nmicro = 0;
  m.status = kNew;
  m.hypohelices = 0;
  m.nbrackets = 0;
  m.pseudoknots = 0;
  m.knots = kKnotsUnknown;
  m.brackets.fill(0);
  m.poolpos = -1;
}

// ---------------------------------------------------------------------------
// Directory

size_t probe(const MacrostateStore& st, uint32_t hash, const Brackets& key) {
  const size_t mask = st.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const MacrostateStore::Slot& s = st.slots[i];
    if (s.stamp != st.stamp) return i;
    if (s.hash == hash && std::memcmp(s.m->brackets.data(), key.data(), sizeof(Brackets)) == 0)
      return i;
  }
}

void emptydirectory(MacrostateStore& st) {
  st.entries = 0;
  if (++st.stamp == 0) {
    for (auto& s : st.slots) s.stamp = 0;
    st.stamp = 1;
  }
}

void growdirectory(MacrostateStore& st, const char* label) {
  std::vector<MacrostateStore::Slot> old;
  old.swap(st.slots);
  const uint32_t live = st.stamp;
  guarded(label, [&] { st.slots.assign(old.empty() ? 1024 : 2 * old.size(), {}); });
  st.stamp = 1;
  const size_t mask = st.slots.size() - 1;
  for (const auto& s : old) {
    if (s.stamp != live) continue;
    size_t i = s.hash & mask;
    while (st.slots[i].stamp == st.stamp) i = (i + 1) & mask;
    st.slots[i] = {st.stamp, s.hash, s.m};
  }
}

// The lean store's directory: the slot of the entry with this list, or the
// empty one where it would go.
size_t kprobe(const MacrostateStore& st, uint32_t hash, const PackedBrackets& key) {
  const size_t mask = st.kslots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const MacrostateStore::KnownSlot& s = st.kslots[i];
    if (s.stamp != st.stamp) return i;
    if (s.hash == hash && st.known[s.index].key == key) return i;
  }
}

void kgrow(MacrostateStore& st, const char* label) {
  std::vector<MacrostateStore::KnownSlot> old;
  old.swap(st.kslots);
  const uint32_t live = st.stamp;
  guarded(label, [&] { st.kslots.assign(old.empty() ? 1024 : 2 * old.size(), {}); });
  // Stamps are shared with the other directory: keep the live one.
  const size_t mask = st.kslots.size() - 1;
  for (const auto& s : old) {
    if (s.stamp != live) continue;
    size_t i = s.hash & mask;
    while (st.kslots[i].stamp == live) i = (i + 1) & mask;
    st.kslots[i] = s;
  }
}

// The record at pool position `at` swapped with the one at `to` (both in
// use, or `to` about to be let go).
void swappool(MacrostateStore& st, size_t at, size_t to) {
  std::swap(st.pool[at], st.pool[to]);
  for (size_t p : {at, to}) {
    Macrostate& m = *st.pool[p];
    m.poolpos = static_cast<int32_t>(p);
    if (m.known >= 0) st.known[static_cast<size_t>(m.known)].record = static_cast<int32_t>(p);
  }
}

// A lean store's record for entry k, made from the entry (a resolved
// macrostate that has not been current).
Macrostate* materialise(MacrostateStore& st, uint32_t k) {
  MacrostateStore::Known& e = st.known[k];
  if (e.record >= 0) return st.pool[static_cast<size_t>(e.record)].get();
  Macrostate* m = spare(st, "INTODLIST#2");
  unpackbrackets(e.key, m->brackets);
  m->nbrackets = e.nbrackets;
  m->hypohelices = e.hypohelices;
  m->pseudoknots = e.pseudoknots;
  m->nmicro = e.nmicro;
  m->status = kResolved;
  m->known = static_cast<int32_t>(k);
  m->poolpos = static_cast<int32_t>(st.used);
  e.record = static_cast<int32_t>(st.used);
  st.used += 1;
  guarded("INTODLIST#2", [&] { st.transients.push_back(m); });
  return m;
}

// Record m goes back to its entry.
void releaserecord(MacrostateStore& st, Macrostate* m) {
  swappool(st, static_cast<size_t>(m->poolpos), st.used - 1);
  st.known[static_cast<size_t>(m->known)].record = -1;
  m->known = -1;
  st.used -= 1;
}

// Makes m (not yet in the store) the store's only macrostate, with a fresh
// directory.
void restart(MacrostateStore& st, Macrostate* m) {
  // m is a record of the pool beyond the ones in use: move it to the front.
  size_t at = st.used;  // the spare, as a rule
  while (at < st.pool.size() && st.pool[at].get() != m) ++at;
  freemacros(st);
  std::swap(st.pool[0], st.pool[at]);
  if (at != 0) st.pool[at]->poolpos = static_cast<int32_t>(at);
  st.used = 1;
  m->poolpos = 0;
  m->next = nullptr;
  st.head = st.lean ? nullptr : m;
  st.hasdirectory = false;
  if (st.lean) {
    intodlist(st, m);
    guarded("INTODLIST#2", [&] { st.transients.push_back(m); });
    return;
  }
  // A fresh directory, which learns of m when it is first read.
  emptydirectory(st);
  st.hasdirectory = true;
  st.macrocount = 1;
  m->hash = brackethash(m->brackets);
  st.indexed = 0;
}

bool inwindow(const Window& win, int h) {
  return std::binary_search(win.tlist.begin(), win.tlist.end(), h);
}

}  // namespace

void hold(MacrostateStore& st, const Resolution& r, Macrostate& m) {
  if (st.lean) return;
  // Counted once per record and resolution: a record held by two (one of
  // them dropped since) counts twice, which only makes allheld() false.
  if (holder(st, r) != &m) st.holds += 1;
  r.heldin = &st;
  r.heldepoch = st.epoch;
  r.heldby = &m;
  m.heldres = &r;
  m.heldhash = r.key.hash;
}

void holdifstored(MacrostateStore& st, const Resolution& r, Macrostate& m) {
  const auto at = static_cast<size_t>(m.poolpos);
  if (m.poolpos >= 0 && at < st.used && st.pool[at].get() == &m) hold(st, r, m);
}

namespace {
void catchup(MacrostateStore& st);
}  // namespace

namespace {

// m, one of the records kept for later windows, taken in again as the
// store's newest macrostate: that window's fields afresh, the status given.
void bringback(MacrostateStore& st, Macrostate& m, int32_t status, uint32_t hash) {
  const auto at = static_cast<size_t>(m.poolpos);
  if (at != st.used) {
    std::swap(st.pool[at], st.pool[st.used]);
    st.pool[at]->poolpos = static_cast<int32_t>(at);
  }
  afresh(m);
  m.status = status;
  m.poolpos = static_cast<int32_t>(st.used);
  st.used += 1;
  st.macrocount += 1;
  m.next = st.head;
  st.head = &m;
  m.hash = hash;
  if (!st.hasdirectory) catchup(st);
}

}  // namespace

Macrostate* takeagain(MacrostateStore& st, const Resolution& r, uint32_t hash) {
  Macrostate* m = reserved(st, r);
  if (!m) return nullptr;
  bringback(st, *m, r.status, hash);
  hold(st, r, *m);
  return m;
}

Macrostate* takeemptyagain(MacrostateStore& st, uint32_t hash) {
  Macrostate* m = st.empty;
  // With every record of the window held by its resolution, and none the
  // empty macrostate, the store has no empty macrostate.
  if (st.lean || !m || st.emptyepoch == st.epoch || !allheld(st) || m->nbrackets != 0 ||
      m->nmicro != 1 || m->status == kNew || m->microstates.empty() || !inreserve(st, *m))
    return nullptr;
  bringback(st, *m, kResolved, hash);
  st.empty = m;
  st.emptyepoch = st.epoch;
  return m;
}

Macrostate* spare(MacrostateStore& st, const char* label) {
  if (st.used == st.pool.size())
    guarded(label, [&] { st.pool.push_back(std::make_unique<Macrostate>()); });
  else
    recycle(*st.pool[st.used]);
  return st.pool[st.used].get();
}

// ---------------------------------------------------------------------------
// startmacro

Macrostate* startmacro(MacrostateStore& store, const Window& win, const Macrostate* prev) {
  if (!prev) {
    // The empty macrostate of an earlier window is taken again.
    Macrostate* m = nullptr;
    if (!store.lean && store.empty && store.empty->nbrackets == 0) {
      freemacros(store);
      if (inreserve(store, *store.empty)) {
        m = store.empty;
        afresh(*m);
        m->heldres = nullptr;
        m->G = 0;
        m->pseudoknots = 0;
        m->hypohelices = 0;
      }
    }
    if (!m) m = spare(store, "STARTMACRO #2");
    if (store.emptylist.empty()) {
      MicroList one;
      guarded("STARTMACRO #3", [&] { one.emplace_front(); });
      one.front().weight = 1.0;
      guarded("STARTMACRO #3", [&] {
        one.freeze();
        store.emptyenergies = EnergyList::make(1);
        store.emptyenergies.data()[0].weight = 1.0;
      });
      store.emptylist = std::move(one);
    }
    m->microstates = store.emptylist;
    m->energies = store.emptyenergies;
    m->nmicro = 1;
    m->status = kResolved;
    restart(store, m);
    store.macrocount = 1;
    store.microcount = 1;
    store.empty = m;
    store.emptyepoch = store.epoch;
    return store.pool[0].get();
  }

  Macrostate* m = spare(store, "STARTMACRO #1");
  Brackets& br = m->brackets;
  int n = 0;
  for (int k = 0; k < prev->nbrackets; ++k) {
    int v = prev->brackets[static_cast<size_t>(k)];
    if (inwindow(win, v < 0 ? -v : v)) br[static_cast<size_t>(n++)] = static_cast<int16_t>(v);
  }
  int hypo = n / 2;

  // An opening entry directly followed by another opening of the same helix
  // whose closing stands directly before the outer closing: merge the two.
  for (int j = 1; j < n;) {
    int a = br[static_cast<size_t>(j)];
    if (a > 0) {
      ++j;
      continue;
    }
    int l = j;
    for (int t = n - 1; t >= j + 1; --t) {
      if (br[static_cast<size_t>(t)] == -a) {
        l = t;
        break;
      }
    }
    if (l - j >= 2 && br[static_cast<size_t>(j + 1)] == a && br[static_cast<size_t>(l - 1)] == -a) {
      std::copy(br.begin() + l, br.begin() + n, br.begin() + (l - 1));
      --n;
      std::copy(br.begin() + j + 2, br.begin() + n, br.begin() + (j + 1));
      --n;
      --hypo;
      continue;
    }
    ++j;
  }
  std::fill(br.begin() + n, br.end(), int16_t{0});
  m->nbrackets = n;
  m->hypohelices = hypo;
  // The same list has the same pseudoknot count, and its resolution is
  // the one the previous window's held if the window did not change its
  // key.
  const bool same = n == prev->nbrackets && br == prev->brackets;
  if (same) m->knots = prev->knots;
  const void* hint = prev->heldres;
  const uint64_t hinthash = prev->heldhash;
  restart(store, m);
  store.macrocount = 1;
  store.microcount = 0;
  if (n == 0) {
    store.empty = m;
    store.emptyepoch = store.epoch;
  }
  if (same && hint) {
    store.hintfor = m;
    store.hint = hint;
    store.hinthash = hinthash;
  }
  return m;
}

// ---------------------------------------------------------------------------
// intodlist / findmacro

namespace {

void enter(MacrostateStore& st, Macrostate* m, uint32_t hash);

}  // namespace

void intodlist(MacrostateStore& st, Macrostate* m) {
  m->hash = brackethash(m->brackets);
  enter(st, m, m->hash);
}

namespace {

void enter(MacrostateStore& st, Macrostate* m, uint32_t hash) {
  if (!st.hasdirectory) {
    emptydirectory(st);
    st.hasdirectory = true;
    st.macrocount = 1;
  }
  const char* label = st.entries < 500 ? "INTODLIST#1" : "INTODLIST#2";
  if (st.lean) {
    // A new entry for m, m its record; the table grows at three quarters.
    if (4 * (st.entries + 1) > 3 * st.kslots.size()) kgrow(st, label);
    PackedBrackets key;
    packbrackets(m->brackets, key);
    const size_t i = kprobe(st, hash, key);
    if (st.kslots[i].stamp == st.stamp) {
      // The same list entered again (only a hand-made store does that).
      st.known[st.kslots[i].index].record = m->poolpos;
      m->known = static_cast<int32_t>(st.kslots[i].index);
      return;
    }
    guarded(label, [&] { st.known.emplace_back(); });
    MacrostateStore::Known& e = st.known.back();
    e.key = key;
    e.nbrackets = static_cast<int8_t>(m->nbrackets);
    e.hypohelices = static_cast<int8_t>(m->hypohelices);
    e.pseudoknots = static_cast<int8_t>(m->pseudoknots);
    e.nmicro = m->nmicro;
    e.record = m->poolpos;
    m->known = static_cast<int32_t>(st.known.size() - 1);
    st.kslots[i] = {st.stamp, hash, static_cast<uint32_t>(m->known)};
    st.entries += 1;
    return;
  }
  if (2 * (st.entries + 1) > st.slots.size()) growdirectory(st, label);
  const size_t i = probe(st, hash, m->brackets);
  if (st.slots[i].stamp != st.stamp) st.entries += 1;
  st.slots[i] = {st.stamp, hash, m};
}

// The full store enters its records into the directory when it is read:
// those taken in since.
void catchup(MacrostateStore& st) {
  while (st.indexed < st.used) {
    Macrostate* m = st.pool[st.indexed++].get();
    enter(st, m, m->hash);
  }
}

}  // namespace

Macrostate* findmacro(MacrostateStore& st, const Brackets& key) {
  return findmacro(st, key, brackethash(key));
}

Macrostate* findmacro(MacrostateStore& st, const Brackets& key, uint32_t hash) {
  if (!st.lean) catchup(st);
  if (!st.hasdirectory || st.macrocount == 0 || st.entries == 0) return nullptr;
  if (st.lean) {
    PackedBrackets packed;
    packbrackets(key, packed);
    const size_t i = kprobe(st, hash, packed);
    if (st.kslots[i].stamp != st.stamp) return nullptr;
    return materialise(st, st.kslots[i].index);
  }
  const size_t i = probe(st, hash, key);
  return st.slots[i].stamp == st.stamp ? st.slots[i].m : nullptr;
}

// ---------------------------------------------------------------------------
// freemacros / pushmacro

void freemacros(MacrostateStore& store) {
  store.epoch += 1;
  store.hintfor = nullptr;
  store.holds = 0;
  store.indexed = 0;
  store.head = nullptr;
  store.used = 0;
  emptydirectory(store);
  if (!store.known.empty()) store.known.clear();
  store.transients.clear();
  store.active = nullptr;
}

Macrostate* pushmacro(MacrostateStore& st, Macrostate* m) {
  return pushmacro(st, m, brackethash(m->brackets));
}

Macrostate* pushmacro(MacrostateStore& st, Macrostate* m, uint32_t hash) {
  TOLVANE_CHECK(st.used < st.pool.size() && st.pool[st.used].get() == m);
  m->poolpos = static_cast<int32_t>(st.used);
  st.used += 1;
  st.macrocount += 1;
  if (st.lean) {
    enter(st, m, hash);
    guarded("INTODLIST#2", [&] { st.transients.push_back(m); });
    return m;
  }
  m->next = st.head;
  st.head = m;
  m->hash = hash;
  // The directory learns of m when it is next read (the first one makes
  // it at once).
  if (!st.hasdirectory) catchup(st);
  return m;
}

Macrostate* pushmacro(MacrostateStore& st, std::unique_ptr<Macrostate> m) {
  guarded("INTODLIST#2", [&] { st.pool.push_back(std::move(m)); });
  std::swap(st.pool[st.used], st.pool.back());
  st.pool.back()->poolpos = static_cast<int32_t>(st.pool.size() - 1);
  return pushmacro(st, st.pool[st.used].get());
}

// ---------------------------------------------------------------------------
// The lean store

void activate(MacrostateStore& st, Macrostate& n) {
  if (!st.lean) return;
  if (st.active && st.active != &n) {
    // Only the current macrostate holds its neighbour arrays and its
    // microstates; the numbers, rates and energies stay.
    Macrostate& was = *st.active;
    was.minus.release();
    was.plus.release();
    was.microstates.clear();
  }
  st.active = &n;
  if (n.visits == 0) {
    n.next = st.head;
    st.head = &n;
  }
  if (n.known >= 0) {
    MacrostateStore::Known& e = st.known[static_cast<size_t>(n.known)];
    e.pseudoknots = static_cast<int8_t>(n.pseudoknots);
    e.nmicro = n.nmicro;
  }
  if (n.status == kExpanded && n.minus.size() != n.minusknown.size()) {
    n.minus.clear();
    guarded("TRYMINUS#1", [&] { n.minus.reserve(n.minusknown.size()); });
    for (uint32_t k : n.minusknown) n.minus.push_back(materialise(st, k));
  }
  if (n.status == kExpanded && n.plus.size() != n.plusknown.size()) {
    n.plus.clear();
    guarded("TRYPLUS#1", [&] { n.plus.reserve(n.plusknown.size()); });
    for (uint32_t k : n.plusknown) n.plus.push_back(materialise(st, k));
  }
}

void settle(MacrostateStore& st, Macrostate& n) {
  if (!st.lean) return;
  if (n.status == kExpanded && n.minusknown.size() != n.minus.size()) {
    guarded("TRYMINUS#1", [&] {
      n.minusknown.clear();
      n.minusknown.reserve(n.minus.size());
      for (const Macrostate* m : n.minus) n.minusknown.push_back(static_cast<uint32_t>(m->known));
    });
  }
  if (n.status == kExpanded && n.plusknown.size() != n.plus.size()) {
    guarded("TRYPLUS#1", [&] {
      n.plusknown.clear();
      n.plusknown.reserve(n.plus.size());
      for (const Macrostate* m : n.plus) n.plusknown.push_back(static_cast<uint32_t>(m->known));
    });
  }
  if (++st.mark == 0) st.mark = 1;
  n.mark = st.mark;
  for (Macrostate* m : n.minus) m->mark = st.mark;
  for (Macrostate* m : n.plus) m->mark = st.mark;
  // The records that have not been current: n's neighbours stay, the rest
  // go back to their entries; those that have been current leave the list.
  size_t kept = 0;
  for (Macrostate* m : st.transients) {
    if (m->visits > 0) continue;
    if (m->mark == st.mark) {
      st.transients[kept++] = m;
      continue;
    }
    releaserecord(st, m);
  }
  st.transients.resize(kept);
}

int storeknots(const MacrostateStore& st) {
  int knots = 0;
  if (!st.lean) {
    for (const Macrostate* m = st.head; m; m = m->next) knots += m->pseudoknots;
    return knots;
  }
  for (const MacrostateStore::Known& e : st.known)
    knots += e.record >= 0 ? st.pool[static_cast<size_t>(e.record)]->pseudoknots : e.pseudoknots;
  return knots;
}

std::vector<Macrostate*> newestfirst(const MacrostateStore& st) {
  std::vector<Macrostate*> out;
  guarded("MAIN #1", [&] {
    for (Macrostate* m = st.head; m; m = m->next) out.push_back(m);
  });
  if (st.lean)
    std::sort(out.begin(), out.end(),
              [](const Macrostate* a, const Macrostate* b) { return a->known > b->known; });
  return out;
}

}  // namespace tolvane
