// The program's printf: the C library's conversions, except that %e / %E
// always carry at least three exponent digits.
//
// The conversions the program uses (integers, characters, strings, fixed,
// exponent and general forms of doubles, with the usual flags, widths and
// precisions) are written straight into the output with std::to_chars,
// which converts as the C library's printf does in the "C" locale. Anything
// rarer (the # flag, the h, j, t and L lengths, %p, %a, non-finite values,
// a null string, very long numbers) goes through snprintf itself.
//
// Sections: the output; one conversion through snprintf; integers; strings
// and characters; doubles; the format walk; the public entry points.
#include "common/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/types.h>

namespace tolvane {
namespace {

// ---- the output ------------------------------------------------------------

// Text built on the stack, spilling into a string when it grows long.
class Out {
 public:
  Out() = default;

  // Room for n more characters; the caller writes them all.
  char* room(size_t n) {
    if (!target_ && used_ + n > sizeof buf_) {
      spill_.assign(buf_, used_);
      target_ = &spill_;
    }
    if (target_) {
      const size_t at = target_->size();
      target_->resize(at + n);
      return target_->data() + at;
    }
    char* p = buf_ + used_;
    used_ += n;
    return p;
  }
  void append(const char* p, size_t n) {
    if (n > 0) std::memcpy(room(n), p, n);
  }
  void put(char c) { *room(1) = c; }
  void fill(char c, size_t n) {
    if (n > 0) std::memset(room(n), c, n);
  }

  // The text written so far.
  const char* data() const { return target_ ? target_->data() : buf_; }
  size_t size() const { return target_ ? target_->size() : used_; }

 private:
  std::string* target_ = nullptr;
  std::string spill_;
  char buf_[1024];
  size_t used_ = 0;
};

// One parsed conversion.
struct Conversion {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1;  // -1: none
  int prec = -1;   // -1: none
  char flags[16] = {};  // the flag characters as written (and '-' for a negative * width)
  int nflags = 0;
  char len[8] = {};     // the length modifier as written
  int nlen = 0;
  char conv = 0;

  // False when there are more flags than any format needs.
  bool addflag(char f) {
    if (nflags == 15) return false;
    flags[nflags++] = f;
    return true;
  }
  bool lenis(const char* t) const { return std::strcmp(len, t) == 0; }
};

// ---- one conversion through snprintf ---------------------------------------

// Formats one conversion `pattern` (a complete "%...c" text) with a value.
// The conversion text is built here from a checked format, so the
// library's check of a literal does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class V>
void one(Out& out, const std::string& pattern, V v) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, pattern.c_str(), v);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buf) {
    out.append(buf, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), pattern.c_str(), v);
  out.append(big.data(), static_cast<size_t>(n));
}
#pragma GCC diagnostic pop

// The text of a conversion: "%" flags width .prec length conv.
std::string pattern(const Conversion& sp) {
  std::string p = "%";
  p.append(sp.flags, static_cast<size_t>(sp.nflags));
  if (sp.width >= 0) p += std::to_string(sp.width);
  if (sp.prec >= 0) {
    p += '.';
    p += std::to_string(sp.prec);
  }
  p += sp.len;
  p += sp.conv;
  return p;
}

// Pads `body` (sign first, if any: `signlen` characters) to the width:
// spaces after it (-), zeros after the sign (0, when `zeros` allows it), or
// spaces before it.
void padded(Out& out, const Conversion& sp, const char* body, size_t n, size_t signlen, bool zeros) {
  const size_t width = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
  if (n >= width) {
    out.append(body, n);
  } else if (sp.left) {
    out.append(body, n);
    out.fill(' ', width - n);
  } else if (sp.zero && zeros) {
    out.append(body, signlen);
    out.fill('0', width - n);
    out.append(body + signlen, n - signlen);
  } else {
    out.fill(' ', width - n);
    out.append(body, n);
  }
}

// ---- integers --------------------------------------------------------------

