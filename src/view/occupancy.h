// Many runs at one point: how often each helix is present, and where the
// ribosome stands, at each polymerase position; how the runs end.
//
// A run is read at every move of its polymerase off a position y (and at
// its end): the helices of its structure then count as present at y, and
// its ribosome position (the window start) counts at y. A run that
// terminates with the polymerase at y is read there at its end; a run that
// runs off the end is read at its last position by its last move. So for
// each y:
//   runs(y)       = the runs read at y (the runs that reached y)
//   present(h, y) = the runs among them whose structure held helix h
//   occupancy(h, y) = present(h, y) / runs(y)
// All of it is counts: the same for any order in which runs are added.
#pragma once
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "driver/simulation.h"

namespace tolvane::view {

class Occupancy {
 public:
  void add(const Trajectory& t);

  int runs() const { return runs_; }
  int terminated() const { return terminated_; }
  int length() const { return length_; }
  // Helix places (a, b, c, d) in the order first met.
  const std::vector<std::array<int, 4>>& helices() const { return places_; }
  // present(h, y) for helix h (index into helices()) and y in 1..length().
  int present(size_t h, int y) const;
  int reached(int y) const;
  // Runs read at y with the ribosome at x.
  int ribosome(int y, int x) const;
  // The largest occupancy of helix h over the positions.
  double peak(size_t h) const;
  // The final structures, most frequent first (equal counts: by structure text).
  std::vector<std::pair<std::string, int>> finals() const;
  // The helices that matter: peak occupancy at least `least`, highest first
  // (equal peaks: first met first), at most `most` of them.
  std::vector<size_t> leading(double least, size_t most) const;

  // The table: helix a b c d position present runs occupancy, one row per
  // helix and position where it was present.
  std::string table() const;
  // The page's data (a JSON object); colours[k] is the palette index of
  // leading helix k.
  std::string json(const std::vector<size_t>& lead) const;

 private:
  void read(int y, const std::vector<int>& helices, const Trajectory& t, int x);
  size_t place(const TrajectoryHelix& h);

  int runs_ = 0, terminated_ = 0, length_ = 0;
  std::vector<std::array<int, 4>> places_;
  std::map<std::array<int, 4>, size_t> index_;
  std::vector<std::vector<int>> present_;  // [helix][y]
  std::vector<int> reached_;               // [y]
  std::map<std::pair<int, int>, int> ribosome_;  // (y, x) -> runs
  std::map<std::string, int> finals_;
};

}  // namespace tolvane::view
