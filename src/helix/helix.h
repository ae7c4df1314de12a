// Helix and HelixTable: the candidate helices of the sequence.
#pragma once
#include <cstddef>
#include <vector>

namespace tolvane {

struct Helix {
  int a = 0, b = 0, c = 0, d = 0;  // pairs (a,d) .. (b,c); a + d = b + c
  double gstack = 0;  // stacking part, units of RT
  double gloop = 0;   // hairpin-loop part, units of RT
  double g = 0;       // gstack + gloop
};

// 1-based table; slot 0 is never used.
struct HelixTable {
  std::vector<Helix> slot = std::vector<Helix>(1);
  int count() const { return static_cast<int>(slot.size()) - 1; }
  Helix& operator[](int k) { return slot[static_cast<size_t>(k)]; }
  const Helix& operator[](int k) const { return slot[static_cast<size_t>(k)]; }
  void clear() { slot.resize(1); }
};

}  // namespace tolvane
