// The output formatter: three-digit exponents under every %e, everything
// else as the C library writes it.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/format.h"

namespace tolvane {
namespace {

struct Case {
  const char* fmt;
  double v;
  const char* want;
};

TEST(Format, ExponentHasThreeDigitsBeforeTheWidthApplies) {
  // The width counts the widened text: 2.5 under %14.3e has ten characters, so four spaces go in
  // front. With the 0 flag, -2.5 has nine characters and takes three zeros after the sign to reach
  // 12. Infinities have no exponent to widen.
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
  for (const Case& c : cases) EXPECT_EQ(strf(c.fmt, c.v), c.want) << c.fmt << " " << c.v;
#pragma GCC diagnostic pop
}

TEST(Format, OtherConversionsAreTheLibrarys) {
  EXPECT_EQ(strf("%3d) %4d|%-3d|%05.1f|%g|%%|%c", 7, -12, 5, 3.14159, 0.5, 'x'),
            "  7)  -12|5  |003.1|0.5|%|x");
  // A width is a minimum: 300 is 12C in hexadecimal and keeps its three digits under %02X.
  EXPECT_EQ(strf("%02X%02X", 5, 300), "0512C");
  EXPECT_EQ(strf("%02X", -1), "FFFFFFFF");
  EXPECT_EQ(strf("%u", static_cast<unsigned>(-5)), "4294967291");
  EXPECT_EQ(strf("[%.*s]", 3, "abcdef"), "[abc]");
  // Each star takes its width from the arguments before the value itself, so 4 and 3 are widths
  // here and 1 and 2 are printed.
  EXPECT_EQ(strf("%*d|%-*d|", 4, 1, 3, 2), "   1|2  |");
  EXPECT_EQ(strf("%.3s", "TRPTHR"), "TRP");
  EXPECT_EQ(strf("%5.3f %7.3e", 0.5, 1000.0), "0.500 1.000e+003");
}

TEST(Format, LongOutputIsNotCut) {
  // Far longer than a small stack buffer would hold; the %e behind it shows that the widening
  // still works after a long string.
  std::string big(2000, 'a');
  EXPECT_EQ(strf("%s|%e", big.c_str(), 1.0), big + "|1.000000e+000");
}

// ---- differential checks against the C library ------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

template <class V>
std::string libc(const std::string& fmt, V v) {
  char buf[1024];
  // snprintf returns the full length even when it cuts the text, so callers must keep results
  // under 1024 characters. A failed call gives an empty string.
  const int n = std::snprintf(buf, sizeof buf, fmt.c_str(), v);
  return std::string(buf, static_cast<size_t>(n < 0 ? 0 : n));
}

// The flag sets: every subset of "-+ 0" and a few orders.
std::vector<std::string> flagsets() {
  std::vector<std::string> f;
  const char* one = "-+ 0";
  // Bit k of the mask picks character k, so mask 10 gives "+0". Pairs that compete are included on
  // purpose: in C, '-' overrides '0' and '+' overrides a space.
  for (int mask = 0; mask < 16; ++mask) {
    std::string t;
    for (int k = 0; k < 4; ++k)
      if (mask & (1 << k)) t += one[k];
    f.push_back(t);
  }
  f.push_back("0-");
  f.push_back(" +");
  return f;
}

// A negative width or precision is left out of the format. A width of 0 is written as "0", which
// printf reads as the zero flag, so "%0d" is covered too.
std::string conversion(const std::string& flags, int width, int prec, const std::string& len, char conv) {
  std::string t = "%" + flags;
  if (width >= 0) t += std::to_string(width);
  if (prec >= 0) t += "." + std::to_string(prec);
  return t + len + conv;
}

// What %e must give: the library's text without width, its exponent
// widened to three digits, then padded as the flags say.
std::string wideexponent(const std::string& flags, int width, int prec, char conv, double v) {
  std::string f;
  // '-' and '0' affect just the padding, which is added by hand below after the exponent has
  // grown; the sign flags change the text itself and stay.
  for (char c : flags)
    if (c != '-' && c != '0') f += c;
  std::string body = libc(conversion(f, -1, prec, "", conv), v);
  const size_t e = body.find_last_of("eE");
  const bool finite = std::isfinite(v);
  // e + 2 steps over the letter and the sign. For "1.5e+05" e is 3, two digits follow index 5, and
  // one zero inserted there gives "1.5e+005". Infinities and NaNs have no exponent, so finite must
  // be tested first.
  if (finite && body.size() - (e + 2) < 3) body.insert(e + 2, 3 - (body.size() - (e + 2)), '0');
  if (width > 0 && body.size() < static_cast<size_t>(width)) {
    const size_t pad = static_cast<size_t>(width) - body.size();
    // The order matters: '-' wins over '0', zeros go between sign and digits, and non-finite
    // values are padded with spaces even under '0'.
    if (flags.find('-') != std::string::npos)
      body.append(pad, ' ');
    else if (flags.find('0') != std::string::npos && finite)
      body.insert(body[0] == '-' || body[0] == '+' || body[0] == ' ' ? 1 : 0, pad, '0');
    else
      body.insert(0, pad, ' ');
  }
  return body;
}

std::vector<long long> integers() {
  std::vector<long long> v = {0, 1, -1, 7, -7, 9, 10, -10, 99, 100, 12345, -12345, 65535,
                              INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
  std::mt19937 g(11);
  for (int k = 0; k < 40; ++k) {
    // Picking the bit count first, from 1 to 31, gives short and long numbers an equal chance; a
    // plain random draw would be nearly always long. Each result fits an int with either sign.
    const int bits = static_cast<int>(g() % 31) + 1;
    long long x = static_cast<long long>(g() >> (32 - bits));
    v.push_back(k % 2 ? -x : x);
  }
  return v;
}

TEST(FormatDifferential, IntegersMatchTheLibrary) {
  const int widths[] = {-1, 0, 1, 3, 5, 9, 12};
  const int precs[] = {-1, 0, 1, 3, 6};
  int checked = 0;
  for (const std::string& flags : flagsets())
    for (int w : widths)
      for (int p : precs)
        for (long long x : integers()) {
          const int i = static_cast<int>(x);
          const auto u = static_cast<unsigned>(x);
          for (char conv : {'d', 'i'}) {
            std::string f = conversion(flags, w, p, "", conv);
            ASSERT_EQ(strf(f.c_str(), i), libc(f, i)) << f << " " << i;
            f = conversion(flags, w, p, "l", conv);
            ASSERT_EQ(strf(f.c_str(), static_cast<long>(x)), libc(f, static_cast<long>(x))) << f;
            f = conversion(flags, w, p, "ll", conv);
            // The factor pushes the larger values past 32 bits, yet even INT_MIN times it stays
            // well inside a long long.
            ASSERT_EQ(strf(f.c_str(), x * 1000003), libc(f, x * 1000003)) << f;
          }
          for (char conv : {'u', 'x', 'X', 'o'}) {
            std::string f = conversion(flags, w, p, "", conv);
            ASSERT_EQ(strf(f.c_str(), u), libc(f, u)) << f << " " << u;
            f = conversion(flags, w, p, "z", conv);
            // Negative values wrap to very large unsigned ones here, which tests the full width of
            // size_t.
            ASSERT_EQ(strf(f.c_str(), static_cast<size_t>(x)), libc(f, static_cast<size_t>(x))) << f;
          }
          ++checked;
        }
  // Guards against loops that silently check nothing: 18 flag sets, 7 widths, 5 precisions and 57
  // integers make 35910 rounds.
  EXPECT_GT(checked, 10000);
}

TEST(FormatDifferential, CharactersAndStringsMatchTheLibrary) {
  const char* texts[] = {"", "a", "TRP", "TRPTHRILE", "a somewhat longer piece of text"};
  for (const char* flags : {"", "-"})
    for (int w : {-1, 0, 1, 3, 8, 34, 58}) {
      for (int p : {-1, 0, 1, 3, 5, 100})
        for (const char* t : texts) {
          const std::string f = conversion(flags, w, p, "", 's');
          ASSERT_EQ(strf(f.c_str(), t), libc(f, t)) << f << " " << t;
        }
      // %c converts its int to unsigned char. Code 0 writes a real zero byte, so both sides must
      // carry their length and not stop at it.
      for (int c : {120, 65, 32, 0, 200}) {
        const std::string f = conversion(flags, w, -1, "", 'c');
        ASSERT_EQ(strf(f.c_str(), c), libc(f, c)) << f << " " << c;
      }
    }
  EXPECT_EQ(strf("[%.*s|%-*s]", 2, "abc", 5, "de"), "[ab|de   ]");
}

std::vector<double> doubles() {
  // Exact ties such as 0.125 sit beside values whose binary form is slightly off the decimal text,
  // such as 1.005, so rounding is tested on both. 9.999999e99 moves to the next power when
  // rounded: %.2e must give 1.00e+100.
  std::vector<double> v = {0.0, -0.0, 0.5, -0.5, 1.0, 1.5, 2.5, -2.5, 0.125, 0.375, 0.0625, 1.005,
                           2.675, 0.0005, 0.00049999999999999, 0.9995, 9.9995, 99.95, 999.5,
                           0.05, 0.15, 0.25, 0.35, 1e-5, 1e-300, 5e-324, 2.2250738585072014e-308,
                           DBL_MAX, -DBL_MAX, 1e22, 1e23, 123456.789, -0.000123456, 1e100, 1e99,
                           9.999999e99, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 1e15, 1e16, 1e17,
                           4.35, 6.02214076e23, -1.602176634e-19, 27.1, 0.1826, 1000.0};
  std::mt19937_64 g(12);
  for (int k = 0; k < 120; ++k) {
    // A mantissa of every length and an exponent between 2^-40 and 2^40.
    const double m = static_cast<double>(g() >> 11) * 0x1p-53;
    const int e = static_cast<int>(g() % 81) - 40;
    double x = std::ldexp(m, e);
    if (k % 3 == 0) x = std::round(x * 1000) / 1000;  // decimal-looking values
    v.push_back(k % 2 ? -x : x);
  }
  for (int k = 0; k < 40; ++k) {
    // Finite values from random bit patterns.
    uint64_t bits = g();
    double x;
    // Copying the bytes reads the pattern as a double without breaking the aliasing rules.
    // Patterns that give an infinity or NaN are dropped, so the list grows by at most 40 here.
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) v.push_back(x);
  }
  return v;
}

TEST(FormatDifferential, DoublesMatchTheLibraryAndExponentsHaveThreeDigits) {
  const int widths[] = {-1, 0, 1, 5, 7, 10, 14};
  const int precs[] = {-1, 0, 1, 2, 3, 4, 6, 10, 17};
  int checked = 0;
  for (const std::string& flags : flagsets())
    for (int w : widths)
      for (int p : precs)
        for (double x : doubles()) {
          for (char conv : {'f', 'g'}) {
            // Skips this one conversion; %g and the exponent forms still run for the same value.
            if (conv == 'f' && std::fabs(x) > 1e30 && p > 4) continue;  // long and slow only
            const std::string f = conversion(flags, w, p, "", conv);
            ASSERT_EQ(strf(f.c_str(), x), libc(f, x)) << f << " " << x;
          }
          for (char conv : {'e', 'E'}) {
            const std::string f = conversion(flags, w, p, "", conv);
            // The C library may write two exponent digits, so the expected text comes from the
            // model above and not straight from libc.
            ASSERT_EQ(strf(f.c_str(), x), wideexponent(flags, w, p, conv, x)) << f << " " << x;
          }
          ++checked;
        }
  // At least 170 doubles under 1134 formats give 192780 rounds, even if no random bit pattern was
  // finite.
  EXPECT_GT(checked, 100000);
}

TEST(PutFixed, WritesWhatPrintfWritesForAWidthAndPrecision) {
  int checked = 0;
  for (double x : doubles()) {
    for (int w : {0, 1, 5, 9, 10, 14})
      for (int p = 0; p <= 9; ++p) {
        char buf[128];
        char* end = putfixed(buf, x, w, p);
        // putfixed declines magnitudes from 2^53 up with a null pointer, leaving buf without a
        // result to compare. The negated comparison would also catch a NaN.
        if (!(std::fabs(x) < 0x1p53)) {
          EXPECT_EQ(end, nullptr) << x;
          continue;
        }
        ASSERT_NE(end, nullptr) << x;
        const std::string f = conversion("", w, p, "", 'f');
        // The text is taken from buf up to the returned end, so no closing zero byte is relied on.
        ASSERT_EQ(std::string(buf, end), libc(f, x)) << f << " " << x;
        ++checked;
      }
  }
  EXPECT_GT(checked, 10000);
  // What it leaves to strf.
  char buf[128];
  EXPECT_EQ(putfixed(buf, NAN, 9, 1), nullptr);
  EXPECT_EQ(putfixed(buf, -HUGE_VAL, 9, 1), nullptr);
  EXPECT_EQ(putfixed(buf, 0x1p53, 9, 1), nullptr);
  // Nine decimals is the most the loop above asks for; ten must be declined even for a small
  // value.
  EXPECT_EQ(putfixed(buf, 1.5, 9, 10), nullptr);
  // The largest whole number below the limit, with the most decimals: all 16 digits must come out
  // exact.
  EXPECT_EQ(std::string(buf, putfixed(buf, 0x1p53 - 1, 0, 9)), "9007199254740991.000000000");
}

TEST(FormatDifferential, NonFiniteValuesAndTheAlternateForm) {
  const double odd[] = {HUGE_VAL, -HUGE_VAL, NAN, -NAN};
  for (const std::string& flags : flagsets())
    for (int w : {-1, 3, 8})
      for (double x : odd) {
        for (char conv : {'f', 'F', 'g'}) {
          const std::string f = conversion(flags, w, 2, "", conv);
          EXPECT_EQ(strf(f.c_str(), x), libc(f, x)) << f;
        }
        // The 0 flag must not put zeros before "inf" or "nan", and a width of 3 must not cut
        // "-inf".
        const std::string f = conversion(flags, w, 2, "", 'e');
        EXPECT_EQ(strf(f.c_str(), x), wideexponent(flags, w, 2, 'e', x)) << f;
      }
  // libc() takes a single value, so it supplies the first field and the others are written out.
  EXPECT_EQ(strf("%#.0f %#x %#o %#g", 3.0, 255u, 8u, 2.0), libc("%#.0f ", 3.0) + "0xff 010 2.00000");
  // The # flag keeps the decimal point although no digit follows it, and the exponent is still
  // widened.
  EXPECT_EQ(strf("%#.0e", 3.0), "3.e+000");
  // The short lengths cut the value first: 70000 - 65536 is 4464 and 300 - 256 is 44.
  EXPECT_EQ(strf("%hd %hhu", 70000, 300), "4464 44");
}

#pragma GCC diagnostic pop

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

TEST(PutInt, WritesWhatPrintfWritesForAWidth) {
  // Values on both sides of a change in digit count, and the extremes; LLONG_MIN has no positive
  // counterpart in its type, so simply negating it would overflow.
  const long long values[] = {0, 7, -7, 9, 10, 42, 99, 100, 999, 1000, -1000, 9999, 10000,
                              123456789, -2147483648LL, 2147483647, LLONG_MIN, LLONG_MAX};
  for (long long v : values) {
    for (int width : {0, 1, 3, 4, 6, 12, 16, 17, 25}) {
      char want[64];
      std::snprintf(want, sizeof want, "%*lld", width, v);
      // The leading "x" shows that putint appends to the string and pads its own number, not the
      // whole text.
      std::string got = "x";
      putint(got, v, width);
      EXPECT_EQ(got, std::string("x") + want) << v << " width " << width;
      char buf[96];
      // putcount must agree while writing to a plain buffer and returning its end; 96 bytes are
      // ample, as the longest result is 25 characters.
      EXPECT_EQ(std::string(buf, putcount(buf, v, width)), want) << v << " width " << width;
    }
  }
}

}  // namespace
}  // namespace tolvane
