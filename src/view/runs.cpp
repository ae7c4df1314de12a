// The runs a view shows (see runs.h).
#include "view/runs.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>
#include <system_error>
#include <thread>
#include <cstdio>

#include "common/format.h"
#include "driver/simulation.h"
#include "view/frames.h"
#include "view/occupancy.h"
#include "view/page.h"
#include "sweep/engine.h"

namespace tolvane::view {

using sweep::Problem;
using sweep::SweepError;

namespace {

// Puts a space before each word, the first included, so the result can be appended straight to a
// command name, and an empty list adds nothing: -Z1 and -SV7 give " -Z1 -SV7".
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += " " + w;
  return out;
}

// The one record of the request.
std::vector<sweep::Record> pick(const Request& r) {
  // Given records take the place of reading the file; r.file then serves only in the messages.
  // Whichever way is taken, exactly one record is returned or an error is thrown, and that is why
  // the rest of the code can use plan.leaders[0] without looking at the size.
  std::vector<sweep::Record> all = r.records.empty() ? sweep::readfasta(r.file) : r.records;
  if (r.leader.empty()) {
    if (all.size() != 1)
      throw SweepError(r.file + " holds " + std::to_string(all.size()) +
                           " records: name one with --leader",
                       Problem::usage);
    return all;
  }
  // If several records share the name, the first one is taken.
  for (const sweep::Record& rec : all)
    if (rec.name == r.leader) return {rec};
  throw SweepError(r.file + " has no record named \"" + r.leader + "\"", Problem::usage);
}

// True when path is a file whose first character that is not white space
// is not '>': tolvane's single-line file.
bool singleline(const std::string& path) {
  // Standard input is not opened here, and a file that can't be opened counts as not single-line,
  // so in both cases runcommand names a .seq file instead. A file that is empty or all white space
  // also gives false, through the EOF test at the end.
  FILE* f = path == "-" ? nullptr : std::fopen(path.c_str(), "r");
  if (!f) return false;
  int c;
  while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
  }
  std::fclose(f);
  return c != '>' && c != EOF;
}

// The options of one run of the point: the sweep's, with the run's seed.
std::vector<std::string> runwords(const Prepared& p, const PointRun& r) {
  // The plan's argument list must hold the seed option as its second word, since that word is
  // overwritten. This lets a single run carry the seed the user chose, while the runs of a point
  // carry the one from plan.seedof. Both simulate and runcommand build on these words, so the
  // command shown and the run made have the same options.
  std::vector<std::string> words = p.plan.arguments(0, p.conc, r.run);
  words[1] = "-SV" + std::to_string(r.seed);
  return words;
}

// One run of the point.
SimResult simulate(const Prepared& p, const PointRun& run, const Sinks& sinks) {
  // Params is built anew for each run, so nothing parsed for one run carries over to the next, and
  // worker threads don't share it.
  Params params;
  if (sweep::parsemodel(params, runwords(p, run), nullptr) != 0)
    throw SweepError("the model options are refused by tolvane's parser together", Problem::usage);
  SimResult r = runsimulation(params, p.plan.leaders[0].seq, sinks);
  if (r.status != Status::ok)
    throw SweepError("leader " + p.name + " at " + p.point + " seed " +
                         std::to_string(run.seed) + ": " + r.message,
                     Problem::simulation);
  return r;
}

}  // namespace

