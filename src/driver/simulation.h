// The library entry point: one whole simulation from a parameter record and
// a sequence, written to any sinks (files, memory, none), with its results
// handed back. Several simulations may run at once in one process.
//
//   Params p;
//   if (parseoptions(p, {"-Z100", "-SV7", "trpL.seq"}, nullptr) != 0) ...
//   Sequence seq;
//   std::string why;
//   if (!encodesequence("aagcacgu...", seq, why)) ...
//   SimResult r = runsimulation(p, seq, Sinks{});   // nothing written
//   r.Y, r.N, r.runs[k].structure ...
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/status.h"
#include "common/params.h"
#include "common/sequence.h"
#include "kinetics/runrecord.h"
#include "kinetics/trajectory.h"
#include "macro/macrostate.h"

namespace tolvane {

// Parses tolvane's own command-line options into p, starting from the
// defaults: the same option table, the same messages on `console` (may be
// null), the same derived fields (RT; the report and HTML names from the
// input name when one is given). args are the words WITHOUT argv[0]; words
// that are not options are the input and report names. Returns 0, -1 after
// the help text, or minus the number of errors (after the "N error(s) in
// command arguments" line). A seed of kNoSeed is replaced from `now`.
[[nodiscard]] int parseoptions(Params& p, const std::vector<std::string>& args, FILE* console,
                               Clock now = wallclock);

// Encodes letters (a c g t u, either case; u is kept as t) into seq. On a
// bad letter or more than kMaxSeq letters returns false with tolvane's own
// text in `message` ("Invalid nucleotide '%c' at position %d", "Too long
// input sequence"), seq untouched.
[[nodiscard]] bool encodesequence(std::string_view letters, Sequence& seq, std::string& message);
// The 1-based position of the first letter encodesequence refuses, 0 when
// every letter is a nucleotide.
int badletter(std::string_view letters);

// The leader peptide as the ribosome reads it: the codons in frame from
// p.ribstart up to the first stop codon. `regulating`: one of them is a
// codon of p's regulating amino acids (-D, -D2, -D3), so the ribosome can
// stall; `stopped`: a stop codon inside the sequence ends it.
struct LeaderPeptide {
  bool regulating = false;
  bool stopped = false;
};
LeaderPeptide leaderpeptide(const Params& p, const Sequence& seq);

// Where a simulation writes. Any stream may be null: nothing is written there.
struct Sinks {
  FILE* console = nullptr;  // tolvane's standard output
  FILE* errout = nullptr;   // tolvane's standard error
  FILE* report = nullptr;   // the text report
  FILE* html = nullptr;     // the HTML trajectory; a readable, seekable stream ("w+", tmpfile):
                            // post-processing (-OH4, -OL) re-reads it
  Clock now = wallclock;
  // The names of the report and the HTML file when they are files: a
  // write that fails names its file in the message ("Cannot write output
  // file"). With htmlpath the post-processing's result replaces that file
  // (written under a fresh name in its folder, renamed over it when
  // complete); without it `html` is rewritten in place.
  std::string reportpath;
  std::string htmlpath;
  // Keep a RunRecord per run in SimResult::runs. The program itself turns
  // this off: with millions of runs the records would fill the memory.
  bool keeprecords = true;
  // The trajectories of the first `trajectories` runs, event by event, in
  // SimResult::trajectories (0: none, and nothing is recorded). With
  // ontrajectory set each is handed to it as its run ends instead.
  int trajectories = 0;
  std::function<void(Trajectory&&)> ontrajectory;
  // Polled after each run: true ends the runs there (SimResult::interrupted),
  // without the closing lines. A front end's Ctrl-C.
  std::function<bool()> interrupt;
};

// Capacities of the engine that tests lower to force its internal errors.
struct EngineLimits {
  int maxplus = kMaxPlus;  // plus neighbours a macrostate may have
};

struct SimResult {
  Status status = Status::ok;
  EngineError error = EngineError::none;  // the engine error behind Status::internal
  int exitcode = 0;         // the exit status tolvane ends with (0..255)
  std::string message;      // the error's console line (no newline) when status != ok
  int Y = 0, N = 0, R = 0, S = 0, X = 0;  // the summary counts
  int64_t O = 0, I = 0;                   // the summary's overrun and step sums
  double simtime = 0;       // sum of the runs' model times
  int32_t seed = 0;         // the seed used
  std::vector<RunRecord> runs;  // one per run, in order
  bool interrupted = false;     // Sinks::interrupt ended the runs early (the counts are theirs)
  std::vector<EqState> equilibrium;  // EQ mode: the listed macrostates, best first
  std::vector<Trajectory> trajectories;  // the first Sinks::trajectories runs' (complete runs)
};

// Runs one whole simulation (helix model, report header, runs, summary,
// HTML post-processing when html is given) writing only to the sinks.
// Thread-safe. With the same Params and sequence the counts and run records
// are the same whatever sinks are given, and the same as tolvane's.
[[nodiscard]] SimResult runsimulation(const Params& p, const Sequence& seq, const Sinks& sinks,
                                      const EngineLimits& limits = {});

}  // namespace tolvane
