// MacrostateStore: every macrostate met since the window last changed,
// newest first, with a directory to find one by its bracket list.
//
// The store keeps its macrostate records from window to window and hands
// them out again, so a window's macrostates cost no allocation once the
// store has held as many; the directory is an open-addressed table whose
// slots carry the number of the window they belong to, so emptying it is
// one increment.
//
// The lean store (the equilibrium mode's one window, which meets hundreds
// of thousands of macrostates and visits a few per cent of them): every
// macrostate met is a small entry (`Known`: its bracket list and counts);
// a full record exists only for the macrostates that have been current, for
// the current one's neighbours and for those just met. A record that is
// none of these goes back to its entry; findmacro makes it again when it is
// met once more. Only the current macrostate holds its neighbour arrays; the
// others keep their neighbours' numbers and rates and get the arrays back
// when they are current again (activate). The list through `next` holds the
// records of the macrostates that have been current, in the order they
// first were; newestfirst() gives the order the macrostates were met in.
//
// Sections: the record; startmacro / intodlist / findmacro / freemacros /
// spare / pushmacro; the lean store.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "macro/cache.h"
#include "macro/macrostate.h"

#include "helix/window.h"

namespace tolvane {

// A hash of a bracket list over its used entries (up to the first group of
// four zero entries).
uint32_t brackethash(const Brackets& b);

// A bracket list in 11 bits an entry (entries -1023..1023; a helix table
// holds at most 500 helices): equal lists pack to equal bytes.
using PackedBrackets = std::array<uint8_t, (kMaxBrackets * 11 + 7) / 8>;
void packbrackets(const Brackets& b, PackedBrackets& out);
void unpackbrackets(const PackedBrackets& in, Brackets& b);

// A neighbour met in a store that holds this many records lets its
// microstates go until it becomes current (see ensuremicrostates).
inline constexpr size_t kKeepMicrostates = 2048;

struct MacrostateStore {
  Macrostate* head = nullptr;  // newest macrostate; the list runs through next
  // The lean store (see above). Its macrostates that are not current keep
  // no energies either: they come back from the cache, or from a resolution
  // on the side, when a rate needs them.
  bool lean = false;
  int32_t macrocount = 0;   // macrostates in the store
  int32_t microcount = 0;   // microstates found by resolution since the reset
  bool hasdirectory = false;
  // The number of the store's window: it changes at every reset, so that
  // what notes a record of the store together with the epoch can tell
  // whether the record still belongs to it.
  uint64_t epoch = 1;
  // The empty macrostate of this epoch, when there is one.
  Macrostate* empty = nullptr;
  uint64_t emptyepoch = 0;
  // The empty macrostate's microstate and energy, made once.
  MicroList emptylist;
  EnergyList emptyenergies;
  // The store's records held by their kept resolutions (see hold()).
  size_t holds = 0;
  // The records entered into the directory: pool[0, indexed) of the
  // full store (it catches up when it is read).
  size_t indexed = 0;
  // The window's first macrostate, when its list is the previous window's
  // one's, and the kept resolution that one held (see resolve()).
  const Macrostate* hintfor = nullptr;
  const void* hint = nullptr;
  uint64_t hinthash = 0;

  // The records: pool[0, used) are the store's macrostates, the rest are
  // kept for later windows.
  std::vector<std::unique_ptr<Macrostate>> pool;
  size_t used = 0;

  // The directory: a slot belongs to it when its stamp is the current one.
  struct Slot {
    uint32_t stamp = 0;
    uint32_t hash = 0;
    Macrostate* m = nullptr;
  };
  std::vector<Slot> slots;
  uint32_t stamp = 1;
  size_t entries = 0;  // slots of the current stamp

