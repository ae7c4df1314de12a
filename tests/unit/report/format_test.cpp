// The output formatter: three-digit exponents under every %e, everything
// else as the C library writes it.
#include <gtest/gtest.h>

#include <cmath>

#include "common/format.h"

namespace tolvane {
namespace {

// Formats values through strf and compares the text with exact strings: first a table of exponent
// formats, one Case per row, then mixed conversions and an output of over 2000 characters.
struct Case {
  const char* fmt;
  double v;
  const char* want;
};

// Padding is counted after the exponent is widened: 2.500e+000 has 10 characters, so %14.3e adds
// four spaces. Zero padding goes between sign and digits, as in -0002.5e+000. Infinity has no
// exponent and is only padded.
TEST(Format, ExponentHasThreeDigitsBeforeTheWidthApplies) {
  const Case cases[] = {
      {"%+7.3e", -12.34, "-1.234e+001"},
      {"%+7.3e", 0.0, "+0.000e+000"},
      {"%+7.3e", 1.0, "+1.000e+000"},
      {"%7.3e", 1000.0, "1.000e+003"},
      {"%.2e", 1000.0, "1.00e+003"},
      {"%e", 1e99, "1.000000e+099"},
      {"%e", 1e100, "1.000000e+100"},
      {"%e", -1e-300, "-1.000000e-300"},
      {"%e", 1e-5, "1.000000e-005"},
      {"%14.3e", 2.5, "    2.500e+000"},
      {"%-12.1e|", 2.5, "2.5e+000    |"},
      {"%012.1e", -2.5, "-0002.5e+000"},
      {"%E", 3.0, "3.000000E+000"},
      {"%e", HUGE_VAL, "inf"},
      {"%6e", -HUGE_VAL, "  -inf"},
  };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The format comes from the table, not from a literal, hence the disabled warning around this
  // line.
  for (const Case& c : cases) EXPECT_EQ(strf(c.fmt, c.v), c.want) << c.fmt << " " << c.v;
#pragma GCC diagnostic pop
}

TEST(Format, OtherConversionsAreTheLibrarys) {
  EXPECT_EQ(strf("%3d) %4d|%-3d|%05.1f|%g|%%|%c", 7, -12, 5, 3.14159, 0.5, 'x'),
            "  7)  -12|5  |003.1|0.5|%|x");
  // The width is a minimum: 300 is 12C in hexadecimal and keeps its three digits.
  EXPECT_EQ(strf("%02X%02X", 5, 300), "0512C");
  EXPECT_EQ(strf("%02X", -1), "FFFFFFFF");
  EXPECT_EQ(strf("%u", static_cast<unsigned>(-5)), "4294967291");
  EXPECT_EQ(strf("[%.*s]", 3, "abcdef"), "[abc]");
  EXPECT_EQ(strf("%*d|%-*d|", 4, 1, 3, 2), "   1|2  |");
  EXPECT_EQ(strf("%.3s", "TRPTHR"), "TRP");
  EXPECT_EQ(strf("%5.3f %7.3e", 0.5, 1000.0), "0.500 1.000e+003");
}

// The result has 2014 characters, and the exponent after the long string must still be widened.
TEST(Format, LongOutputIsNotCut) {
  std::string big(2000, 'a');
  EXPECT_EQ(strf("%s|%e", big.c_str(), 1.0), big + "|1.000000e+000");
}

}  // namespace
}  // namespace tolvane