namespace {

// A point of a sweep over several amino acids: --conc AA=C,AA=C (in the
// --grid order) and, for many runs, the sweep's --grid AA=LIST of each; the
// point's product index in *index.
void severalaminoacids(const Request& r, sweep::SweepConfig& config, size_t& index) {
  std::vector<std::pair<std::string, sweep::Concentration>> at;
  size_t from = 0;
  // Splits at commas; the last item ends at the string's end, and from then passes the size and
  // stops the loop. THR=0.1,ILE=2 gives two items. The <= matters: an empty string or a trailing
  // comma yields an empty item, which is refused for its missing equals sign.
  while (from <= r.conc.size()) {
    const size_t comma = std::min(r.conc.find(',', from), r.conc.size());
    const std::string item = r.conc.substr(from, comma - from);
    sweep::AxisGrid one;
    if (item.find('=') == std::string::npos)
      throw SweepError("--conc " + sweep::visible(item) + ": give AA=C for each amino acid",
                       Problem::usage);
    try {
      one = sweep::parseaxis(item);
    } catch (const SweepError& e) {
      // (the messages of --grid's parser, said of --conc)
      std::string why = e.what();
      // Only a message that begins with the option's name is reworded; 7 is the length of that
      // prefix with its space.
      if (why.rfind("--grid ", 0) == 0) why.replace(0, 7, "--conc ");
      throw SweepError(why, Problem::usage);
    }
    if (one.values.size() != 1)
      throw SweepError("--conc " + item + ": one concentration per amino acid", Problem::usage);
    at.emplace_back(one.aa, one.values.front());
    from = comma + 1;
  }
  std::string names;
  for (const auto& a : at) names += (names.empty() ? "" : ", ") + a.first;
  // A single run has its own seed, so its place in a larger grid doesn't matter: each amino acid
  // gets a grid of one value, the point is index 0, and r.grids isn't looked at.
  if (r.runs == 0) {
    for (const auto& [aa, c] : at) config.grids.push_back(sweep::AxisGrid{aa, {c}});
    index = 0;
    return;
  }
  if (r.grids.empty())
    throw SweepError("--conc " + r.conc + ": many runs of a sweep over several amino acids need "
                     "its --grid AA=LIST of each",
                     Problem::usage);
  for (const std::string& g : r.grids) config.grids.push_back(sweep::parseaxis(g));
  std::string gridnames;
  for (const sweep::AxisGrid& g : config.grids) gridnames += (gridnames.empty() ? "" : ", ") + g.aa;
  // Equal name lists mean equal number and order, which the loop below relies on when it pairs
  // at[j] with config.grids[j].
  if (names != gridnames)
    throw SweepError("--conc names " + names + ", --grid " + gridnames +
                         ": the same amino acids, in the same order",
                     Problem::usage);
  index = 0;
  size_t stride = 1;
  // The first amino acid varies fastest in the index. With THR=0.1,1,10 and ILE=2,5, the point
  // THR=1,ILE=5 has k = 1 with stride 1, then k = 1 with stride 3, so index 4 of the 6 points.
  // Values are compared as numbers, not as text.
  for (size_t j = 0; j < at.size(); ++j) {
    const std::vector<sweep::Concentration>& values = config.grids[j].values;
    size_t k = 0;
    while (k < values.size() && values[k].value != at[j].second.value) ++k;
    if (k == values.size())
      throw SweepError("--conc " + at[j].first + "=" + at[j].second.text + " is not in the --grid " +
                           at[j].first + " list",
                       Problem::usage);
    index += k * stride;
    stride *= values.size();
  }
}

}  // namespace

