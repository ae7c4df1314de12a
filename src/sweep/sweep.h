// The sweep: every leader at every concentration, run by run on a pool of
// threads, gathered back in a fixed order.
//
//   std::vector<Record> records = readfasta("leaders.fa");   // records.h
//   SweepConfig c;
//   c.grid = parsegrid("0,log:0.01:20:10");                 // grid.h
//   c.runs = 1000;
//   SweepResult r = sweep(records, c);                       // r.rows[k].p(), .ci()
//
// Several amino acids at once: the Cartesian product of their grids,
// each leader's rows in product order (the first grid's amino acid varies
// fastest, so each curve along it is a run of consecutive rows):
//
//   c.grids = {parseaxis("THR=0,0.1,1"), parseaxis("ILE=0.5,2")};  // grid.h
//   Plan plan = makeplan(records, c);     // plan.combinations() == 6
//   plan.varied();                        // {"THR", "ILE"}: conc_THR, conc_ILE
//   SweepResult r = run(plan, 0);         // r.rows[k].concs: {THR's, ILE's}
//
// Every run has a seed of its own (seeds.h), so a point's counts are the
// sum of its runs whatever the threads and however the runs are cut into
// chunks of work. Every problem is a SweepError whose what() is the message
// tolvane-sweep prints, and whose `problem` says what kind it is.
//
// Sections: configuration; rows; planning; running.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/params.h"
#include "common/sequence.h"
#include "sweep/engine.h"
#include "sweep/grid.h"
#include "sweep/records.h"
#include "sweep/seeds.h"
#include "sweep/stats.h"

namespace tolvane::sweep {

// ------------------------------------------------------------ configuration

inline constexpr int kMaxThreads = 1024;
inline constexpr int64_t kMaxRuns = 1'000'000'000;        // runs of one point
inline constexpr int64_t kMaxWork = 1'000'000'000'000;    // runs of a whole sweep
inline constexpr int64_t kMaxChunk = 1'000'000;           // --block
inline constexpr size_t kMaxCombinations = 1'000'000;     // points of --grid's product

struct SweepConfig {
  std::vector<Concentration> grid;  // empty: kDefaultGrid (ignored with grids)
  // --grid AA=LIST: the product of several amino acids' grids, in this
  // order. The first is each leader's first amino acid, at tolvane's -C;
  // the others have their own concentrations (-D2<AA>:<c>, -D3<AA>:<c>).
  // Every leader must name each of them (records without aa= take the
  // grids' amino acids, or aa); other amino acids of a leader are held at
  // their own concentration (aa=...,VAL:1) or follow -C, as in tolvane.
  std::vector<AxisGrid> grids;
  int64_t runs = 1000;              // runs per point (without ciwidth)
  int64_t block = 0;                // runs per chunk of work (0: chosen); changes no result
  uint64_t seed = kDefaultSeed;     // base seed of the run seeds
  bool commonseed = false;          // the same seeds at every concentration of a leader
  int threads = 0;                  // 0 = all cores; at most kMaxThreads
  std::vector<std::string> aa;      // amino acids of records without aa= (empty: TRP)
  std::vector<std::string> model;   // tolvane's model options ("-LAPO30", "-KN1")
  bool keepruns = false;            // hand every run's record to SweepHooks::onruns
  // Precision on demand (ciwidth > 0): each point runs rounds of minruns
  // runs, in run order, until its 95 % Wilson interval is at most ciwidth
  // wide or it has maxruns runs.
  double ciwidth = 0;
  int64_t minruns = 100;
  int64_t maxruns = 100000;
};

// -------------------------------------------------------------------- rows

struct RunRow {
  int32_t seed = 0;  // the run's own seed: tolvane -Z1 -SV<seed>
  int64_t run = 0;   // its number in the point, from 0
  RunDetail d;
};

// One point: a leader at one concentration, the sum of its runs.
struct Row {
  std::string leader;
  int length = 0;
  std::string aa;  // "TRP", "THR,ILE"
  Concentration conc;                // the first varied amino acid's (-C)
  std::vector<Concentration> concs;  // with several varied: each one's, in --grid order
                                     // (concs[0] is conc); empty with one
  double conc0 = 0;  // -CZ
  int64_t runs = 0;
  int64_t terminated = 0;        // Y
  int64_t R = 0, S = 0, X = 0;   // final ribosome mark: regulating, stop, other
  int64_t iterations = 0;        // summed over the runs
  int generator = 1;             // -N
  uint64_t seed = kDefaultSeed;  // the base seed of its runs' seeds
  std::string model;             // the model options, as modeltext() writes them
  double p() const { return runs ? static_cast<double>(terminated) / static_cast<double>(runs) : 0; }
  Interval ci() const { return wilson(terminated, runs); }
};

// ---------------------------------------------------------------- planning

struct Leader {
  Record record;
  Sequence seq;
  std::vector<std::string> aa;         // effective amino acids
  std::vector<std::string> aaoptions;  // "-DTHR", "-D2ILE" (without a varied own concentration)
  std::vector<int> axis;               // per amino acid: the grid axis that varies it, or -1
  bool single = false;                 // aa=none: one point (the concentration changes nothing)
  Params params;                       // the model options and amino acids, set on the record
};

// A leader's points are numbered 0..pointsof(leader)-1 (its product index);
// the sweep's points are the leaders' points in order (leader 0's first).
struct Plan {
  std::vector<Leader> leaders;
  std::vector<Concentration> grid;  // the first axis's values (axes[0].values)
  // The varied amino acids: --grid's axes, or one axis with aa "" for
  // --conc (each leader's first amino acid).
  std::vector<AxisGrid> axes;
  std::vector<size_t> starts;  // each leader's first point in the sweep; then points()
  Params base;  // the model options alone, parsed
  std::vector<std::string> model;
  std::vector<std::string> warnings;
  bool keepruns = false;
  int64_t runs = 0;  // runs per point; with ciwidth the most a point may take
  int64_t block = 0;
  uint64_t seed = kDefaultSeed;
  bool commonseed = false;
  double ciwidth = 0;
  int64_t minruns = 0;  // the round of precision on demand
  EngineLimits limits;  // the engine's capacities (tests lower them to force its errors)

