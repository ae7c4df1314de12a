// The command line: each line of the input is one argument after the
// program's name. Whatever is given, parsing ends with 0, -1 or minus the
// error count, and a good command line leaves every field in its range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common.h"
#include "common/params.h"
#include "driver/commandline.h"

using namespace tolvane;
using tolvane::fuzz::require;

namespace {

void checkgood(const Params& p) {
  require(p.polstart >= 1 && p.polstart <= 10000);
  require(p.ribstart >= 1 && p.ribstart <= 10000);
  require(p.polylen >= 0 && p.polylen <= 10000);
  require(p.ribolen >= 0 && p.ribolen <= 10000);
  require(p.minhelix >= 1 && p.minhypo >= 1 && p.minloop >= 1 && p.maxloop >= 0);
  require(p.maxiter >= 0 && p.eqlast >= 0 && p.eqstates >= 0 && p.runs >= 0 && p.htmllines >= 0);
  require(p.out >= 0 && p.out <= 63 && p.html >= 0 && p.html <= 63);
  require(p.rateformula >= 0 && p.rateformula <= 3 && p.sort >= 0 && p.sort <= 7);
  require(p.generator == 0 || p.generator == 1 || p.generator == 2 || p.generator == 3 ||
          p.generator == 5);
  require(p.aacid >= 0 && p.aacid <= 19 && p.aacid2 >= -1 && p.aacid2 <= 19 && p.aacid3 >= -1 &&
          p.aacid3 <= 19);
  require(p.kelvin >= 100 && p.kelvin <= 400 && p.lapo > 0 && p.conc + p.conc0 != 0);
  require(p.nex >= 0 && p.nex <= kMaxExcluded);
  for (int k = 0; k < p.nex; ++k)
    require(p.exstart[k] >= 1 && p.exstart[k] <= p.exend[k] && p.exend[k] <= kMaxSeq);
  require(p.infile.size() <= 127 && p.outfile.size() <= 127 && p.htmlfile.size() <= 127);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = fuzz::splitlines(data, size);
  std::vector<const char*> argv{"tolvane"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  Params p;
  const int r =
      parseargs(p, static_cast<int>(argv.size() - 1), argv.data(), fuzz::nowhere(), fuzz::frozen);
  require(r <= 0);
  if (r == 0) checkgood(p);
  return 0;
}
