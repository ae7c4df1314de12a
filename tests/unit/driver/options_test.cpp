// The option table as data: checkparams on records filled directly, the
// option a word selects, the -D look-up, and the help text it drives.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/params.h"
#include "driver/commandline.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

std::string keys(const std::vector<ParamProblem>& problems) {
  std::string out;
  for (const ParamProblem& q : problems)
    out += (out.empty() ? "" : " ") + (q.key.empty() ? "*" : q.key);
  return out;
}

TEST(CheckParams, TheDefaultsPass) { EXPECT_EQ(keys(checkparams(Params{})), ""); }

TEST(CheckParams, EachFieldOutsideItsRangeNamesItsOption) {
  struct Case {
    std::function<void(Params&)> set;
    const char* keys;
    const char* message;  // of the first problem
  };
  const std::vector<Case> cases = {
      {[](Params& p) { p.kelvin = 37; }, "T *", "temperature in kelvin, 100..400"},
      {[](Params& p) { p.generator = 4; }, "N", "random generator, 0, 1, 2, 3 or 5"},
      {[](Params& p) { p.lapo = 0; }, "LAPO", "rate of the polymerase shift, above 0"},
      {[](Params& p) { p.minhelix = 0; }, "H", "minimum helix length, at least 1"},
      {[](Params& p) { p.r0 = 0; }, "FR", "constant r0 of the F formula, not 0"},
      {[](Params& p) { p.runs = -1; }, "Z", "number of runs, at least 0"},
      {[](Params& p) { p.out = 64; }, "O", "report output bits, 0..63"},
      {[](Params& p) { p.alpha = 1.0 / 0.0; }, "AL", "coefficient alpha"},
      {[](Params& p) { p.aacid = -1; }, "D", nullptr},
      {[](Params& p) { p.aacid2 = 20; }, "D2", nullptr},
      {[](Params& p) { p.aacid3 = 25; }, "D3", nullptr},
      {[](Params& p) { p.qf = 0; }, "Q", "probability weight factor, above 0"},
      {[](Params& p) { p.fsimple = 2; }, "FA", nullptr},
      {[](Params& p) {
         p.nex = 1;
         p.exstart[0] = 10;
         p.exend[0] = 300;
       },
       "X", nullptr},
      {[](Params& p) {
         p.nex = 1;
         p.exstart[0] = 10;
         p.exend[0] = 9;
       },
       "X", nullptr},
      {[](Params& p) { p.nex = 7; }, "X", nullptr},
      {[](Params& p) { p.conc = p.conc0 = 0; }, "*",
       "-C0 with -CZ0: the ribosome's rate at a regulating codon is undefined"},
      {[](Params& p) { p.kelvin = 300; }, "*", nullptr},  // RT not derived
      {[](Params& p) {
         p.kelvin = 300;
         p.RT = 300 * 0.001986;
         p.eqbyfreq = 3;
         p.polstart = 0;
       },
       "JF SP", nullptr},
  };
  for (const Case& c : cases) {
    Params p;
    c.set(p);
    const std::vector<ParamProblem> q = checkparams(p);
    EXPECT_EQ(keys(q), c.keys) << c.keys;
    if (c.message && !q.empty()) {
      EXPECT_EQ(q.front().message, c.message);
    }
  }
}

TEST(Options, AWordSelectsTheLongestKeyItBeginsWith) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"-lapo30", "LAPO"}, {"-L", nullptr}, {"-LAX", nullptr}, {"-AL1", "AL"},   {"-A", "A"},
      {"-Ax", "A"},        {"-CZ2", "CZ"},  {"-C2", "C"},      {"-D2HIS", "D2"}, {"-DLEU", "D"},
      {"/OH3", "OH"},      {"-OX", "O"},    {"-H", "H"},       {"-HH2", "HH"},   {"-V", nullptr},
      {"x.seq", nullptr},  {"", nullptr},   {"-", nullptr},    {"-SV5", "SV"},   {"-S", nullptr},
  };
  for (const auto& [word, key] : cases) {
    const OptionInfo* o = findoption(word);
    if (!key) {
      EXPECT_EQ(o, nullptr) << word;
    } else {
      ASSERT_NE(o, nullptr) << word;
      EXPECT_STREQ(o->key, key) << word;
    }
  }
  EXPECT_EQ(findoption("-C1")->use, OptionUse::conc);
  EXPECT_EQ(findoption("-JF1")->use, OptionUse::eqmode);
  EXPECT_EQ(findoption("-OL5")->use, OptionUse::html);
  EXPECT_EQ(findoption("-KN1")->use, OptionUse::model);
}

TEST(Options, EveryOptionHasItsHelpLineInTableOrder) {
  test::TestSim ts;
  printhelp(ts.console.file());
  const std::string help = ts.console.text();
  size_t at = 0;
  for (const OptionInfo& o : options()) {
    const size_t found = help.find("\n -" + std::string(o.key), at);
    ASSERT_NE(found, std::string::npos) << o.key;
    at = found + 1;
  }
}

TEST(AminoAcids, TheLookUpOfMinusD) {
  EXPECT_EQ(aminoacid("LEU"), 10);
  EXPECT_EQ(aminoacid("TRP"), 16);
  EXPECT_EQ(aminoacid("R"), 1);  // in ARG
  EXPECT_EQ(aminoacid("E"), 9);  // first E is in ILE
  EXPECT_EQ(aminoacid(""), 0);
  EXPECT_EQ(aminoacid("XYZ"), -1);
  EXPECT_EQ(aminoacid("leu"), -1);  // upper case only
  EXPECT_EQ(aminoacidname(16), "TRP");
  EXPECT_EQ(aminoacidname(20), "");
}

}  // namespace
}  // namespace tolvane
