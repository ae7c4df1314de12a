// The sweep: every leader at every concentration, in units of work that
// run on a pool of threads, gathered back in a fixed order.
//
//   std::vector<Record> records = readfasta("leaders.fa");   // records.h
//   SweepConfig c;
//   c.grid = parsegrid("0,log:0.01:20:10");                 // grid.h
//   c.runs = 1000;
//   SweepResult r = sweep(records, c);                       // r.rows[k].p(), .ci(), .seeds
//
// Every problem is a SweepError whose what() is the message tolvane-sweep
// prints, and whose `problem` says what kind it is.
//
// Sections: configuration; rows; planning; running.
#pragma once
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

struct SweepConfig {
  std::vector<Concentration> grid;  // empty: kDefaultGrid
  int runs = 1000;                  // runs per point
  int block = 0;                    // runs per unit; 0 = a whole point is one unit
  uint64_t seed = kDefaultSeed;     // base seed of the unit seeds
  bool commonseed = false;          // the same seeds at every concentration of a leader
  int threads = 0;                  // 0 = all cores; at most kMaxThreads
  std::vector<std::string> aa;      // amino acids of records without aa= (empty: TRP)
  std::vector<std::string> model;   // tolvane's model options ("-LAPO30", "-KN1")
  bool keepruns = false;            // keep the per-run records in the rows
};

// -------------------------------------------------------------------- rows

struct RunRow {
  int32_t seed = 0;  // the seed of the unit it belongs to
  int run = 0;       // its number in that unit (tolvane's run number)
  RunDetail d;
};

// One point: a leader at one concentration, all its blocks.
struct Row {
  std::string leader;
  int length = 0;
  std::string aa;  // "TRP", "THR,ILE"
  Concentration conc;
  double conc0 = 0;  // -CZ
  int runs = 0;
  int terminated = 0;           // Y
  int R = 0, S = 0, X = 0;      // final ribosome mark: regulating, stop, other
  long long iterations = 0;     // summed over the runs
  int generator = 1;            // -N
  std::string model;            // the model options, as modeltext() writes them
  std::vector<int32_t> seeds;   // one per block, in block order
  std::vector<RunRow> details;  // with keepruns
  double p() const { return runs ? static_cast<double>(terminated) / runs : 0; }
  Interval ci() const { return wilson(terminated, runs); }
};

// ---------------------------------------------------------------- planning

struct Leader {
  Record record;
  Sequence seq;
  std::vector<std::string> aa;         // effective amino acids
  std::vector<std::string> aaoptions;  // "-DTHR", "-D2ILE"
};

struct Unit {
  size_t leader = 0, conc = 0;  // indices into Plan::leaders and Plan::grid
  int block = 0;                // block index within the point
  int runs = 0;
  int32_t seed = 0;
};

struct Plan {
  std::vector<Leader> leaders;
  std::vector<Concentration> grid;
  std::vector<Unit> units;  // in output order: leader, concentration, block
  size_t unitsperpoint = 1;
  Params base;  // the model options alone, parsed
  std::vector<std::string> model;
  std::vector<std::string> warnings;
  bool keepruns = false;
  int runs = 0;
  EngineLimits limits;  // the engine's capacities (tests lower them to force its errors)
  // The option words of a unit, as tolvane would be given them.
  std::vector<std::string> arguments(const Unit& u) const;
};

// Checks everything (also that each leader's helix model can be built, on
// config.threads threads) and lays out the units; runs nothing. Throws
// SweepError with the message of the first problem.
Plan makeplan(const std::vector<Record>& records, const SweepConfig& config);

// Why a model option cannot be used here (empty when it can): the option
// words after "--" that tolvane-sweep sets itself or that shape outputs it
// does not write.
std::string refusal(const std::string& word);

// ----------------------------------------------------------------- running

struct Progress {
  size_t unitsdone = 0, units = 0;
  long long runsdone = 0, runstotal = 0;
  double seconds = 0;  // since the start
};

struct SweepHooks {
  // Rows in output order as soon as they and all earlier ones are done; when
  // set, the rows are handed over and not kept in the result.
  std::function<void(Row&&)> onrow;
  std::function<void(const Progress&)> onprogress;    // every `interval` seconds
  std::function<void(const std::string&)> onwarning;  // plan warnings (sweep() only)
  std::function<bool()> stop;                         // polled every ~0.1 s; true: stop at once
  double interval = 0.25;
};

struct SweepResult {
  std::vector<Row> rows;     // without onrow
  size_t rowsdone = 0;       // complete rows (emitted or kept)
  bool interrupted = false;  // stop() said so: only the rows before are complete
};

// Runs the plan on `threads` threads (0: all cores). The rows are the same,
// in the same order, whatever the number of threads. A simulation that
// fails throws SweepError naming the unit, after the rows before it.
SweepResult run(const Plan& plan, int threads, const SweepHooks& hooks = {});
// makeplan then run.
SweepResult sweep(const std::vector<Record>& records, const SweepConfig& config,
                  const SweepHooks& hooks = {});

}  // namespace tolvane::sweep
