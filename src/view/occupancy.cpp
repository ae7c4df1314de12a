// Many runs at one point (see occupancy.h).
#include "view/occupancy.h"

#include <algorithm>

#include "common/format.h"
#include "view/json.h"

namespace tolvane::view {

// Helix ids belong to one trajectory, so helices are matched across runs by their four
// coordinates. The number returned is the order of first sight and indexes places_ and present_
// alike, which is why both grow together here.
size_t Occupancy::place(const TrajectoryHelix& h) {
  const std::array<int, 4> key{h.a, h.b, h.c, h.d};
  const auto [at, added] = index_.try_emplace(key, places_.size());
  if (added) {
    places_.push_back(key);
    // One entry more than the length, because positions count from 1 and entry 0 stays unused.
    present_.emplace_back(static_cast<size_t>(length_) + 1, 0);
  }
  return at->second;
}

// Takes one reading at position y. Positions outside 1..length_ are dropped whole, so reached_ and
// present_ always rise together and a helix listed once per reading cannot exceed the number of
// readings.
void Occupancy::read(int y, const std::vector<int>& helices, const Trajectory& t, int x) {
  if (y < 1 || y > length_) return;
  reached_[static_cast<size_t>(y)] += 1;
  ribosome_[{y, x}] += 1;
  for (const int h : helices)
    present_[place(t.helices[static_cast<size_t>(h)])][static_cast<size_t>(y)] += 1;
}

void Occupancy::add(const Trajectory& t) {
  // The first run fixes the length for the whole object; later runs are expected to have the same
  // sequence.
  if (runs_ == 0) {
    length_ = static_cast<int>(t.sequence.size());
    reached_.assign(static_cast<size_t>(length_) + 1, 0);
  }
  runs_ += 1;
  if (t.end.terminated) terminated_ += 1;
  finals_[t.end.structure] += 1;
  // A run without events still counts as a run and in the final structures, but gives no reading.
  if (t.events.empty()) return;
  for (const TrajectoryEvent& e : t.events)
    if (e.kind == StepKind::polymerase) {
      // The row after the move: its structure is the one the polymerase left y with.
      read(e.polymerase - 1, e.helices, t, e.ribosome);
    }
  const TrajectoryEvent& last = t.events.back();
  // The loop reads a position when the polymerase leaves it, so the last one needs a reading of
  // its own. With ywin 40 that is position 40 for a terminated run and 39 otherwise.
  read(t.end.terminated ? t.end.ywin : t.end.ywin - 1, last.helices, t, t.end.xwin);
}

int Occupancy::present(size_t h, int y) const {
  if (h >= present_.size() || y < 1 || y > length_) return 0;
  return present_[h][static_cast<size_t>(y)];
}

int Occupancy::reached(int y) const {
  return y < 1 || y > length_ ? 0 : reached_[static_cast<size_t>(y)];
}

int Occupancy::ribosome(int y, int x) const {
  const auto at = ribosome_.find({y, x});
  return at == ribosome_.end() ? 0 : at->second;
}

// The highest share of readings at any one position: 30 of 40 at one and 5 of 50 at another give
// 0.75. Positions without readings are skipped, which avoids a division by zero.
double Occupancy::peak(size_t h) const {
  double best = 0;
  for (int y = 1; y <= length_; ++y)
    if (reached(y) > 0) best = std::max(best, static_cast<double>(present(h, y)) / reached(y));
  return best;
}

std::vector<std::pair<std::string, int>> Occupancy::finals() const {
  std::vector<std::pair<std::string, int>> out(finals_.begin(), finals_.end());
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

// Gives helix numbers in falling order of peak; equal peaks stay in order of first sight. The cut
// to most comes after the sort, so the weakest are the ones dropped.
std::vector<size_t> Occupancy::leading(double least, size_t most) const {
  std::vector<std::pair<double, size_t>> ranked;
  for (size_t h = 0; h < places_.size(); ++h)
    if (const double p = peak(h); p >= least) ranked.push_back({p, h});
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<size_t> out;
  for (size_t k = 0; k < ranked.size() && k < most; ++k) out.push_back(ranked[k].second);
  return out;
}

std::string Occupancy::table() const {
  std::string out = "helix\ta\tb\tc\td\tposition\tpresent\truns\toccupancy\n";
  for (size_t h = 0; h < places_.size(); ++h) {
    const std::array<int, 4>& x = places_[h];
    for (int y = 1; y <= length_; ++y) {
      // Skipping zeros shortens the table and also guards the division below, since a helix
      // present at y implies a reading there.
      if (present(h, y) == 0) continue;
      out += strf("%zu\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%.4f\n", h + 1, x[0], x[1], x[2], x[3], y,
                  present(h, y), reached(y), static_cast<double>(present(h, y)) / reached(y));
    }
  }
  return out;
}

// The numbers in lead must come from this object, as by leading(); they index places_ and present_
// unchecked.
std::string Occupancy::json(const std::vector<size_t>& lead) const {
  std::string out = "{\"runs\":" + std::to_string(runs_);
  out += ",\"terminated\":" + std::to_string(terminated_);
  out += ",\"length\":" + std::to_string(length_);
  std::vector<int> reach(reached_.begin(), reached_.end());
  out += ",\"reached\":" + jsonints(reach);
  std::vector<std::string> helices;
  for (const size_t h : lead) {
    const std::array<int, 4>& x = places_[h];
    // Entry 0 is copied too, so position y is found at index y in the page's data, just as in
    // "reached".
    std::vector<int> counts(present_[h].begin(), present_[h].end());
    helices.push_back(strf("{\"place\":[%d,%d,%d,%d],\"peak\":%.4f,\"present\":", x[0], x[1], x[2],
                           x[3], peak(h)) +
                      jsonints(counts) + "}");
  }
  out += ",\"helices\":" + jsonraw(helices);
  std::vector<std::string> rib;
  for (const auto& [yx, count] : ribosome_)
    rib.push_back(strf("[%d,%d,%d]", yx.first, yx.second, count));
  out += ",\"ribosome\":" + jsonraw(rib);
  std::vector<std::string> fin;
  const auto all = finals();
  // Only the ten most frequent structures are listed; "distinctfinals" still gives the full
  // number.
  for (size_t k = 0; k < all.size() && k < 10; ++k)
    fin.push_back(std::string("[").append(jsonstring(all[k].first)).append(",").append(
        std::to_string(all[k].second)).append("]"));
  out += ",\"finals\":" + jsonraw(fin);
  out += ",\"distinctfinals\":" + std::to_string(all.size());
  return out + "}";
}

}  // namespace tolvane::view
