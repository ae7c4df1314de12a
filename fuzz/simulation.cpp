// A whole short simulation: the first line of the input is the sequence
// (at most 64 letters are kept), every further line one option. Names are
// left out (the program only writes seq.out and seq.html in the scratch
// folder, whose name holds no dot), -I and -Z come from the input's last byte so that a run stays
// short, and a run that takes too many window steps is cut short by the
// clock (FUZZ_ABORT_ON_BUDGET=1 makes that an abort, to find such runs).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common.h"
#include "driver/program.h"

using namespace tolvane;

namespace {

constexpr size_t kMaxLetters = 64;
constexpr long kClockBudget = 20000;  // clock reads per simulation

struct OverBudget {};

long clockreads = 0;

time_t countingclock() {
  if (++clockreads > kClockBudget) {
    static const bool abort = std::getenv("FUZZ_ABORT_ON_BUDGET") != nullptr;
    if (abort) std::abort();
    throw OverBudget{};
  }
  return fuzz::frozen();
}

// An option argument that names no file and sets neither -I nor -Z.
bool keep(const std::string& a) {
  if (a.empty()) return false;
  const bool option = a[0] == '-' || (a[0] == '/' && a.find('/', 1) == std::string::npos);
  if (!option) return false;
  const char c = a.size() > 1 ? a[1] : '\0';
  return c != 'I' && c != 'i' && c != 'Z' && c != 'z';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::scratch();
  std::vector<std::string> lines = fuzz::splitlines(data, size);
  if (lines.empty()) return 0;
  const unsigned last = data[size - 1];
  std::string seq = lines[0].substr(0, kMaxLetters);
  // The input's stem gives the report and HTML names: dir/seq.out and
  // dir/seq.html.
  const std::string input = dir + "/seq.s";
  fuzz::put(input, seq + "\n");
  std::remove((dir + "/seq.out").c_str());
  std::remove((dir + "/seq.html").c_str());

  std::vector<std::string> args;
  for (size_t k = 1; k < lines.size(); ++k)
    if (keep(lines[k])) args.push_back(lines[k]);
  args.push_back("-I" + std::to_string(last % 16));
  args.push_back("-Z" + std::to_string((last / 16) % 4));
  args.push_back(input);
  std::vector<const char*> argv{"tolvane"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  ProgramIO io;
  io.console = fuzz::nowhere();
  io.errout = fuzz::nowhere();
  io.now = countingclock;
  clockreads = 0;
  try {
    (void)runprogram(static_cast<int>(argv.size() - 1), argv.data(), io);
  } catch (const OverBudget&) {
  }
  return 0;
}