  // The lean store's entries, its directory of them (by entry number), the
  // records that have not been current, the one current, and the mark of
  // its neighbourhood.
  struct Known {
    PackedBrackets key{};  // the bracket list, 11 bits an entry
    int8_t nbrackets = 0;
    int8_t hypohelices = 0;
    int8_t pseudoknots = 0;
    int32_t nmicro = 0;
    int32_t record = -1;  // the pool position of its record, -1 for none
  };
  std::deque<Known> known;
  struct KnownSlot {
    uint32_t stamp = 0;
    uint32_t hash = 0;
    uint32_t index = 0;
  };
  std::vector<KnownSlot> kslots;
  std::vector<Macrostate*> transients;
  Macrostate* active = nullptr;
  uint32_t mark = 0;
};

// Resets the store and returns the first macrostate of a new window: the
// filtered copy of `prev` (status new), or the empty macrostate (resolved)
// when prev is null. prev is freed by the reset.
// Only the entries of helices in win's list are kept.
Macrostate* startmacro(MacrostateStore& store, const Window& win, const Macrostate* prev);
// Enters m into the directory (macrocount already counts it).
void intodlist(MacrostateStore& store, Macrostate* m);
// The stored macrostate with exactly this bracket list, or null. (The lean
// store makes its record again when it has none.) hash: brackethash(key).
Macrostate* findmacro(MacrostateStore& store, const Brackets& key);
Macrostate* findmacro(MacrostateStore& store, const Brackets& key, uint32_t hash);
// Empties the store; head is left for the caller to set.
void freemacros(MacrostateStore& store);
// A macrostate in its initial state that is not in the store: taken in by
// pushmacro, or simply left (the next spare is the same record again).
Macrostate* spare(MacrostateStore& store, const char* label);
// A kept resolution notes the record of the store's window that holds its
// results (see Resolution::heldby, macro/cache.h):
// that record, or null;
inline Macrostate* holder(const MacrostateStore& store, const Resolution& r) {
  return r.heldin == &store && r.heldepoch == store.epoch ? r.heldby : nullptr;
}
// m (one of the store's records, with r's bracket list and results) as
// that record; nothing for the lean store;
void hold(MacrostateStore& store, const Resolution& r, Macrostate& m);
// the same when m is one of the store's records;
void holdifstored(MacrostateStore& store, const Resolution& r, Macrostate& m);
// the record of an earlier window that still holds r's results, kept for
// later windows (see takeagain), or null (below);
// whether every record of the window is held so (the empty macrostate
// aside, which has no resolution to hold it): then a resolution that
// holds none has its bracket list nowhere in the store. (Two kept
// resolutions of one list never live at once: the cache holds the only
// reference that keeps one alive.)
inline bool allheld(const MacrostateStore& store) {
  const size_t empty = store.empty && store.emptyepoch == store.epoch ? 1 : 0;
  return !store.lean && store.holds + empty == store.used;
}
// The record reserved(store, r) taken in again as the store's newest
// macrostate, as an earlier window left it but with that window's fields
// (neighbours, visits, F) back to their initial values, and held by r; or
// null when there is none. (Telling what its resolution did is the
// caller's.)
Macrostate* takeagain(MacrostateStore& store, const Resolution& r, uint32_t hash);
// The same for the empty macrostate of an earlier window (store.empty, if
// it is kept and still the empty one); it becomes this window's.
Macrostate* takeemptyagain(MacrostateStore& store, uint32_t hash);

// Whether m is one of the records kept for later windows (not one of the
// store's macrostates).
inline bool inreserve(const MacrostateStore& store, const Macrostate& m) {
  const auto at = static_cast<size_t>(m.poolpos);
  return m.poolpos >= 0 && at >= store.used && at < store.pool.size() && store.pool[at].get() == &m;
}
inline Macrostate* reserved(const MacrostateStore& store, const Resolution& r) {
  Macrostate* m = r.heldin == &store ? r.heldby : nullptr;
  return m && m->heldres == &r && inreserve(store, *m) ? m : nullptr;
}
// Takes a freshly resolved macrostate into the store: macrocount + 1, new
// head, intodlist. m is the store's spare, or one made elsewhere (taken
// over). Returns the stored pointer.
Macrostate* pushmacro(MacrostateStore& store, Macrostate* m);
Macrostate* pushmacro(MacrostateStore& store, Macrostate* m, uint32_t hash);
Macrostate* pushmacro(MacrostateStore& store, std::unique_ptr<Macrostate> m);

// The lean store's steps around the neighbourhood of the current
// macrostate n (nothing for the other store): before it, the previous
// current one lets its arrays go and n gets its own back (a record for each
// neighbour); after it, n keeps its neighbours' numbers, and the records
// that are neither current before nor n's neighbours go back to their
// entries.
void activate(MacrostateStore& store, Macrostate& n);
void settle(MacrostateStore& store, Macrostate& n);
// The sum of the pseudoknot counts of the store's macrostates.
int storeknots(const MacrostateStore& store);
// The store's records in the order their macrostates were met, newest
// first (for the lean store only those that have been current).
std::vector<Macrostate*> newestfirst(const MacrostateStore& store);

}  // namespace tolvane
