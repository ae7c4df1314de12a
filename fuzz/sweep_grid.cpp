// The sweep's --conc parser: the input is the option's text. It is either
// refused with a one-line SweepError or parsed into at most 1000 increasing
// concentrations, 0 only first, each printed as text that reads back as
// exactly its value. The same text read as --grid's AA=LIST names one
// amino acid and the grid of the text after its '=', or is refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common.h"
#include "sweep/grid.h"
#include "sweep/records.h"

using namespace tolvane::sweep;
using tolvane::fuzz::require;
using tolvane::fuzz::requireoneline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const AxisGrid axis = parseaxis(text);
    require(axis.aa.size() == 3 && !axis.values.empty());
    require(axis.values.size() == parsegrid(text.substr(text.find('=') + 1)).size());
  } catch (const SweepError& e) {
    requireoneline(e.what());
  }
  std::vector<Concentration> grid;
  try {
    grid = parsegrid(text);
  } catch (const SweepError& e) {
    requireoneline(e.what());
    return 0;
  }
  require(!grid.empty() && grid.size() <= 1000);
  for (size_t k = 0; k < grid.size(); ++k) {
    const Concentration& c = grid[k];
    require(c.value >= 0 && (c.value > 0 || k == 0));
    if (k > 0) require(c.value > grid[k - 1].value);
    require(std::strtod(c.text.c_str(), nullptr) == c.value);
    require(c.text == decimal(c.value));
  }
  return 0;
}