  size_t points() const { return starts.empty() ? 0 : starts.back(); }
  // Points of the product of the axes (a leader's points, unless single).
  size_t combinations() const;
  size_t pointsof(size_t leader) const { return starts[leader + 1] - starts[leader]; }
  // Which leader, and which of its points, a point of the sweep is.
  struct Where {
    size_t leader = 0, index = 0;
  };
  Where locate(size_t point) const;
  // A product index's value index on each axis (the first axis fastest).
  std::vector<size_t> coordinates(size_t index) const;
  // The names of the varied amino acids when there are several (the
  // tables' conc_<AA> columns); empty with one.
  std::vector<std::string> varied() const;
  // The seed of run r of a leader's point (its product index; with one
  // axis, the concentration index).
  int32_t seedof(size_t leader, size_t index, int64_t run) const;
  // How messages name a point: "conc 0.1", or "THR 0.1, ILE 2".
  std::string pointname(size_t index) const;
  // The concentration of the point (-C) and each amino-acid slot's own
  // (Params::aaconc: -1 where it follows -C).
  double concof(size_t index) const;
  std::array<double, 3> ownconcs(size_t leader, size_t index) const;
  // The options of that run as tolvane is given them:
  // tolvane -Z1 -SV<seed> -C<conc> <model options> -D... leader.seq
  // (with several axes: -D<first> -D2<second>:<c> ...)
  std::vector<std::string> arguments(size_t leader, size_t index, int64_t run) const;
};

// Checks everything (also that each leader's helix model can be built, on
// config.threads threads); runs nothing and lays out no work (that is
// planned as it is handed out). Throws SweepError with the message of the
// first problem.
Plan makeplan(const std::vector<Record>& records, const SweepConfig& config);

// Why a model option cannot be used here (empty when it can): the option
// words after "--" that tolvane-sweep sets itself or that shape outputs it
// does not write.
std::string refusal(const std::string& word);

// ----------------------------------------------------------------- running

struct Progress {
  size_t pointsdone = 0, points = 0;
  int64_t runsdone = 0, runstotal = 0;  // runstotal: the most the plan may take
  double seconds = 0;                   // since the start
};

struct SweepHooks {
  // Rows in output order as soon as they and all earlier ones are done; when
  // set, the rows are handed over and not kept in the result.
  std::function<void(Row&&)> onrow;
  // With keepruns: the records of consecutive runs of one point (leader,
  // concentration as in its Row), in output order: all of a point's runs
  // come after the row before it and before its own row.
  std::function<void(const Row&, std::vector<RunRow>&&)> onruns;
  std::function<void(const Progress&)> onprogress;    // every `interval` seconds
  std::function<void(const std::string&)> onwarning;  // plan warnings (sweep() only)
  std::function<bool()> stop;  // polled every ~0.05 s; true: stop within a run
  double interval = 0.25;
};

struct SweepResult {
  std::vector<Row> rows;     // without onrow
  size_t rowsdone = 0;       // complete rows (emitted or kept)
  bool interrupted = false;  // stop() said so: only the rows before are complete
};

// Runs the plan on `threads` threads (0: all cores), starting with point
// `first` (the rows before it are not made). The rows are the same, in the
// same order, whatever the number of threads and the chunk size. A
// simulation that fails throws SweepError naming leader, concentration and
// seed, after the rows before it.
SweepResult run(const Plan& plan, int threads, const SweepHooks& hooks = {}, size_t first = 0);
// makeplan then run.
SweepResult sweep(const std::vector<Record>& records, const SweepConfig& config,
                  const SweepHooks& hooks = {});

}  // namespace tolvane::sweep
