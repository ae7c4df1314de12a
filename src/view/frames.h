// One run for display: the rows of its trajectory as text (the table and
// the page's embedded data print the same strings), the frames a page
// shows, and the run as the data of the one-run view.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "driver/simulation.h"

namespace tolvane::view {

// The columns of the event table, tab-separated.
inline constexpr const char* kEventHeader =
    "event\ttime\tkind\tlength\tribosome\tpolymerase\tstructure\tG\tF";

// Model time, G and F as the table and the page print them.
std::string timetext(double t);   // %.9g
std::string energytext(double g); // %.3f, kcal/mol
std::string ftext(double f);      // %.4f

// The table's row of one event (no newline).
std::string eventrow(const TrajectoryEvent& e);

// The rows a page shows of a run of n rows. All of them up to maxframes;
// beyond, the last row of every stretch of rows with one structure (so
// every change of structure is shown, and repeated ribosome or polymerase
// steps merge into their last), and when that is still more than
// maxframes, maxframes of those evenly spaced, the first and the last kept.
std::vector<size_t> shownframes(const Trajectory& t, size_t maxframes);

// The run as the one-run view's data (a JSON object): the sequence, its
// marks, the helices, and the shown frames. colours: palette index per
// helix of t (empty: by first appearance).
std::string runjson(const Trajectory& t, size_t maxframes, const std::vector<int>& colours = {});

}  // namespace tolvane::view
