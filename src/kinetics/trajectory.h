// Trajectory: one run as data, event by event, for viewers and tables
// (kinetics/recorder.h writes it down while the run goes on).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kinetics/runrecord.h"

namespace tolvane {

// What happened at one counted event of a run (the run's event counter,
// the iterations of its result line).
enum class StepKind : uint8_t {
  window,      // the first macrostate step of a window (run start, or after a shift)
  fold,        // a transition that adds a hypohelix
  unfold,      // a transition that removes a hypohelix
  polymerase,  // the polymerase moved one position on
  ribosome,    // the ribosome moved one codon on
  blocked,     // the ribosome reached the polymerase: its move was undone (still counts)
  terminate,   // the polymerase disengaged on the U-run
};
// "window", "fold", "unfold", "polymerase", "ribosome", "blocked", "terminate".
const char* stepkindname(StepKind k);

// A helix of the run, by place: pairs (a,d) .. (b,c). Its index in
// Trajectory::helices is its identity for the whole run (the helix table's
// numbers change when it is re-established; the places do not).
struct TrajectoryHelix {
  int a = 0, b = 0, c = 0, d = 0;
  double g = 0;  // free energy, kcal/mol
};

struct TrajectoryEvent {
  int number = 0;        // the run's event count after this event, 1..iterations
  double time = 0;       // model time: when the macrostate was entered, or the shift happened
  StepKind kind = StepKind::window;
  int length = 0;        // transcript length: the polymerase front, at most the sequence length
  int ribosome = 0;      // window start: the ribosome's leading edge (xwin)
  int polymerase = 0;    // window end (ywin)
  std::vector<int> helices;  // the macrostate's helices (indices into Trajectory::helices), 5' first
  std::string structure;     // its most probable microstate in dot-bracket ('[' ']': knotted stems)
  double G = 0;          // the macrostate's free energy, kcal/mol
  double F = 0;          // F of the step (of the last step, for a shift or the disengagement)
};

struct Trajectory {
  int run = 0;                 // the run's number in its simulation, from 0
  std::string sequence;        // the letters, lower case, u written as t
  int ribolen = 0, polylen = 0;
  std::vector<int> regulating;  // first positions of the regulating codons in the reading frame
  std::vector<int> stops;       // first positions of the stop codons in the reading frame
  std::vector<int> urun;        // positions on a terminating U-run
  std::vector<TrajectoryHelix> helices;
  std::vector<TrajectoryEvent> events;
  RunRecord end;               // how the run ended, as its result line shows it
};

}  // namespace tolvane
