// Running the tolvane-sweep binary from a test.
#include "sweeptool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/simfixture.h"

namespace tolvane::test {

// Runs a program in a forked child whose three standard streams are files in the test's folder,
// then waits for it, reads both output files back and removes all three. Files instead of pipes
// leave the parent no stream to drain, so a child with much output cannot block. runsweep is the
// same call with the sweep binary and no signal.
ToolRun runtool(const std::string& binary, const std::string& dir,
                const std::vector<std::string>& args, const std::string& input, int signal,
                double delay, const std::string& waitfor) {
  std::filesystem::create_directories(dir);
  const std::string inpath = dir + "/.stdin", outpath = dir + "/.stdout",
                    errpath = dir + "/.stderr";
  writefile(inpath, input);
  ToolRun r;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    // These paths already contain dir and are opened after chdir, so dir must be absolute: a
    // relative one would be looked up inside itself.
    if (!std::freopen(inpath.c_str(), "r", stdin) || !std::freopen(outpath.c_str(), "w", stdout) ||
        !std::freopen(errpath.c_str(), "w", stderr))
      _exit(127);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  auto from = std::chrono::steady_clock::now();
  if (signal > 0) {
    // the program is past its start-up once it writes the file
    for (int k = 0; !waitfor.empty() && k < 3000; ++k) {
      std::error_code ec;
      // On failure file_size returns the largest uintmax_t, which is greater than 0, so ec must be
      // checked as well.
      if (std::filesystem::file_size(dir + "/" + waitfor, ec) > 0 && !ec) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    kill(pid, signal);
    from = std::chrono::steady_clock::now();
  }
  int st = 0;
  waitpid(pid, &st, 0);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = readfile(outpath);
  r.err = readfile(errpath);
  for (const auto& p : {inpath, outpath, errpath}) std::filesystem::remove(p);
  return r;
}

ToolRun runsweep(const std::string& dir, const std::vector<std::string>& args,
                 const std::string& input) {
  return runtool(TOLVANE_SWEEP_BINARY, dir, args, input);
}

}  // namespace tolvane::test