// A signed (d, i) or unsigned (u, x, X, o) integer of magnitude `mag`.
void integer(Out& out, const Conversion& sp, bool negative, unsigned long long mag) {
  const bool issigned = sp.conv == 'd' || sp.conv == 'i';
  const int base = sp.conv == 'o' ? 8 : (sp.conv == 'x' || sp.conv == 'X') ? 16 : 10;
  char digits[72];
  char* end = std::to_chars(digits, digits + sizeof digits, mag, base).ptr;
  size_t nd = static_cast<size_t>(end - digits);
  if (sp.conv == 'X')
    for (size_t k = 0; k < nd; ++k)
      if (digits[k] >= 'a' && digits[k] <= 'f') digits[k] = static_cast<char>(digits[k] - 'a' + 'A');
  if (sp.prec == 0 && mag == 0) nd = 0;  // "%.0d" of 0 writes no digit

  char body[160];
  size_t n = 0;
  if (issigned) {
    if (negative)
      body[n++] = '-';
    else if (sp.plus)
      body[n++] = '+';
    else if (sp.space)
      body[n++] = ' ';
  }
  const size_t signlen = n;
  if (sp.prec > 0 && static_cast<size_t>(sp.prec) > nd) {
    std::memset(body + n, '0', static_cast<size_t>(sp.prec) - nd);
    n += static_cast<size_t>(sp.prec) - nd;
  }
  std::memcpy(body + n, digits, nd);
  n += nd;
  padded(out, sp, body, n, signlen, sp.prec < 0);
}

// ---- strings and characters ------------------------------------------------

void text(Out& out, const Conversion& sp, const char* p, size_t n) {
  padded(out, sp, p, n, 0, false);
}

// ---- doubles ---------------------------------------------------------------