// Fills Prepared along one of two paths: several amino acids, or one list of concentrations. On
// both, plan, name and conc must be set before runcommand is called, as it reads them from p.
Prepared prepare(const Request& r) {
  if (r.runs < 0) throw SweepError("--runs must be at least 1", Problem::usage);
  sweep::SweepConfig config;
  config.aa = r.aa;
  config.model = r.model;
  // A single run is marked by r.runs 0, but its plan is still laid out for one run; p.runs keeps
  // the 0.
  config.runs = r.runs > 0 ? r.runs : 1;
  config.seed = r.base;
  config.threads = 1;
  if (r.conc.find('=') != std::string::npos || !r.grids.empty()) {
    if (r.conc.find('=') == std::string::npos)
      throw SweepError("--grid AA=LIST goes with --conc AA=C,AA=C (the point's concentrations)",
                       Problem::usage);
    size_t index = 0;
    severalaminoacids(r, config, index);
    Prepared p;
    p.plan = sweep::makeplan(pick(r), config);
    p.name = p.plan.leaders[0].record.name;
    // This has to come before p.conc and p.warnings are set: the point falls back to index 0, and
    // the warning is added to the plan's list, which is copied further down.
    if (p.plan.leaders[0].single && index != 0) {
      p.plan.warnings.push_back("leader " + p.name + ": aa=none: the sweep runs it at one point, " +
                                p.plan.pointname(0) + ", whose runs these are");
      index = 0;
    }
    p.conc = index;
    p.point = p.plan.pointname(index);
    // Holds the concentration of the first amino acid only; the whole point is in p.point.
    p.concentration = p.plan.grid[p.plan.coordinates(index)[0]].text;
    p.warnings = p.plan.warnings;
    p.runs = r.runs;
    if (r.runs == 0) {
      p.command = runcommand(p, PointRun{0, r.seed});
    } else {
      p.command = "tolvane-sweep " + p.plan.leaders[0].record.file;
      for (const sweep::AxisGrid& g : config.grids) {
        std::string list;
        for (const sweep::Concentration& c : g.values) list += (list.empty() ? "" : ",") + c.text;
        p.command += " --grid " + g.aa + "=" + list;
      }
      // The grids were written out in full above and the base seed is given here, because a run's
      // seed depends on the point's place in the grid as well as on the base.
      p.command += " --runs " + std::to_string(r.runs) + " --seed " + std::to_string(r.base);
      for (const std::string& a : r.aa) p.command += " --aa " + a;
      if (!r.model.empty()) p.command += " --" + joined(r.model);
    }
    return p;
  }
  const std::string conc = r.conc.empty() ? sweep::decimal(Params{}.conc) : r.conc;
  const std::vector<sweep::Concentration> one = sweep::parsegrid(conc);
  if (one.size() != 1)
    throw SweepError("--conc takes one concentration, not a list", Problem::usage);
  // A point of a sweep: its seeds depend on where its concentration lies
  // in the sweep's grid.
  config.grid = r.runs > 0 ? sweep::parsegrid(r.grid.empty() ? sweep::kDefaultGrid : r.grid) : one;
  // The grid's size stands for "not found", as no valid index can equal it.
  size_t at = config.grid.size();
  for (size_t k = 0; k < config.grid.size(); ++k)
    if (config.grid[k].value == one[0].value) at = k;
  // A concentration missing from a list the user gave is an error, but one missing from the
  // default list becomes a sweep of its own, with its point at index 0.
  if (at == config.grid.size()) {
    if (!r.grid.empty())
      throw SweepError("--conc " + conc + " is not in the --grid list", Problem::usage);
    config.grid = one;  // not in the default grid: the sweep of this one concentration
    at = 0;
  }
  Prepared p;
  p.plan = sweep::makeplan(pick(r), config);
  p.name = p.plan.leaders[0].record.name;
  // A leader without an amino acid has one point in a sweep, the grid's first.
  if (p.plan.leaders[0].single && at != 0) {
    p.plan.warnings.push_back("leader " + p.name + ": aa=none: the sweep runs it at one point, conc " +
                              config.grid[0].text + ", whose runs these are");
    at = 0;
  }
  p.concentration = config.grid[at].text;
  p.point = "conc " + p.concentration;
  p.warnings = p.plan.warnings;
  p.conc = at;
  p.runs = r.runs;
  const std::string where = p.plan.leaders[0].record.file;
  if (r.runs == 0) {
    p.command = runcommand(p, PointRun{0, r.seed});
  } else {
    // When the concentration replaced the default grid, the command must name it. When it was
    // found in the default grid, grid stays empty and --conc is left out, so that the sweep uses
    // its default list and the point keeps its index and its seeds.
    std::string grid = r.grid.empty() && config.grid.size() == 1 ? conc : r.grid;
    p.command = "tolvane-sweep " + where + (grid.empty() ? "" : " --conc " + grid) +
                " --runs " + std::to_string(r.runs) + " --seed " + std::to_string(r.base);
    for (const std::string& a : r.aa) p.command += " --aa " + a;
    if (!r.model.empty()) p.command += " --" + joined(r.model);
  }
  return p;
}

// Asks the simulation to keep one trajectory and moves it out of the result. The seed is used as
// given, not derived from the plan.
Trajectory onerun(const Prepared& p, int32_t seed) {
  Sinks sinks;
  sinks.trajectories = 1;
  SimResult r = simulate(p, PointRun{0, seed}, sinks);
  if (r.trajectories.empty())
    throw SweepError("the run left no trajectory", Problem::simulation);
  return std::move(r.trajectories.front());
}

std::string runcommand(const Prepared& p, const PointRun& r) {
  const std::string& where = p.plan.leaders[0].record.file;
  // tolvane reads a single-line file; a FASTA record needs one of its own.
  return "tolvane" + joined(runwords(p, r)) + " " + (singleline(where) ? where : p.name + ".seq");
}

