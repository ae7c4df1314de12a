// One run for display (see frames.h).
#include "view/frames.h"

#include <algorithm>
#include <map>

#include "common/format.h"
#include "view/json.h"

namespace tolvane::view {

std::string timetext(double t) { return strf("%.9g", t); }
std::string energytext(double g) { return strf("%.3f", g); }
std::string ftext(double f) { return strf("%.4f", f); }

// The fields follow kEventHeader one for one; a change to either needs the same change in the
// other.
std::string eventrow(const TrajectoryEvent& e) {
  return std::to_string(e.number) + "\t" + timetext(e.time) + "\t" + stepkindname(e.kind) + "\t" +
         std::to_string(e.length) + "\t" + std::to_string(e.ribosome) + "\t" +
         std::to_string(e.polymerase) + "\t" + e.structure + "\t" + energytext(e.G) + "\t" +
         ftext(e.F);
}

// Returns ascending indices into t.events, not the events' own numbers. It tries three levels in
// turn: all rows, then one row per stretch of equal structure, then an even choice among those.
std::vector<size_t> shownframes(const Trajectory& t, size_t maxframes) {
  const size_t n = t.events.size();
  std::vector<size_t> all;
  // A limit of zero is taken as one, so a run with events always shows something.
  if (maxframes == 0) maxframes = 1;
  if (n <= maxframes) {
    for (size_t k = 0; k < n; ++k) all.push_back(k);
    return all;
  }
  all.push_back(0);
  // For structures A A A B B this keeps rows 0, 2 and 4: the first, the last A and the final row.
  // The test for the final row comes first, so events[k + 1] is never read past the end.
  for (size_t k = 1; k < n; ++k)
    if (k + 1 == n || t.events[k].structure != t.events[k + 1].structure) all.push_back(k);
  if (all.size() <= maxframes) return all;
  std::vector<size_t> even;
  // One frame means the final row. This return has to come before the loop, which divides by
  // maxframes - 1.
  if (maxframes == 1) return {all.back()};
  for (size_t j = 0; j < maxframes; ++j) {
    // Integer division with half the divisor added rounds to the nearest place. With 6 candidates
    // and 4 frames, j = 0..3 gives places 0, 2, 3 and 5, so both ends are kept.
    const size_t at = (j * (all.size() - 1) + (maxframes - 1) / 2) / (maxframes - 1);
    if (even.empty() || all[at] != even.back()) even.push_back(all[at]);
  }
  return even;
}

// Builds the frames as parallel lists, one per column, where entry j of each list describes shown
// frame j. All of them must therefore grow by one on each turn of the loop.
std::string runjson(const Trajectory& t, size_t maxframes, const std::vector<int>& colours) {
  const std::vector<size_t> shown = shownframes(t, maxframes);
  // Structures and helix sets are written once each and referred to by number.
  std::map<std::string, int> structures;
  std::map<std::vector<int>, int> sets;
  std::vector<std::string> structuretexts, settexts;
  std::vector<std::string> n, time, kind, length, rib, pol, s, h, G, F;
  for (const size_t k : shown) {
    const TrajectoryEvent& e = t.events[k];
    // The size is taken before the insertion, so the first structure gets 0 and each number is
    // also the position of its text in structuretexts. An already known structure keeps its
    // number.
    const auto [st, newstructure] = structures.try_emplace(e.structure, static_cast<int>(structures.size()));
    if (newstructure) structuretexts.push_back(e.structure);
    // The key is the list as it stands, so the same helices in another order would count as a
    // further set.
    const auto [hs, newset] = sets.try_emplace(e.helices, static_cast<int>(sets.size()));
    if (newset) settexts.push_back(jsonints(e.helices));
    n.push_back(std::to_string(e.number));
    time.push_back(timetext(e.time));
    // The kind is written as a number that indexes the "kinds" list made below.
    kind.push_back(std::to_string(static_cast<int>(e.kind)));
    length.push_back(std::to_string(e.length));
    rib.push_back(std::to_string(e.ribosome));
    pol.push_back(std::to_string(e.polymerase));
    s.push_back(std::to_string(st->second));
    h.push_back(std::to_string(hs->second));
    G.push_back(energytext(e.G));
    F.push_back(ftext(e.F));
  }
  // Without colours given, the helices present in most events get the first.
  std::vector<int> palette = colours;
  if (palette.empty()) {
    // Counted over all events rather than the shown frames, so the colours do not change with
    // maxframes. Helix ids are indices into t.helices.
    std::vector<int> frames(t.helices.size(), 0), order;
    for (const TrajectoryEvent& e : t.events)
      for (const int id : e.helices) frames[static_cast<size_t>(id)] += 1;
    for (size_t k = 0; k < frames.size(); ++k) order.push_back(static_cast<int>(k));
    // The stable sort leaves helices with equal counts in index order, which keeps the colours
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return frames[static_cast<size_t>(a)] > frames[static_cast<size_t>(b)];
    });
    palette.assign(t.helices.size(), 0);
    // Turns the ranking around into a colour per helix: counts 3, 9, 9 give the order 1, 2, 0 and
    // so the palette 2, 0, 1.
    for (size_t k = 0; k < order.size(); ++k) palette[static_cast<size_t>(order[k])] = static_cast<int>(k);
  }
  std::vector<std::string> helices;
  for (const TrajectoryHelix& x : t.helices)
    helices.push_back(strf("[%d,%d,%d,%d,%s]", x.a, x.b, x.c, x.d, energytext(x.g).c_str()));
  std::vector<std::string> kinds;
  // Relies on the kinds being numbered from 0 without gaps and on terminate being the last; a kind
  // placed after it would get no name here.
  for (int k = 0; k <= static_cast<int>(StepKind::terminate); ++k)
    kinds.push_back(stepkindname(static_cast<StepKind>(k)));
  const RunRecord& end = t.end;
  std::string out = "{";
  out += "\"run\":" + std::to_string(t.run);
  out += ",\"seq\":" + jsonstring(t.sequence);
  out += ",\"ribolen\":" + std::to_string(t.ribolen);
  out += ",\"polylen\":" + std::to_string(t.polylen);
  out += ",\"regulating\":" + jsonints(t.regulating);
  out += ",\"stops\":" + jsonints(t.stops);
  out += ",\"urun\":" + jsonints(t.urun);
  out += ",\"helices\":" + jsonraw(helices);
  out += ",\"colours\":" + jsonints(palette);
  out += ",\"kinds\":" + jsonstrings(kinds);
  out += ",\"structures\":" + jsonstrings(structuretexts);
  out += ",\"sets\":" + jsonraw(settexts);
  // The total of the run's events, which can exceed the number of frames shown.
  out += ",\"events\":" + std::to_string(t.events.size());
  out += ",\"frames\":{\"n\":" + jsonraw(n) + ",\"t\":" + jsonraw(time) + ",\"k\":" + jsonraw(kind) +
         ",\"len\":" + jsonraw(length) + ",\"rib\":" + jsonraw(rib) + ",\"pol\":" + jsonraw(pol) +
         ",\"s\":" + jsonraw(s) + ",\"h\":" + jsonraw(h) + ",\"G\":" + jsonraw(G) +
         ",\"F\":" + jsonraw(F) + "}";
  out += ",\"end\":{\"terminated\":" + std::string(end.terminated ? "true" : "false");
  out += ",\"mark\":" + jsonstring(std::string(1, end.mark));
  out += ",\"x\":" + std::to_string(end.xwin) + ",\"y\":" + std::to_string(end.ywin);
  out += ",\"iterations\":" + std::to_string(end.iterations);
  out += ",\"overruns\":" + std::to_string(end.overruns) + ",\"knots\":" + std::to_string(end.knots);
  out += ",\"time\":" + timetext(end.simtime);
  out += ",\"structure\":" + jsonstring(end.structure) + "}";
  return out + "}";
}

}  // namespace tolvane::view
