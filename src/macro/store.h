// MacrostateStore: every macrostate met since the window last changed,
// newest first, with a directory to find one by its bracket list.
//
// Sections: the record; startmacro / intodlist / findmacro / freemacros /
// pushmacro.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "macro/macrostate.h"

#include "helix/window.h"

namespace tolvane {

struct BracketsHash {
  size_t operator()(const Brackets& b) const noexcept;
};

struct MacrostateStore {
  Macrostate* head = nullptr;  // newest macrostate; the list runs through next
  std::vector<std::unique_ptr<Macrostate>> owned;  // every stored macrostate
  std::unordered_map<Brackets, Macrostate*, BracketsHash> directory;
  bool hasdirectory = false;
  int32_t macrocount = 0;   // macrostates in the store
  int32_t microcount = 0;   // microstates found by resolution since the reset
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
// Frees every macrostate of the store; head is left for the caller to set.
void freemacros(MacrostateStore& store);
// Takes a freshly resolved macrostate into the store: macrocount + 1, new
// head, intodlist. Returns the stored pointer.
Macrostate* pushmacro(MacrostateStore& store, std::unique_ptr<Macrostate> m);

}  // namespace tolvane
