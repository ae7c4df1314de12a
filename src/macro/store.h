// MacrostateStore: every macrostate met since the window last changed,
// newest first, with a directory to find one by its bracket list.
//
// The store keeps its macrostate records from window to window and hands
// them out again, so a window's macrostates cost no allocation once the
// store has held as many; the directory is an open-addressed table whose
// slots carry the number of the window they belong to, so emptying it is
// one increment.
//
// Sections: the record; startmacro / intodlist / findmacro / freemacros /
// spare / pushmacro.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "macro/macrostate.h"

#include "helix/window.h"

namespace tolvane {

// A hash of a bracket list over its used entries (up to the first group of
// four zero entries).
uint32_t brackethash(const Brackets& b);

struct MacrostateStore {
  Macrostate* head = nullptr;  // newest macrostate; the list runs through next
  // Whether a macrostate that has not been current keeps its energies (the
  // equilibrium mode's one window keeps so many that it takes them back
  // from the cache, or resolves again, when it needs them).
  bool keepenergies = true;
  int32_t macrocount = 0;   // macrostates in the store
  int32_t microcount = 0;   // microstates found by resolution since the reset
  bool hasdirectory = false;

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
};

// Resets the store and returns the first macrostate of a new window: the
// filtered copy of `prev` (status new), or the empty macrostate (resolved)
// when prev is null. prev is freed by the reset.
// Only the entries of helices in win's list are kept.
Macrostate* startmacro(MacrostateStore& store, const Window& win, const Macrostate* prev);
// Enters m into the directory (macrocount already counts it).
void intodlist(MacrostateStore& store, Macrostate* m);
// The stored macrostate with exactly this bracket list, or null.
Macrostate* findmacro(const MacrostateStore& store, const Brackets& key);
// Empties the store; head is left for the caller to set.
void freemacros(MacrostateStore& store);
// A macrostate in its initial state that is not in the store: taken in by
// pushmacro, or simply left (the next spare is the same record again).
Macrostate* spare(MacrostateStore& store, const char* label);
// Takes a freshly resolved macrostate into the store: macrocount + 1, new
// head, intodlist. m is the store's spare, or one made elsewhere (taken
// over). Returns the stored pointer.
Macrostate* pushmacro(MacrostateStore& store, Macrostate* m);
Macrostate* pushmacro(MacrostateStore& store, std::unique_ptr<Macrostate> m);

}  // namespace tolvane
