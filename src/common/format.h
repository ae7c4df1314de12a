// The one printf for every output of the program. It differs from the C
// library's in one way: every %e / %E conversion writes at least three
// exponent digits (-1.234e+001), before the field width applies.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace tolvane {

// Formats into a string.
std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vstrf(const char* fmt, va_list ap);
// Appends v as "%*d" (or "%*lld") with this width writes it: right-aligned
// in at least `width` characters, a '-' before a negative value. For the
// report's fixed columns, without a format string to read.
void putint(std::string& out, long long v, int width);
// The same written at `at`, which has room for width + kPutIntRoom
// characters; returns the end of what it wrote.
inline constexpr int kPutIntRoom = 24;
char* putint(char* at, long long v, int width);
// putint, inline for a count below 10000 in a field of at most 16.
inline char* putcount(char* at, long long v, int width) {
  if (v < 0 || v >= 10000 || width > 16) return putint(at, v, width);
  const int n = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : 4;
  std::memcpy(at, "                ", 16);
  if (width > n) at += width - n;
  char* end = at + n;
  auto u = static_cast<unsigned>(v);
  do {
    *--end = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  return at + n;
}
// v as "%*.*f" with this width and precision writes it, at `at` (room for
// width + 64 characters), for a precision of 0..9 and
// |v| < 2^53; returns the end of what it wrote, or null (nothing written)
// for any other value or precision, which strf then formats.
char* putfixed(char* at, double v, int width, int prec);
// Writes to f (nothing when f is null).
void outf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void voutf(FILE* f, const char* fmt, va_list ap);

}  // namespace tolvane
