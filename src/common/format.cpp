// The program's printf: the C library's conversions, except that %e / %E
// always carry at least three exponent digits.
//
// Sections: one conversion; the format walk; the public entry points.
#include "common/format.h"

#include <cstring>
#include <string>

namespace tolvane {
namespace {

// Formats one conversion `pattern` (a complete "%...c" text) with a value.
// The conversion text is built here from a checked format, so the
// library's check of a literal does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class V>
void one(std::string& out, const std::string& pattern, V v) {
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

// %e with a three-digit exponent: the library's text without width, the
// exponent widened, then padded to the width as the flags say.
void expo(std::string& out, const std::string& flags, int width, int prec, char conv,
          long double v, bool islong) {
  std::string pattern = "%";
  bool left = false, zero = false;
  for (char f : flags) {
    if (f == '-')
      left = true;
    else if (f == '0')
      zero = true;
    else
      pattern += f;
  }
  if (prec >= 0) {
    pattern += '.';
    pattern += std::to_string(prec);
  }
  std::string body;
  if (islong)
    one(body, pattern + "L" + conv, v);
  else
    one(body, pattern + conv, static_cast<double>(v));
  size_t e = body.find_last_of("eE");
  bool finite = e != std::string::npos && e + 1 < body.size() &&
                (body[e + 1] == '+' || body[e + 1] == '-');
  if (finite) {
    size_t digits = body.size() - (e + 2);
    if (digits < 3) body.insert(e + 2, 3 - digits, '0');
  }
  if (width > 0 && body.size() < static_cast<size_t>(width)) {
    size_t pad = static_cast<size_t>(width) - body.size();
    if (left) {
      body.append(pad, ' ');
    } else if (zero && finite) {
      size_t at = (body[0] == '-' || body[0] == '+' || body[0] == ' ') ? 1 : 0;
      body.insert(at, pad, '0');
    } else {
      body.insert(0, pad, ' ');
    }
  }
  out += body;
}

void walk(std::string& out, const char* fmt, va_list ap) {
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
      out += '%';
      ++p;
      continue;
    }
    std::string flags;
    while (*p && std::strchr("-+ #0", *p)) flags += *p++;
    int width = -1;
    if (*p == '*') {
      width = va_arg(ap, int);
      if (width < 0) {
        flags += '-';
        width = -width;
      }
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      width = 0;
      while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    }
    int prec = -1;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        prec = va_arg(ap, int);
        if (prec < 0) prec = -1;
        ++p;
      } else {
        prec = 0;
        while (*p >= '0' && *p <= '9') prec = prec * 10 + (*p++ - '0');
      }
    }
    std::string len;
    while (*p && std::strchr("hljztL", *p)) len += *p++;
    char conv = *p;
    if (!conv) {
      out.append(start);
      return;
    }
    ++p;
    std::string pattern = "%" + flags;
    if (width >= 0) pattern += std::to_string(width);
    if (prec >= 0) {
      pattern += '.';
      pattern += std::to_string(prec);
    }
    pattern += len;
    pattern += conv;
    switch (conv) {
      case 'd':
      case 'i':
        if (len == "l")
          one(out, pattern, va_arg(ap, long));
        else if (len == "ll")
          one(out, pattern, va_arg(ap, long long));
        else if (len == "z")
          one(out, pattern, va_arg(ap, size_t));
        else
          one(out, pattern, va_arg(ap, int));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (len == "l")
          one(out, pattern, va_arg(ap, unsigned long));
        else if (len == "ll")
          one(out, pattern, va_arg(ap, unsigned long long));
        else if (len == "z")
          one(out, pattern, va_arg(ap, size_t));
        else
          one(out, pattern, va_arg(ap, unsigned));
        break;
      case 'c':
        one(out, pattern, va_arg(ap, int));
        break;
      case 's':
        one(out, pattern, va_arg(ap, const char*));
        break;
      case 'p':
        one(out, pattern, va_arg(ap, void*));
        break;
      case 'e':
      case 'E':
        if (len == "L")
          expo(out, flags, width, prec, conv, va_arg(ap, long double), true);
        else
          expo(out, flags, width, prec, conv, va_arg(ap, double), false);
        break;
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (len == "L")
          one(out, pattern, va_arg(ap, long double));
        else
          one(out, pattern, va_arg(ap, double));
        break;
      default:
        out.append(start, static_cast<size_t>(p - start));
        break;
    }
  }
}

}  // namespace

std::string vstrf(const char* fmt, va_list ap) {
  std::string out;
  va_list copy;
  va_copy(copy, ap);
  walk(out, fmt, copy);
  va_end(copy);
  return out;
}

std::string strf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = vstrf(fmt, ap);
  va_end(ap);
  return out;
}

void voutf(FILE* f, const char* fmt, va_list ap) {
  if (!f) return;
  std::string text = vstrf(fmt, ap);
  std::fwrite(text.data(), 1, text.size(), f);
}

void outf(FILE* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  voutf(f, fmt, ap);
  va_end(ap);
}

}  // namespace tolvane
