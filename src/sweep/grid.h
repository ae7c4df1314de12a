// The concentration grid: lists and log-spaced ranges, held as the numbers
// that are simulated together with the text that prints them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::sweep {

struct Concentration {
  double value = 0;  // what is simulated (-C)
  std::string text;  // plain decimal that reads back as exactly `value`
};

// A default grid from starvation to excess (in units of -CZ).
inline constexpr const char* kDefaultGrid = "0,0.02,0.05,0.1,0.2,0.5,1,2,5,20";

// Parses a comma-separated list whose items are numbers ("0.5", "2e-3") or
// log-spaced ranges "log:FROM:TO:N" (N points from FROM to TO, both above
// 0, each rounded to 4 significant digits). The concentrations must
// increase; 0 may come first; others lie in 1e-6..1e6. Throws SweepError.
// `option` names the option in messages ("--conc: ...").
std::vector<Concentration> parsegrid(std::string_view text, std::string_view option = "--conc");

// One amino acid's concentrations in a sweep over several (--grid AA=LIST):
// the sweep runs every combination of the amino acids' values.
struct AxisGrid {
  std::string aa;                     // its three-letter name, upper case
  std::vector<Concentration> values;  // as parsegrid gives them
};
// Parses "THR=0,0.1,1" (the name in either case; the list as parsegrid's).
// Throws SweepError (usage).
AxisGrid parseaxis(std::string_view text);

// The shortest plain decimal (no exponent) that reads back as v.
std::string decimal(double v);

}  // namespace tolvane::sweep
