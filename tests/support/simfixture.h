// Test support: a Sim whose console is captured, sequences set directly,
// command lines parsed from a list, and the program binary run in a folder.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/simulation.h"
#include "kinetics/sim.h"
#include "report/reporter.h"

namespace tolvane::test {

// A FILE* that collects what is written to it.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  FILE* file() const { return f_; }
  std::string text();  // everything written so far
  void clear();

 private:
  char* buf_ = nullptr;
  size_t size_ = 0;
  FILE* f_ = nullptr;
};

// A defaulted Sim with console, report (and html) captured, observed by
// the report as the program observes it.
struct TestSim {
  std::unique_ptr<Sim> sim = std::make_unique<Sim>();
  Capture console, errout, report, html;
  std::unique_ptr<Reporter> reporter;
  TestSim();
  Sim& operator*() { return *sim; }
  Sim* operator->() { return sim.get(); }
  Reporter& w() { return *reporter; }
};

// The report writer of a TestSim's Sim (its observer): its sinks, clock,
// colours and times.
Reporter& writer(Sim& s);
// Fills s.seq from letters through the sequence encoder (the letters must
// be valid).
void setsequence(Sim& s, const std::string& letters);
// The command line {"tolvane", args...} into s.p (parseoptions, messages on
// the writer's console, its clock), then the random streams seeded from its seed.
int parse(Sim& s, const std::vector<std::string>& args);

// The result of running the tolvane binary.
struct Run {
  int status = 0;       // exit status as the shell sees it (0..255)
  std::string out;      // standard output
  std::string err;      // standard error
};
// Runs the binary with args in folder dir (created if missing). With a
// file size limit (bytes > 0) every write beyond it fails (EFBIG), as on a
// file system that is full. Standard output and error go to files in
// streamdir (dir when empty: a full file system needs them elsewhere).
Run runtolvane(const std::string& dir, const std::vector<std::string>& args, long filesizelimit = 0,
               const std::string& streamdir = "");
// The same for another program of the project.
Run runbinary(const std::string& binary, const std::string& dir,
              const std::vector<std::string>& args, long filesizelimit = 0,
              const std::string& streamdir = "");
// A fresh empty folder under the test process's temporary directory
// (removed with everything in it when the process's tests are done).
std::string tempdir(const std::string& name);
std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& text);
// The repository's own folder (for examples/ and golden files).
std::string sourcedir();
// The letters of the trp leader, the first line of examples/trpL.seq.
std::string trpl();

// Every line of a text without its newline, a last unterminated one included.
std::vector<std::string> lines(const std::string& text);
// Only the lines that end in a newline, without it.
std::vector<std::string> completelines(const std::string& text);
// "line FROM\n" .. "line TO\n".
std::string numbered(int from, int to);

}  // namespace tolvane::test
