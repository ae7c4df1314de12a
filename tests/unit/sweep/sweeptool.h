// Running the tolvane-sweep binary from a test: arguments, standard input,
// captured output, exit status, and optionally a signal while it runs.
#pragma once
#include <string>
#include <vector>

namespace tolvane::test {

struct ToolRun {
  int status = 0;  // exit status as the shell shows it (128 + signal when killed)
  std::string out, err;
  double seconds = 0;  // from the signal (if any) to the end
};

// Runs `binary` with args in folder dir (created if missing), feeding `input`
// on standard input. With signal > 0, sends it `delay` seconds after the
// file `waitfor` (in dir; empty: the start) has some content.
ToolRun runtool(const std::string& binary, const std::string& dir,
                const std::vector<std::string>& args, const std::string& input = "", int signal = 0,
                double delay = 0, const std::string& waitfor = "");

// tolvane-sweep itself.
ToolRun runsweep(const std::string& dir, const std::vector<std::string>& args,
                 const std::string& input = "");

}  // namespace tolvane::test
