// tolvane-view's HTML file: one self-contained page (inline style, script
// and data; nothing is fetched) for one run or for many runs at one point.
#pragma once
#include <string>
#include <vector>

#include "driver/simulation.h"
#include "view/occupancy.h"

namespace tolvane::view {

// What the page says about where its runs come from.
struct PageInfo {
  std::string title;     // "trpL at conc 0.5, seed 7"
  std::string command;   // the command that simulates the same runs
  std::string note;      // a line under it (empty: none)
  size_t maxframes = 5000;
};

std::string onerunpage(const PageInfo& info, const Trajectory& t);

struct Replay {
  int index = 0;       // the run's number in the point, from 0
  int32_t seed = 0;    // its unit's seed
  int run = 0;         // its number in the unit
  std::string command; // the command that simulates it
  Trajectory t;
};

// lead: the helices shown (indices into occ.helices(), in colour order).
std::string pointpage(const PageInfo& info, const Occupancy& occ, const std::vector<size_t>& lead,
                      const std::vector<Replay>& replays, const Trajectory* model);

}  // namespace tolvane::view
