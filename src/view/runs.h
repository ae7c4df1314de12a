// The runs a view shows, simulated the way tolvane and tolvane-sweep
// simulate them: one run as `tolvane -Z1 -SV<seed> -C<conc> ...`, or the
// runs of one point of a sweep, with the sweep's own seeds.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/simulation.h"
#include "sweep/sweep.h"

namespace tolvane::view {

struct Request {
  std::string file;                 // FASTA or tolvane's single-line file ("-": standard input)
  std::string leader;               // the record's name; empty: the file's only record
  std::string conc;                 // one concentration (-C); empty: tolvane's default; or
                                    // AA=C,AA=C: the point of a sweep over several amino acids
  std::vector<std::string> aa;      // regulating amino acids of a record without aa= (--aa)
  std::vector<std::string> model;   // tolvane's model options
  int32_t seed = 0;                 // one run: its seed (-SV)
  uint64_t base = sweep::kDefaultSeed;  // many runs: the sweep's --seed
  std::string grid;                 // many runs: the sweep's --conc list (empty: its default)
  std::vector<std::string> grids;   // many runs over several amino acids: the sweep's --grid
                                    // AA=LIST of each, in order (with conc AA=C,...)
  int runs = 0;                     // many runs: their number (0: one run)
  std::vector<sweep::Record> records;  // given records instead of reading `file`
  size_t maxframes = 5000;          // frames a run shows at most
  int replay = 20;                  // many runs: how many open in the one-run view
  int threads = 0;                  // many runs: threads that simulate them (0: all cores)
};

// One run of the point: its number in the point and its seed.
struct PointRun {
  int64_t run = 0;
  int32_t seed = 0;
};

// A request checked and laid out: the leader, the point's runs.
struct Prepared {
  sweep::Plan plan;        // the sweep's plan of the leader
  size_t conc = 0;         // the point's index in plan (its concentration's in plan.grid)
  int64_t runs = 0;        // the point's runs (0: one run of its own seed)
  std::string name;        // the leader's name
  std::string concentration;  // the concentration as tolvane is given it (-C)
  std::string point;          // the point in titles: "conc 0.1", "THR 0.1, ILE 2"
  std::string command;     // the command that simulates the same runs
  std::vector<std::string> warnings;
};

// Checks everything and lays out the runs; throws sweep::SweepError.
Prepared prepare(const Request& r);

// The one run of a prepared request (runs == 0): its trajectory. Throws
// sweep::SweepError (Problem::simulation) when the simulation fails.
Trajectory onerun(const Prepared& p, int32_t seed);

// The runs of the point in the sweep's order: each trajectory goes to `each`
// with its run (Trajectory::run is its number in the point), in run order
// whatever the number of threads (0: all cores) that simulate them.
void pointruns(const Prepared& p, const std::function<void(Trajectory&&, const PointRun&)>& each,
               int threads = 1);

// The tolvane command that simulates run r of p: tolvane -Z1 -SV<seed> ...
std::string runcommand(const Prepared& p, const PointRun& r);

// The page and the table (--tsv) of a prepared request: one run (r.runs 0)
// or the point's runs.
struct Rendered {
  std::string page, table;
};
Rendered render(const Prepared& p, const Request& r);

}  // namespace tolvane::view