// The digits of the non-negative finite x in the fixed form with `prec`
// decimals (as "%.*f" writes them), worked out exactly on the integers: x
// = m * 2^-shift, so x * 10^prec = m * 10^prec * 2^-shift, which the shift
// rounds to the nearest integer, ties to even (as printf and std::to_chars
// do).
// Returns the number of characters written to `out` (room for 48), or 0
// when x is 2^53 or more or the precision beyond 9: to_chars writes those.
// The decimal digits of v written backwards, ending at `end`; returns
// where they begin. Two digits at a time from a table.
char* digitsbefore(char* end, uint64_t v) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (v >= 100) {
    const size_t k = static_cast<size_t>(v % 100) * 2;
    v /= 100;
    end -= 2;
    end[0] = kPairs[k];
    end[1] = kPairs[k + 1];
  }
  if (v >= 10) {
    const size_t k = static_cast<size_t>(v) * 2;
    end -= 2;
    end[0] = kPairs[k];
    end[1] = kPairs[k + 1];
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

size_t fixeddigits(double x, int prec, char* out) {
  if (!(x < 0x1p53) || prec < 0 || prec > 9) return 0;
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);  // x >= 0: no sign bit
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  // x = m * 2^-shift with shift >= 0, since x < 2^53.
  const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;
  static constexpr uint64_t kPow10[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
  uint64_t q = 0;
  if (prec <= 3) {
    // m * 10^prec < 2^63: the whole reckoning fits in 64 bits.
    const uint64_t scaled = m * kPow10[prec];
    if (shift == 0) {
      q = scaled;
    } else if (shift < 64) {
      q = scaled >> shift;
      const uint64_t rest = scaled - (q << shift);
      const uint64_t half = uint64_t{1} << (shift - 1);
      if (rest > half || (rest == half && (q & 1) != 0)) q += 1;
    }  // else scaled < 2^63 <= half: q = 0
  } else {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPow10[prec];
    unsigned __int128 q128 = 0;
    if (shift == 0) {
      q128 = scaled;
    } else if (shift < 128) {
      q128 = scaled >> shift;
      const unsigned __int128 rest = scaled - (q128 << shift);
      const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
      if (rest > half || (rest == half && (q128 & 1) != 0)) q128 += 1;
    }
    // q < 2^53 * 10^9 < 2^83.
    if ((q128 >> 64) != 0) {
      constexpr uint64_t kTen18 = 1000000000000000000ULL;
      char digits[48];
      char* end = digits + sizeof digits;
      char* begin = digitsbefore(end, static_cast<uint64_t>(q128 % kTen18));
      while (end - begin < 18) *--begin = '0';
      begin = digitsbefore(begin, static_cast<uint64_t>(q128 / kTen18));
      const size_t nd = static_cast<size_t>(end - begin);  // > 18 > prec
      std::memcpy(out, begin, nd - static_cast<size_t>(prec));
      out[nd - static_cast<size_t>(prec)] = '.';
      std::memcpy(out + nd - static_cast<size_t>(prec) + 1, end - prec, static_cast<size_t>(prec));
      return nd + 1;
    }
    q = static_cast<uint64_t>(q128);
  }
  // The digits end at the middle of the buffer; the fixed-size copies
  // below read past them (within the buffer) and write within out's 48.
  char digits[64];
  char* const end = digits + 32;
  char* begin = digitsbefore(end, q);
  // At least one digit before the point.
  while (end - begin < prec + 1) *--begin = '0';
  const size_t nd = static_cast<size_t>(end - begin);  // at most 20
  const size_t whole = nd - static_cast<size_t>(prec);
  std::memcpy(out, begin, 24);  // whole of them count
  if (prec == 0) return nd;
  out[whole] = '.';
  std::memcpy(out + whole + 1, begin + whole, 16);  // prec of them count
  return nd + 1;
}

// The digits of |v| in the fixed, scientific or general form with the
// precision of the conversion, after its sign; false when they do not fit.
bool number(const Conversion& sp, double v, std::chars_format form, int prec, char* body, size_t cap,
            size_t& n, size_t& signlen) {
  n = 0;
  if (std::signbit(v))
    body[n++] = '-';
  else if (sp.plus)
    body[n++] = '+';
  else if (sp.space)
    body[n++] = ' ';
  signlen = n;
  if (form == std::chars_format::fixed && cap - n >= 48) {
    if (const size_t k = fixeddigits(std::fabs(v), prec, body + n); k != 0) {
      n += k;
      return true;
    }
  }
  const auto r = std::to_chars(body + n, body + cap, std::fabs(v), form, prec);
  if (r.ec != std::errc()) return false;
  n = static_cast<size_t>(r.ptr - body);
  return true;
}

// %f, %e / %E with three exponent digits, %g. False when the value or the
// conversion is one that snprintf must write.
bool floating(Out& out, const Conversion& sp, double v) {
  if (!std::isfinite(v) || sp.alt) return false;
  const int prec = sp.prec < 0 ? 6 : sp.prec;
  if (prec > 100) return false;
  char body[512];
  size_t n = 0, signlen = 0;
  switch (sp.conv) {
    case 'f':
    case 'F':
      if (!number(sp, v, std::chars_format::fixed, prec, body, sizeof body, n, signlen)) return false;
      break;
    case 'g':
      if (!number(sp, v, std::chars_format::general, prec, body, sizeof body, n, signlen)) return false;
      break;
    case 'e':
    case 'E': {
      if (!number(sp, v, std::chars_format::scientific, prec, body, sizeof body - 2, n, signlen))
        return false;
      // The exponent: "e+dd" or more digits at the end; widened to three.
      size_t e = n;
      while (e > signlen && body[e - 1] != 'e') --e;
      const size_t digits = n - (e + 1);
      if (digits < 3) {
        const size_t more = 3 - digits;
        std::memmove(body + e + 1 + more, body + e + 1, digits);
        std::memset(body + e + 1, '0', more);
        n += more;
      }
      if (sp.conv == 'E') body[e - 1] = 'E';
      break;
    }
    default:
      return false;
  }
  padded(out, sp, body, n, signlen, true);
  return true;
}

// %e with a three-digit exponent through snprintf: the library's text
// without width, the exponent widened, then padded to the width as the
// flags say.
void expo(Out& out, const Conversion& sp, long double v, bool islong) {
  std::string pat = "%";
  for (int k = 0; k < sp.nflags; ++k)
    if (sp.flags[k] != '-' && sp.flags[k] != '0') pat += sp.flags[k];
  if (sp.prec >= 0) {
    pat += '.';
    pat += std::to_string(sp.prec);
  }
  Out part;
  if (islong)
    one(part, pat + "L" + sp.conv, v);
  else
    one(part, pat + sp.conv, static_cast<double>(v));
  std::string body(part.data(), part.size());
  size_t e = body.find_last_of("eE");
  bool finite = e != std::string::npos && e + 1 < body.size() &&
                (body[e + 1] == '+' || body[e + 1] == '-');
  if (finite) {
    size_t digits = body.size() - (e + 2);
    if (digits < 3) body.insert(e + 2, 3 - digits, '0');
  }
  const size_t signlen =
      (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
  padded(out, sp, body.data(), body.size(), signlen, finite);
}

// ---- the format walk -------------------------------------------------------

void walk(Out& out, const char* fmt, va_list ap) {
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      const char* q = std::strchr(p, '%');
      size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out.put('%');
      ++p;
      continue;
    }
    Conversion sp;
    bool odd = false;  // more flag or length characters than any format needs
    for (bool flag = true; flag; ) {
      switch (*p) {
        case '-': sp.left = true; break;
        case '+': sp.plus = true; break;
        case ' ': sp.space = true; break;
        case '#': sp.alt = true; break;
        case '0': sp.zero = true; break;
        default: flag = false; continue;
      }
      if (!sp.addflag(*p++)) odd = true;
    }
    if (*p == '*') {
      sp.width = va_arg(ap, int);
      if (sp.width < 0) {
        if (!sp.addflag('-')) odd = true;
        sp.left = true;
        sp.width = -sp.width;
      }
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      sp.width = 0;
      while (*p >= '0' && *p <= '9') sp.width = sp.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        sp.prec = va_arg(ap, int);
        if (sp.prec < 0) sp.prec = -1;
        ++p;
      } else {
        sp.prec = 0;
        while (*p >= '0' && *p <= '9') sp.prec = sp.prec * 10 + (*p++ - '0');
      }
    }
    for (; *p == 'h' || *p == 'l' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'L'; ++p) {
      if (sp.nlen < 7)
        sp.len[sp.nlen++] = *p;
      else
        odd = true;
    }
    sp.conv = *p;
    if (!sp.conv) {
      out.append(start, std::strlen(start));
      return;
    }
    ++p;
    if (odd) {  // no valid conversion (the compiler checks every format): as written
      out.append(start, static_cast<size_t>(p - start));
      continue;
    }
    // The lengths written directly; the others go through snprintf.
    const bool plainlen = sp.nlen == 0 || sp.lenis("l") || sp.lenis("ll") || sp.lenis("z");
    switch (sp.conv) {
      case 'd':
      case 'i': {
        long long v;
        if (sp.lenis("l"))
          v = va_arg(ap, long);
        else if (sp.lenis("ll"))
          v = va_arg(ap, long long);
        else if (sp.lenis("z"))
          v = static_cast<ssize_t>(va_arg(ap, size_t));
        else {
          const int x = va_arg(ap, int);
          if (!plainlen) {
            one(out, pattern(sp), x);
            break;
          }
          v = x;
        }
        if (sp.alt) {
          one(out, pattern(sp), v);
          break;
        }
        const bool negative = v < 0;
        const unsigned long long mag =
            negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        integer(out, sp, negative, mag);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        unsigned long long v;
        if (sp.lenis("l"))
          v = va_arg(ap, unsigned long);
        else if (sp.lenis("ll"))
          v = va_arg(ap, unsigned long long);
        else if (sp.lenis("z"))
          v = va_arg(ap, size_t);
        else {
          const unsigned x = va_arg(ap, unsigned);
          if (!plainlen) {
            one(out, pattern(sp), x);
            break;
          }
          v = x;
        }
        if (sp.alt) {
          one(out, pattern(sp), v);
          break;
        }
        integer(out, sp, false, v);
        break;
      }
      case 'c': {
        const int c = va_arg(ap, int);
        if (sp.nlen != 0 || sp.zero) {
          one(out, pattern(sp), c);
          break;
        }
        const char ch = static_cast<char>(static_cast<unsigned char>(c));
        text(out, sp, &ch, 1);
        break;
      }
      case 's': {
        const char* s = va_arg(ap, const char*);
        if (!s || sp.nlen != 0 || sp.zero) {
          one(out, pattern(sp), s);
          break;
        }
        const size_t n = sp.prec >= 0 ? strnlen(s, static_cast<size_t>(sp.prec)) : std::strlen(s);
        text(out, sp, s, n);
        break;
      }
      case 'p':
        one(out, pattern(sp), va_arg(ap, void*));
        break;
      case 'e':
      case 'E':
        if (sp.lenis("L")) {
          expo(out, sp, va_arg(ap, long double), true);
        } else {
          const double v = va_arg(ap, double);
          if (!plainlen || !floating(out, sp, v)) expo(out, sp, v, false);
        }
        break;
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (sp.lenis("L")) {
          one(out, pattern(sp), va_arg(ap, long double));
        } else {
          const double v = va_arg(ap, double);
          if (!plainlen || sp.conv == 'G' || sp.conv == 'a' || sp.conv == 'A' || !floating(out, sp, v))
            one(out, pattern(sp), v);
        }
        break;
      default:
        out.append(start, static_cast<size_t>(p - start));
        break;
    }
  }
}

}  // namespace

