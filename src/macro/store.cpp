// The macrostate store: the newest-first list, the directory, and the start
// of a window's macrostate.
//
// Sections: hashing; startmacro; intodlist / findmacro; freemacros /
// pushmacro.
#include "macro/store.h"

#include <algorithm>
#include <cstring>

#include "common/guard.h"

namespace tolvane {

size_t BracketsHash::operator()(const Brackets& b) const noexcept {
  uint64_t h = 1469598103934665603ull;
  for (int16_t v : b) {
    h ^= static_cast<uint16_t>(v);
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h ^ (h >> 29));
}

namespace {

// Makes m the store's only macrostate, with a fresh directory.
void restart(MacrostateStore& st, std::unique_ptr<Macrostate> m) {
  freemacros(st);
  st.head = m.get();
  m->next = nullptr;
  st.owned.push_back(std::move(m));
  st.directory.clear();
  st.hasdirectory = false;
  intodlist(st, st.head);
}

bool inwindow(const Window& win, int h) {
  return std::binary_search(win.tlist.begin(), win.tlist.end(), h);
}

}  // namespace

Macrostate* startmacro(MacrostateStore& store, const Window& win, const Macrostate* prev) {
  if (!prev) {
    freemacros(store);
    auto m = allocate<Macrostate>("STARTMACRO #2");
    guarded("STARTMACRO #3", [&] { m->microstates.emplace_front(); });
    m->microstates.front().weight = 1.0;
    m->nmicro = 1;
    m->status = kResolved;
    store.macrocount = 1;
    store.microcount = 1;
    restart(store, std::move(m));
    return store.head;
  }

  auto m = allocate<Macrostate>("STARTMACRO #1");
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
  store.macrocount = 1;
  store.microcount = 0;
  restart(store, std::move(m));
  return store.head;
}

void intodlist(MacrostateStore& st, Macrostate* m) {
  if (!st.hasdirectory) {
    st.directory.clear();
    st.hasdirectory = true;
    st.macrocount = 1;
  }
  guarded(st.directory.size() < 500 ? "INTODLIST#1" : "INTODLIST#2",
          [&] { st.directory[m->brackets] = m; });
}

Macrostate* findmacro(const MacrostateStore& st, const Brackets& key) {
  if (!st.hasdirectory || st.macrocount == 0) return nullptr;
  auto it = st.directory.find(key);
  return it == st.directory.end() ? nullptr : it->second;
}

void freemacros(MacrostateStore& store) {
  store.head = nullptr;
  store.owned.clear();
  store.directory.clear();
}

Macrostate* pushmacro(MacrostateStore& st, std::unique_ptr<Macrostate> m) {
  st.macrocount += 1;
  m->next = st.head;
  st.head = m.get();
  guarded("INTODLIST#2", [&] { st.owned.push_back(std::move(m)); });
  intodlist(st, st.head);
  return st.head;
}

}  // namespace tolvane
