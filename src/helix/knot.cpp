// Pseudoknot detection: whether a bracket list nests, and how many simple
// two-helix crossings it reduces through.
#include "helix/knot.h"

namespace tolvane {

namespace {

// Without pseudoknots: a plain stack check of the brackets.
int nestcheck(const Brackets& list) {
  std::array<int, kMaxBrackets> stack;  // written before it is read
  int depth = 0;
  for (int i = 0; i < kMaxBrackets && list[i] != 0; ++i) {
    const int v = list[i];
    if (v < 0) {
      stack[depth++] = -v;
    } else {
      if (depth == 0 || stack[depth - 1] != v) return 1;
      --depth;
    }
  }
  return depth != 0 ? 1 : 0;
}

// The working copy of a list under reduction: its entries and, for each,
// its position in the original list.
struct Reduction {
  std::array<int, kMaxBrackets> entry{};
  std::array<int, kMaxBrackets> origin{};
  int len = 0;

  // Removes `n` entries at index i; the rest moves up, the tail is zero.
  void remove(int i, int n) {
    for (int k = i; k + n < len; ++k) {
      entry[k] = entry[k + n];
      origin[k] = origin[k + n];
    }
    for (int k = len - n; k < len; ++k) {
      entry[k] = 0;
      origin[k] = -1;
    }
    len -= n;
  }

  // One hairpin pass: removes every -k directly followed by +k.
  bool hairpinpass() {
    bool removed = false;
    int i = 0;
    while (i + 1 < len) {
      if (entry[i] < 0 && entry[i + 1] == -entry[i]) {
        remove(i, 2);
        removed = true;  // look again at the entries that moved up to i
      } else {
        ++i;
      }
    }
    return removed;
  }

  // One crossing pass: removes every -p, -q, +p, +q with p != q, counting
  // and marking each.
  bool crossingpass(int& count, KnotMarks* marks) {
    bool removed = false;
    int i = 0;
    while (i + 3 < len) {
      const int p = -entry[i];
      const int q = -entry[i + 1];
      if (p > 0 && q > 0 && p != q && entry[i + 2] == p && entry[i + 3] == q) {
        ++count;
        if (marks != nullptr) {
          (*marks)[origin[i]] = -count;
          (*marks)[origin[i + 1]] = -count;
          (*marks)[origin[i + 2]] = count;
          (*marks)[origin[i + 3]] = count;
        }
        remove(i, 4);
        removed = true;
      } else {
        ++i;
      }
    }
    return removed;
  }
};

}  // namespace

int knotcount(double knot, const Brackets& list, KnotMarks* marks) {
  if (knot < 1e-8) return nestcheck(list);

  Reduction r;
  for (int i = 0; i < kMaxBrackets && list[i] != 0; ++i) {
    r.entry[i] = list[i];
    r.origin[i] = i;
    r.len = i + 1;
  }
  if (marks != nullptr) marks->fill(0);

  int count = 0;
  while (true) {
    if (r.len == 0) return count;
    bool removed = false;
    while (r.hairpinpass()) removed = true;
    if (r.len == 0) return count;
    while (r.crossingpass(count, marks)) removed = true;
    if (r.len == 0) return count;
    if (!removed) return -1;
  }
}

}  // namespace tolvane
