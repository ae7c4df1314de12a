// The concentration grid.
//
// Sections: numbers; parsegrid.
#include "sweep/grid.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "sweep/records.h"

namespace tolvane::sweep {

// ------------------------------------------------------------------ numbers

std::string decimal(double v) {
  // Fixed notation without a precision gives the shortest digits that read back exactly, so 1e-6
  // becomes "0.000001". The longest doubles need well over 300 characters this way, hence the size
  // of the buffer.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (res.ec != std::errc()) return "nan";
  return std::string(buf, res.ptr);
}

namespace {

constexpr double kLowest = 1e-6, kHighest = 1e6;
constexpr int kMaxPoints = 1000;

// The whole text as a number (decimal, optional exponent), or an error.
double number(std::string_view text, std::string_view what, std::string_view option) {
  double v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto res = std::from_chars(b, e, v, std::chars_format::general);
  // from_chars stops at the first character it can't use, so res.ptr must reach the end or "1x"
  // would pass as 1. It also accepts "inf" and "nan", which the isfinite test refuses.
  if (text.empty() || res.ec != std::errc() || res.ptr != e || !std::isfinite(v))
    throw SweepError(std::string(option) + ": \"" + visible(text) + "\" is not a number" +
                         (what.empty() ? "" : " (" + visible(what) + ")"),
                     Problem::usage);
  return v;
}

// The returned text is made from v, not copied from the input: "2e-3" is held as "0.002". The text
// parameter serves the messages only.
Concentration point(double v, std::string_view text, std::string_view option) {
  if (v < 0) throw SweepError(std::string(option) + ": " + visible(text) + " is negative", Problem::usage);
  if (v != 0 && (v < kLowest || v > kHighest))
    throw SweepError(std::string(option) + ": " + visible(text) + " lies outside 1e-6..1e6", Problem::usage);
  if (v == 0) v = 0;  // -0 prints as 0
  return {v, decimal(v)};
}

// "log:FROM:TO:N"
void logrange(std::string_view item, std::vector<Concentration>& out, std::string_view option) {
  std::vector<std::string_view> parts;
  // Starts behind the four characters of "log:", which parsegrid has already matched.
  // "log:0.01:20:10" splits into "0.01", "20" and "10"; a missing or extra colon shows up as a
  // wrong number of parts.
  size_t at = 4;
  while (true) {
    size_t colon = item.find(':', at);
    parts.push_back(
        item.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at));
    if (colon == std::string_view::npos) break;
    at = colon + 1;
  }
  const std::string text = visible(item);
  if (parts.size() != 3)
    throw SweepError(std::string(option) + ": " + text + ": expected log:FROM:TO:N", Problem::usage);
  const double from = number(parts[0], "FROM of " + text, option);
  const double to = number(parts[1], "TO of " + text, option);
  int n = 0;
  auto res = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), n);
  if (parts[2].empty() || res.ec != std::errc() || res.ptr != parts[2].data() + parts[2].size() ||
      n < 2 || n > kMaxPoints)
    throw SweepError(
        std::string(option) + ": " + text + ": N must be a whole number from 2 to " + std::to_string(kMaxPoints),
        Problem::usage);
  // Zero can't start a geometric series, since every point is FROM times a power of TO/FROM. The
  // negated comparisons also refuse FROM equal to TO.
  if (!(from > 0) || !(to > from))
    throw SweepError(
        std::string(option) + ": " + text + ": needs 0 < FROM < TO (add 0 as a list item: 0," + text + ")",
        Problem::usage);
  // The ends are taken as given, so that pow's rounding can't shift them. For log:0.01:20:10,
  // point 1 is 0.01 * 2000^(1/9), about 0.02327.
  for (int i = 0; i < n; ++i) {
    double v = i == 0       ? from
               : i == n - 1 ? to
                            : from * std::pow(to / from,
                                              static_cast<double>(i) / static_cast<double>(n - 1));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    // The rounded text is read back so that the value simulated is the one printed. point() then
    // applies the 1e-6..1e6 limits, which FROM and TO have not been held to so far.
    const double rounded = number(buf, text, option);
    out.push_back(point(rounded, buf, option));
  }
}

}  // namespace

// ---------------------------------------------------------------- parsegrid

std::vector<Concentration> parsegrid(std::string_view text, std::string_view option) {
  std::vector<Concentration> out;
  size_t at = 0;
  while (true) {
    size_t comma = text.find(',', at);
    std::string_view item =
        text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // Catches an empty list, doubled commas and a trailing comma, since the loop still visits the
    // piece after the last comma.
    if (item.empty())
      throw SweepError(std::string(option) + ": empty item in \"" + visible(text) + "\"", Problem::usage);
    if (item.substr(0, 4) == "log:")
      logrange(item, out, option);
    else
      out.push_back(point(number(item, "", option), item, option));
    if (out.size() > static_cast<size_t>(kMaxPoints))
      throw SweepError(std::string(option) + ": more than " + std::to_string(kMaxPoints) + " concentrations",
                       Problem::usage);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  // The test runs over the joined list, so it also covers the seams between items and ranges.
  // Equal neighbours fail too: log:1:1.0001:3 rounds to 1, 1, 1 and is refused here.
  for (size_t k = 1; k < out.size(); ++k) {
    if (!(out[k].value > out[k - 1].value))
      throw SweepError(std::string(option) + ": concentrations must increase (" + out[k].text + " comes after " +
                           out[k - 1].text + ")",
                       Problem::usage);
  }
  return out;
}

// ----------------------------------------------------------------- parseaxis

AxisGrid parseaxis(std::string_view text) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos)
    throw SweepError("--grid " + visible(text) + ": give AA=LIST, e.g. THR=0,0.1,1", Problem::usage);
  AxisGrid axis;
  try {
    const std::vector<std::string> names = parseaminoacids(text.substr(0, eq));
    // This message has no prefix because the handler below catches it and adds the whole --grid
    // argument, as it does for errors from parseaminoacids.
    if (names.size() != 1 || names[0] == "NONE" || names[0].find(':') != std::string::npos)
      throw SweepError("one amino acid before the =");
    axis.aa = names[0];
  } catch (const SweepError& e) {
    throw SweepError("--grid " + visible(text) + ": " + e.what(), Problem::usage);
  }
  // Outside the try block, because parsegrid already puts the option and the amino acid in front
  // of its messages.
  axis.values = parsegrid(text.substr(eq + 1), "--grid " + axis.aa);
  return axis;
}

}  // namespace tolvane::sweep