void pointruns(const Prepared& p, const std::function<void(Trajectory&&, const PointRun&)>& each,
               int threads) {
  // Zero or a negative number means all cores, and hardware_concurrency may itself return 0, hence
  // the floor of 1. The cap of 256 also bounds memory, since a batch of 4 * n trajectories is held
  // at once: with 2 threads and 10 runs, the batches are 8 and 2.
  size_t n = threads > 0 ? static_cast<size_t>(threads)
                         : std::max(1u, std::thread::hardware_concurrency());
  n = std::min<size_t>(n, 256);
  // Batches of runs are simulated side by side and handed on in run order,
  // so what `each` sees is the same for any number of threads.
  const int64_t batch = static_cast<int64_t>(4 * n);
  for (int64_t first = 0; first < p.runs; first += batch) {
    const int64_t count = std::min(batch, p.runs - first);
    std::vector<Trajectory> done(static_cast<size_t>(count));
    std::vector<std::optional<SweepError>> failed(static_cast<size_t>(count));
    std::atomic<int64_t> next{0};
    // Each worker draws the next index from the atomic counter and writes only that slot of done
    // or failed, so the vectors need no lock. A SweepError is stored instead of thrown, since an
    // exception leaving a thread's function ends the program.
    auto work = [&] {
      for (int64_t j; (j = next++) < count;) {
        const size_t at = static_cast<size_t>(j);
        try {
          Sinks sinks;
          sinks.keeprecords = false;
          sinks.trajectories = 1;
          SimResult r = simulate(p, PointRun{first + j, p.plan.seedof(0, p.conc, first + j)}, sinks);
          if (r.trajectories.empty())
            throw SweepError("the run left no trajectory", Problem::simulation);
          done[at] = std::move(r.trajectories.front());
        } catch (const SweepError& e) {
          failed[at] = e;
        }
      }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too, and starts no more threads than the
    // batch has runs.
    for (size_t t = 1; t < n && t < static_cast<size_t>(count); ++t) {
      try {
        pool.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // fewer threads: this one does the rest
      }
    }
    work();
    // The slots may be read only after the joins. Joining also has to come before anything below
    // throws, as destroying a joinable thread ends the program.
    for (std::thread& t : pool) t.join();
    for (int64_t j = 0; j < count; ++j) {
      const size_t at = static_cast<size_t>(j);
      // The failure with the lowest run number is the one thrown, whatever order the threads
      // finished in. Runs before it have already gone to each, so a caller may have seen part of
      // the point.
      if (failed[at]) throw *failed[at];
      done[at].run = static_cast<int>(first + j);
      each(std::move(done[at]), PointRun{first + j, p.plan.seedof(0, p.conc, first + j)});
    }
  }
}

Rendered render(const Prepared& p, const Request& r) {
  Rendered out;
  PageInfo info;
  info.maxframes = r.maxframes;
  info.command = p.command;
  // One run is simulated here and gives both page and table. The page may be thinned to maxframes,
  // but the table is written from all of t.events.
  if (r.runs == 0) {
    const Trajectory t = onerun(p, r.seed);
    info.title = p.name + " at " + p.point + ", seed " + std::to_string(r.seed);
    if (t.events.size() > r.maxframes)
      info.note = std::to_string(t.events.size()) + " events, thinned for display (--max-frames " +
                  std::to_string(r.maxframes) + "); the table has every one.";
    out.page = onerunpage(info, t);
    out.table = std::string(kEventHeader) + "\n";
    for (const TrajectoryEvent& e : t.events) out.table += eventrow(e) + "\n";
    return out;
  }
  Occupancy occ;
  std::vector<Replay> replays;
  Trajectory model;
  int index = 0;
  pointruns(
      p,
      [&](Trajectory&& t, const PointRun& run) {
    // Runs on the calling thread, in run order, so occ, replays and index need no lock. Counting
    // and the model copy must come before the move into rep, which leaves t without its contents.
    occ.add(t);
    if (index == 0) {
      // The first run stands in for the point's model data, of which the page reads ribolen and
      // regulating; its events are dropped, as they aren't needed for that.
      model = t;
      model.events.clear();
    }
    if (index < r.replay) {
      Replay rep;
      rep.index = index;
      rep.seed = run.seed;
      // Read before t is moved from; pointruns has set it to the run's number in the point.
      rep.run = t.run;
      rep.command = runcommand(p, run);
      rep.t = std::move(t);
      replays.push_back(std::move(rep));
    }
    ++index;
      },
      r.threads);
  info.title = p.name + " at " + p.point + ", " + std::to_string(r.runs) + " runs";
  // Shows at most 20 helices, each present in at least 5% of the runs read at some position. The
  // same list goes to pointpage, so that the occupancy data and the replays agree on colours; the
  // table isn't cut this way.
  const std::vector<size_t> lead = occ.leading(0.05, 20);
  out.page = pointpage(info, occ, lead, replays, &model);
  out.table = occ.table();
  return out;
}

}  // namespace tolvane::view
