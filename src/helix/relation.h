// RelationMatrix and InvolvementIndex: how every ordered pair of helices may
// follow each other, and which helices cover each position.
#pragma once
#include <vector>

namespace tolvane {

// One allowed adjacency: the piece of the row helix's strand ends in
// e1..e2, the piece of the column helix's strand begins in s1..s2.
// Positions are held as signed ints (sequences reach 299, and bounds
// computed with a large HH may be negative). All four zero = absent.
struct Quad {
  int e1 = 0, e2 = 0, s1 = 0, s2 = 0;
  bool present() const { return (e1 | e2 | s1 | s2) != 0; }
};

struct RelationCell {
  Quad L;  // opening strand followed by opening strand
  Quad R;  // closing followed by closing
  Quad X;  // closing followed by opening (diagonal: the helix's own hairpin)
  Quad Y;  // opening followed by closing of another helix (pseudoknot crossing)
};

// Square table of (n+1) x (n+1) cells, rows and columns 1..n used.
struct RelationMatrix {
  int n = 0;
  std::vector<RelationCell> cells;
  RelationCell& at(int k, int l) { return cells[static_cast<size_t>(k * (n + 1) + l)]; }
  const RelationCell& at(int k, int l) const { return cells[static_cast<size_t>(k * (n + 1) + l)]; }
  void clear() { n = 0; cells.clear(); }
};

struct IndexEntry {
  std::vector<int> list5;  // helices whose opening strand covers the position
  std::vector<int> list3;  // helices whose closing strand covers it
};

// Entries 1..N used.
struct InvolvementIndex {
  std::vector<IndexEntry> pos;
};

}  // namespace tolvane
