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

namespace {

// ---------------------------------------------------------------------------
// Records

// m back in its initial state, its neighbour arrays keeping their room
// unless they grew large.
void recycle(Macrostate& m) {
  auto keep = [](auto& v, size_t most) {
    auto kept = std::move(v);
    kept.clear();
    if (kept.capacity() > most) kept.release();
    return kept;
  };
  auto minus = keep(m.minus, kMaxMinus);
  auto minusrate = keep(m.minusrate, kMaxMinus);
  auto plus = keep(m.plus, 64);
  auto plusrate = keep(m.plusrate, 64);
  m = Macrostate{};
  m.minus = std::move(minus);
  m.minusrate = std::move(minusrate);
  m.plus = std::move(plus);
  m.plusrate = std::move(plusrate);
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

// Makes m (not yet in the store) the store's only macrostate, with a fresh
// directory.
void restart(MacrostateStore& st, Macrostate* m) {
  // m is a record of the pool beyond the ones in use: move it to the front.
  size_t at = st.used;
  while (at < st.pool.size() && st.pool[at].get() != m) ++at;
  freemacros(st);
  std::swap(st.pool[0], st.pool[at]);
  st.used = 1;
  st.head = m;
  m->next = nullptr;
  st.hasdirectory = false;
  intodlist(st, st.head);
}

bool inwindow(const Window& win, int h) {
  return std::binary_search(win.tlist.begin(), win.tlist.end(), h);
}

}  // namespace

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
    Macrostate* m = spare(store, "STARTMACRO #2");
    guarded("STARTMACRO #3", [&] { m->microstates.emplace_front(); });
    m->microstates.front().weight = 1.0;
    guarded("STARTMACRO #3", [&] {
      m->microstates.freeze();
      m->energies = EnergyList::make(1);
      m->energies.data()[0].weight = 1.0;
    });
    m->nmicro = 1;
    m->status = kResolved;
    restart(store, m);
    store.macrocount = 1;
    store.microcount = 1;
    return store.head;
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
  restart(store, m);
  store.macrocount = 1;
  store.microcount = 0;
  return store.head;
}

// ---------------------------------------------------------------------------
// intodlist / findmacro

void intodlist(MacrostateStore& st, Macrostate* m) {
  if (!st.hasdirectory) {
    emptydirectory(st);
    st.hasdirectory = true;
    st.macrocount = 1;
  }
  const char* label = st.entries < 500 ? "INTODLIST#1" : "INTODLIST#2";
  if (2 * (st.entries + 1) > st.slots.size()) growdirectory(st, label);
  const uint32_t hash = brackethash(m->brackets);
  const size_t i = probe(st, hash, m->brackets);
  if (st.slots[i].stamp != st.stamp) st.entries += 1;
  st.slots[i] = {st.stamp, hash, m};
}

Macrostate* findmacro(const MacrostateStore& st, const Brackets& key) {
  if (!st.hasdirectory || st.macrocount == 0 || st.entries == 0) return nullptr;
  const size_t i = probe(st, brackethash(key), key);
  return st.slots[i].stamp == st.stamp ? st.slots[i].m : nullptr;
}

// ---------------------------------------------------------------------------
// freemacros / pushmacro

void freemacros(MacrostateStore& store) {
  store.head = nullptr;
  store.used = 0;
  emptydirectory(store);
}

Macrostate* pushmacro(MacrostateStore& st, Macrostate* m) {
  TOLVANE_CHECK(st.used < st.pool.size() && st.pool[st.used].get() == m);
  st.used += 1;
  st.macrocount += 1;
  m->next = st.head;
  st.head = m;
  intodlist(st, st.head);
  return st.head;
}

Macrostate* pushmacro(MacrostateStore& st, std::unique_ptr<Macrostate> m) {
  guarded("INTODLIST#2", [&] { st.pool.push_back(std::move(m)); });
  std::swap(st.pool[st.used], st.pool.back());
  return pushmacro(st, st.pool[st.used].get());
}

}  // namespace tolvane
