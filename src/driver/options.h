// tolvane's options as data: what each option sets, the values it allows
// and what a front end other than the program makes of it; the one check
// of a filled parameter record; the amino-acid look-up of -D.
//
//   Params p;                       // the defaults, then fields set directly
//   p.conc = 0.2;
//   p.aacid = aminoacid("HIS");     // -1: no such name
//   for (const ParamProblem& q : checkparams(p)) ... q.key, q.message
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/params.h"

namespace tolvane {

// What an option is to a front end that sets some fields itself and
// writes none of tolvane's files (the sweep, the Python module).
enum class OptionUse {
  model,      // a model option: passed on as it is
  conc,       // -C: the concentration
  aminoacid,  // -D -D2 -D3: the regulating amino acids
  runs,       // -Z: the number of runs
  seed,       // -SV: the seed
  append,     // -A: how the report file is opened
  report,     // -O -OI -OR: the text report's content
  html,       // -OH -OL: the HTML trajectory
  eqmode,     // -J -JF -JI: the equilibrium mode
  listing,    // -R: the helix listing instead of runs
};

struct OptionInfo {
  const char* key;  // the letters after the dash, upper case ("LAPO")
  OptionUse use;
};

// The option a command-line word selects: its letters after the dash or
// slash, upper-cased, start with the key (the longest such key). Null for
// a word that is no option or selects none ("-V", "-W5", "x.seq").
const OptionInfo* findoption(std::string_view word);
// Every option, in the order of the help text.
std::vector<OptionInfo> options();

// A value of the record outside what its option allows, or a combination
// that cannot be simulated.
struct ParamProblem {
  std::string key;      // the option ("T"); empty for a combination
  std::string message;  // "temperature in kelvin, 100..400"
};
// Every problem of p, in the order of the options, combinations last.
// Empty: p can be simulated.
[[nodiscard]] std::vector<ParamProblem> checkparams(const Params& p);

// The -D look-up: the amino acid whose name the first occurrence of `text`
// (upper case) in the name list begins in ("LEU" 10, "R" 1 ARG, "" 0 ALA);
// -1 when the text does not occur.
int aminoacid(std::string_view text);
// The three-letter name of amino acid k (0..19).
std::string aminoacidname(int k);

}  // namespace tolvane
