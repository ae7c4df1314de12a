// The concentration grid: lists, log ranges, the printed text, the errors.
#include "sweep/grid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/params.h"
#include "sweep/records.h"

namespace tolvane::sweep {
namespace {

// Checks how typed concentration lists become grid points and what text a refused list gives. A
// typed string goes through parsegrid, or through parseaxis when one amino acid is named in front,
// and the tests compare the resulting texts and values. Bad input ends in a SweepError, whose
// message the refusal helper hands back for comparison with a table. The text and the value of a
// point are tested as a pair, because the printed number has to name the concentration that is
// simulated.
std::vector<std::string> texts(const std::string& typed) {
  std::vector<std::string> out;
  for (const Concentration& c : parsegrid(typed)) out.push_back(c.text);
  return out;
}

// What parse(typed) refuses with, "(accepted)" when it does not; every
// refusal of a grid is a usage problem.
template <class Parse>
std::string refusal(Parse parse, const std::string& typed) {
  // Another exception type would escape and fail the calling test, so a table entry can match a
  // SweepError's words alone.
  try {
    (void)parse(typed);
  } catch (const SweepError& e) {
    EXPECT_EQ(e.problem, Problem::usage) << typed;
    return e.what();
  }
  return "(accepted)";
}

TEST(SweepGrid, ListsAndLogRangesPrintAsPlainDecimals) {
  EXPECT_EQ(texts("0, 1e-3,0.50,20"), (std::vector<std::string>{"0", "0.001", "0.5", "20"}));
  // Ten points mean nine equal factors of 2000^(1/9), about 2.327, so 0.01 is followed by 0.02327
  // and 0.05415. Inner points keep four significant digits and lose trailing zeros: 0.1260 prints
  // as 0.126.
  EXPECT_EQ(texts("log:0.01:20:10"),
            (std::vector<std::string>{"0.01", "0.02327", "0.05415", "0.126", "0.2932", "0.6822",
                                      "1.587", "3.694", "8.595", "20"}));
  EXPECT_EQ(texts("0,log:0.05:2:5,5"),
            (std::vector<std::string>{"0", "0.05", "0.1257", "0.3162", "0.7953", "2", "5"}));
  EXPECT_EQ(texts(kDefaultGrid).size(), 10u);
  EXPECT_EQ(texts("0.000001,1000000"), (std::vector<std::string>{"0.000001", "1000000"}));
}

TEST(SweepGrid, TheTextReadsBackAsTheSimulatedValue) {
  // Equality is exact here: a rounded log point must carry the value of its rounded text, not the
  // unrounded power.
  for (const Concentration& c : parsegrid("0,log:0.0001:300:37,1000,123456.789")) {
    EXPECT_EQ(c.text.find_first_of("eE"), std::string::npos) << c.text;
    EXPECT_EQ(std::strtod(c.text.c_str(), nullptr), c.value) << c.text;
  }
  for (double v : {0.1, 1.0 / 3, 2.0 / 3 * 1e-5, 123456.789, 1e6, 0.30000000000000004}) {
    EXPECT_EQ(std::strtod(decimal(v).c_str(), nullptr), v) << decimal(v);
  }
  EXPECT_EQ(decimal(0.30000000000000004), "0.30000000000000004");
}

TEST(SweepGrid, BadGridsAreRefused) {
  // The last entry needs rounding to fail: 30 points from 1 to 1.01 grow by about 1.00034 a step,
  // so the second rounds to 1 again and no longer increases.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "--conc: empty item in \"\""},
      {"0,,1", "--conc: empty item in \"0,,1\""},
      {"a", "--conc: \"a\" is not a number"},
      {"0.5x", "--conc: \"0.5x\" is not a number"},
      {"inf", "--conc: \"inf\" is not a number"},
      {"-1", "--conc: -1 is negative"},
      {"1e-7", "--conc: 1e-7 lies outside 1e-6..1e6"},
      {"2e6", "--conc: 2e6 lies outside 1e-6..1e6"},
      {"1,0.5", "--conc: concentrations must increase (0.5 comes after 1)"},
      {"0.5,0.50", "--conc: concentrations must increase (0.5 comes after 0.5)"},
      {"log:0:1:3", "--conc: log:0:1:3: needs 0 < FROM < TO (add 0 as a list item: 0,log:0:1:3)"},
      {"log:1:0.1:3",
       "--conc: log:1:0.1:3: needs 0 < FROM < TO (add 0 as a list item: 0,log:1:0.1:3)"},
      {"log:0.1:1:1", "--conc: log:0.1:1:1: N must be a whole number from 2 to 1000"},
      {"log:0.1:1:x", "--conc: log:0.1:1:x: N must be a whole number from 2 to 1000"},
      {"log:0.1:1", "--conc: log:0.1:1: expected log:FROM:TO:N"},
      {"log:a:1:3", "--conc: \"a\" is not a number (FROM of log:a:1:3)"},
      {"log:1:1.01:30", "--conc: concentrations must increase (1 comes after 1)"},
  };
  for (const auto& [typed, message] : cases)
    EXPECT_EQ(refusal([](const std::string& t) { return parsegrid(t); }, typed), message) << typed;
}

// One amino acid's grid of a sweep over several: the name in either case,
// the list as --conc's, the messages naming the option and the amino acid.
TEST(SweepGrid, AnAminoAcidsGrid) {
  // The range gives 0.1, 1 and 10 after the listed 0, hence four values with "1" at index 2.
  const AxisGrid a = parseaxis("ile=0, log:0.1:10:3");
  EXPECT_EQ(a.aa, "ILE");
  ASSERT_EQ(a.values.size(), 4u);
  EXPECT_EQ(a.values[2].text, "1");
  // A malformed argument is quoted whole, while a fault inside the list names just the amino acid
  // before the equals sign.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"THR", "--grid THR: give AA=LIST, e.g. THR=0,0.1,1"},
      {"XYZ=1", "--grid XYZ=1: unknown amino acid \"XYZ\" (three-letter names: " +
                    std::string(kAminoAcids) + ")"},
      {"THR,ILE=1", "--grid THR,ILE=1: one amino acid before the ="},
      {"none=1", "--grid none=1: one amino acid before the ="},
      {"ILE:2=1", "--grid ILE:2=1: one amino acid before the ="},
      {"THR=", "--grid THR: empty item in \"\""},
      {"THR=1,0.5", "--grid THR: concentrations must increase (0.5 comes after 1)"},
  };
  for (const auto& [typed, message] : cases) EXPECT_EQ(refusal(parseaxis, typed), message) << typed;
}

}  // namespace
}  // namespace tolvane::sweep