std::string vstrf(const char* fmt, va_list ap) {
  Out out;
  va_list copy;
  va_copy(copy, ap);
  walk(out, fmt, copy);
  va_end(copy);
  return std::string(out.data(), out.size());
}

std::string strf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = vstrf(fmt, ap);
  va_end(ap);
  return out;
}

// n spaces at `at`, which has room for 16 at least; returns their end.
// (The fixed-size copy needs no call.)
static char* spaces(char* at, size_t n) {
  if (n <= 16) {
    std::memcpy(at, "                ", 16);
  } else {
    std::memset(at, ' ', n);
  }
  return at + n;
}

char* putint(char* at, long long v, int width) {
  // Negated in unsigned arithmetic, so the most negative value is exact.
  const unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                     : static_cast<unsigned long long>(v);
  char digits[2 * kPutIntRoom];
  char* const end = digits + kPutIntRoom;
  char* begin = digitsbefore(end, u);
  if (v < 0) *--begin = '-';
  const int n = static_cast<int>(end - begin);  // at most 20
  if (width > n) at = spaces(at, static_cast<size_t>(width - n));
  std::memcpy(at, begin, kPutIntRoom);  // a fixed-size copy; n of them count
  return at + n;
}

void putint(std::string& out, long long v, int width) {
  char buf[2 * kPutIntRoom];
  const size_t n = static_cast<size_t>(putint(buf, v, 0) - buf);
  if (width > 0 && static_cast<size_t>(width) > n) out.append(static_cast<size_t>(width) - n, ' ');
  out.append(buf, n);
}

char* putfixed(char* at, double v, int width, int prec) {
  char body[64];
  size_t n = 0;
  if (std::signbit(v)) body[n++] = '-';
  const size_t k = fixeddigits(std::fabs(v), prec, body + n);  // 0 for NaN too
  if (k == 0) return nullptr;
  n += k;
  if (width > 0 && static_cast<size_t>(width) > n) at = spaces(at, static_cast<size_t>(width) - n);
  if (n <= 32)
    std::memcpy(at, body, 32);  // the room is 64: a fixed-size copy
  else
    std::memcpy(at, body, n);
  return at + n;
}

void voutf(FILE* f, const char* fmt, va_list ap) {
  if (!f) return;
  Out out;
  va_list copy;
  va_copy(copy, ap);
  walk(out, fmt, copy);
  va_end(copy);
  std::fwrite(out.data(), 1, out.size(), f);
}

void outf(FILE* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  voutf(f, fmt, ap);
  va_end(ap);
}

}  // namespace tolvane
