// The one place where the sweep calls the simulator: parsing tolvane's own
// options, encoding a leader, and a leader's model run one run at a time.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/params.h"
#include "common/sequence.h"
#include "common/status.h"
#include "driver/simulation.h"

namespace tolvane {
class ModelRuns;
}

namespace tolvane::sweep {

struct RunDetail {
  bool terminated = false;
  char mark = 'x';   // ribosome mark at the end: 'x', 'r', 's'
  int x = 0, y = 0;  // final window
  int iterations = 0;
  int overruns = 0, knots = 0;
  double simtime = 0;     // model time
  std::string structure;  // final structure in dot-bracket notation
};

// How one run ended.
struct OneRun {
  Status status = Status::ok;
  std::string message;    // tolvane's error line when status != ok
  bool terminated = false;
  char mark = 'x';
  int64_t iterations = 0;  // what the run adds to tolvane's I
  RunDetail d;             // filled when asked for
};

// tolvane's parser on option words (no program name): 0 or minus the
// number of errors; its messages go to console (null: nowhere).
[[nodiscard]] int parsemodel(Params& p, const std::vector<std::string>& args, FILE* console);
// tolvane's encoding of a sequence; false with tolvane's message.
[[nodiscard]] bool encodeleader(std::string_view letters, Sequence& seq, std::string& message);

// A leader's helix model under its options, built once; each run() is
// tolvane -Z1 -SV<seed> -C<conc> with those options.
class LeaderModel {
 public:
  LeaderModel(const Params& p, const Sequence& seq, const EngineLimits& limits = {});
  ~LeaderModel();
  LeaderModel(const LeaderModel&) = delete;
  LeaderModel& operator=(const LeaderModel&) = delete;
  // Empty when it can be simulated, else tolvane's message ("No helices found", ...).
  std::string problem() const;
  Status status() const;
  [[nodiscard]] OneRun run(int32_t seed, double conc, bool keepdetail);
  // With each amino-acid slot's own concentration (-1: it follows conc).
  [[nodiscard]] OneRun run(int32_t seed, double conc, const std::array<double, 3>& own,
                           bool keepdetail);

 private:
  static OneRun result(SimResult&& r);
  std::unique_ptr<ModelRuns> m_;
};

}  // namespace tolvane::sweep
