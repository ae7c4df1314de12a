// The plot. Panels share both axes: x is log10 of the concentration, with 0
// drawn left of a break; y is the probability 0..1.
//
// Sections: helpers; the axes; a panel; the document.
#include "sweep/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sweep/tables.h"

namespace tolvane::sweep {
namespace {

// ------------------------------------------------------------------ helpers

constexpr double kPanelW = 340, kPanelH = 270;  // the natural size of a panel
// The smallest panel layout() accepts; below either limit it throws instead of drawing labels over
// each other.
constexpr double kMinPanelW = 240, kMinPanelH = 200;
// Space between a panel's edge and its plot area, for the title, status line, ticks and labels.
// The bottom one is a minimum: axes() enlarges it when the x label needs more lines.
constexpr double kPadLeft = 58, kPadRight = 16, kPadTop = 46, kPadBottom = 64;
constexpr double kMargin = 16;
constexpr double kCharW = 6.6;  // a generous average advance of an 11.5 px character
constexpr const char* kBand = "#c6dbef";
constexpr const char* kLine = "#4292c6";
constexpr const char* kPoint = "#08306b";
constexpr const char* kSwitch = "#d94801";
constexpr const char* kSwitchBand = "#fdd0a2";
constexpr const char* kFlat = "#636363";
constexpr const char* kGrid = "#e6e6e6";
constexpr const char* kAxis = "#333333";
constexpr const char* kDefaultTitle = "Termination probability against amino-acid concentration";
constexpr const char* kXLabel = "amino-acid concentration relative to the reference (c / c0)";

// The width a text takes, estimated (UTF-8 continuation bytes take none).
double textwidth(const std::string& s, double scale = 1) {
  double n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n += 1;
  // Ten characters at scale 1 take 66 units. The scale is the font size relative to 11.5, so the
  // title, set at 15, is measured with 15 / 11.5.
  return n * kCharW * scale;
}

// Words into lines no wider than `width` (a longer word keeps a line of its
// own); words in parentheses stay together, as "(c / c0)".
std::vector<std::string> wrap(const std::string& s, double width, double scale = 1) {
  std::vector<std::string> out;
  std::string line, word;
  // Moves the collected word to the current line, first closing that line if the word would not
  // fit. `end` forces out a group whose parenthesis never closes, which would otherwise be lost.
  auto flush = [&](bool end) {
    if (word.empty()) return;
    // For "(c / c0)" the first space finds "(c" still open, so the space joins the word and
    // collecting goes on; "(c / c0)" leaves as one word once it holds its closing parenthesis.
    if (!end && word.front() == '(' && word.find(')') == std::string::npos) {
      word += ' ';  // the group goes on to its closing parenthesis
      return;
    }
    // An empty line is never closed here, so a word wider than the limit goes on a line of its own
    // and no blank line is put before it.
    if (!line.empty() && textwidth(line + " " + word, scale) > width) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : s) {
    if (c == ' ')
      flush(false);
    else
      word += c;
  }
  while (!word.empty() && word.back() == ' ') word.pop_back();
  flush(true);
  // Empty text still gives one empty line, so callers that reserve height by the number of lines
  // have at least one.
  if (!line.empty() || out.empty()) out.push_back(line);
  return out;
}

// Coordinates are written to a tenth of a unit, which keeps the document short; snprintf bounds
// the text to the buffer.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string num0(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// Escapes both kinds of quote as well, so the result fits attributes and element text alike. Other
// bytes pass unchanged, which leaves UTF-8 intact. Apply it once only: a second pass would turn
// "&lt;" into "&amp;lt;".
std::string xml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Escapes s itself, so callers pass raw text. anchor and cls are written as they are and must be
// plain attribute values; y is the baseline of the text, not its top.
std::string text(double x, double y, const std::string& s, const char* anchor = "middle",
                 const char* cls = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\"" +
         (*cls ? std::string(" class=\"") + cls + "\"" : "") + ">" + xml(s) + "</text>\n";
}

// `extra` is pasted in unescaped behind the stroke attribute, so it must begin with a space and
// hold complete attributes.
std::string line(double x1, double y1, double x2, double y2, const char* colour,
                 const char* extra = "") {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
         num(y2) + "\" stroke=\"" + colour + "\"" + extra + "/>\n";
}

// ----------------------------------------------------------------- the axes

// Where concentrations and probabilities go inside a panel.
struct Axes {
  bool zero = false;              // 0 is in the grid
  // The defaults span one decade, so x() has a divisor other than zero even when no concentration
  // is positive and axes() leaves them alone.
  double lo = -1, hi = 0;         // log10 of the ends of the log part
  double minpos = 0.1, maxc = 1;  // the smallest positive and the largest concentration
  double width = kPanelW, height = kPanelH;
  double left = kPadLeft, right = kPanelW - kPadRight;
  double top = kPadTop, bottom = kPanelH - kPadBottom;
  // x positions of the slot for 0, of the break in the axis and of the start of the log part;
  // axes() sets all three.
  double zerox = 0, breakx = 0, logleft = 0;
  std::string xlabel = kXLabel;

  // Zero has no logarithm and goes to its own slot. With lo = -1 and hi = 0, 0.1 lands on logleft,
  // 1 on right and 0.316 about halfway. The result is not clamped, so a concentration outside the
  // range falls outside the plot, and callers drawing intervals limit it themselves.
  double x(double c) const {
    if (c <= 0) return zerox;
    const double t = (std::log10(c) - lo) / (hi - lo);
    return logleft + t * (right - logleft);
  }
  // SVG's y grows downwards, hence 1 - p. With the default top 46 and bottom 206, p = 0.25 gives
  // 46 + 0.75 * 160 = 166.
  double y(double p) const { return top + (1 - p) * (bottom - top); }
};

// Scans the rows of every curve, not of one panel, so that one Axes serves the whole plot and
// panels can be compared by eye. The right edge is set first because the wrapping of the x label,
// and through it the bottom edge, depends on the plot's width.
Axes axes(const std::vector<std::vector<Row>>& byleader, double width, double height,
          const std::string& xlabel) {
  Axes a;
  a.xlabel = xlabel;
  a.width = width;
  a.height = height;
  a.right = width - kPadRight;
  // room below for the ticks and the x label, on as many lines as the width needs
  const double lines = static_cast<double>(wrap(xlabel, a.right - a.left).size());
  // One label line asks for 50 units and two for 64, which is the normal padding; from the third
  // line on the plot area gets shorter.
  a.bottom = height - std::max(kPadBottom, 36 + 14 * lines);
  double minpos = 0, maxc = 0;
  for (const auto& rows : byleader) {
    for (const Row& r : rows) {
      if (r.conc.value == 0) a.zero = true;
      // minpos is 0 until the first positive concentration is met; zeros only set the flag, as
      // they have no place on the log part.
      if (r.conc.value > 0 && (minpos == 0 || r.conc.value < minpos)) minpos = r.conc.value;
      maxc = std::max(maxc, r.conc.value);
    }
  }
  if (minpos > 0) {
    // a little room beyond the outer points, at least one decade in all
    a.minpos = minpos;
    a.maxc = maxc;
    a.lo = std::log10(minpos) - 0.12;
    a.hi = std::log10(maxc) + 0.12;
    // For concentrations 0.5 to 1 the padded range is -0.421 to 0.12, less than a decade; it is
    // widened about its middle to -0.651 to 0.349. A single positive concentration ends up in the
    // middle of the log part in the same way.
    if (a.hi - a.lo < 1) {
      const double mid = (a.hi + a.lo) / 2;
      a.lo = mid - 0.5;
      a.hi = mid + 0.5;
    }
  }
  a.zerox = a.left + 12;
  a.breakx = a.left + 26;
  // With 0 in the grid the first 40 units hold its slot and the break; otherwise the log part
  // starts 8 units in, so the first point does not sit on the y axis.
  a.logleft = a.zero ? a.left + 40 : a.left + 8;
  return a;
}

// The decades inside the log part, as exponents.
std::vector<int> decades(const Axes& a) {
  // Rounds inwards, so each exponent lies within the range: -1.12 to 0.12 gives -1 and 0.
  std::vector<int> out;
  for (int e = static_cast<int>(std::ceil(a.lo)); e <= static_cast<int>(std::floor(a.hi)); ++e)
    out.push_back(e);
  return out;
}

// Builds everything in a panel that does not depend on its curves. Grid lines come first, so that
// the axes, and later the data, are painted over them; SVG paints in document order.
std::string frame(const Axes& a) {
  std::string out;
  // With neither fill nor stroke this paints nothing; it records the bounds of the plot area in
  // the document.
  out += "<rect class=\"plotarea\" x=\"" + num(a.left) + "\" y=\"" + num(a.top) + "\" width=\"" +
         num(a.right - a.left) + "\" height=\"" + num(a.bottom - a.top) + "\" fill=\"none\"/>\n";
  // grid
  for (double p : {0.25, 0.5, 0.75, 1.0}) out += line(a.left, a.y(p), a.right, a.y(p), kGrid);
  const std::vector<int> ds = decades(a);
  for (int e : ds) {
    const double c = std::pow(10.0, e);
    out += line(a.x(c), a.top, a.x(c), a.bottom, kGrid);
  }
  // y axis with ticks
  out += line(a.left, a.top, a.left, a.bottom, kAxis);
  for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    out += line(a.left - 4, a.y(p), a.left, a.y(p), kAxis);
    // The end anchor sets labels flush against the ticks, and the 4 units added to y bring the
    // middle of the digits, rather than their baseline, level with the tick.
    out += text(a.left - 7, a.y(p) + 4, p == 0 ? "0" : p == 1 ? "1" : decimal(p), "end", "tick");
  }
  // x axis, broken between 0 and the log part
  if (a.zero) {
    // The axis is drawn in two pieces with a gap of 6 units around breakx, and a slanted stroke on
    // each side of the gap marks that the scale is not continuous there.
    out += line(a.left, a.bottom, a.breakx - 3, a.bottom, kAxis);
    out += line(a.breakx + 3, a.bottom, a.right, a.bottom, kAxis);
    out += line(a.breakx - 6, a.bottom + 5, a.breakx - 1, a.bottom - 5, kAxis);
    out += line(a.breakx + 1, a.bottom + 5, a.breakx + 6, a.bottom - 5, kAxis);
    out += line(a.zerox, a.bottom, a.zerox, a.bottom + 4, kAxis);
    out += text(a.zerox, a.bottom + 16, "0", "middle", "tick");
  } else {
    out += line(a.left, a.bottom, a.right, a.bottom, kAxis);
  }
  for (int e : ds) {
    const double c = std::pow(10.0, e);
    out += line(a.x(c), a.bottom, a.x(c), a.bottom + 4, kAxis);
    out += text(a.x(c), a.bottom + 16, decimal(c), "middle", "tick");
  }
  // Starts at the decade below lo, because its upper multiples may already be in range: for lo =
  // -1.12 it begins at 0.01, whose multiples 0.08 and 0.09 get ticks while 0.07 falls outside.
  for (int e = static_cast<int>(std::floor(a.lo)); e <= static_cast<int>(std::floor(a.hi)); ++e) {
    for (int m = 2; m <= 9; ++m) {
      const double c = m * std::pow(10.0, e);
      const double l = std::log10(c);
      if (l > a.lo && l < a.hi) out += line(a.x(c), a.bottom, a.x(c), a.bottom + 2.5, kAxis);
    }
  }
  if (ds.empty()) {
    // no decade in range: label the outer concentrations instead
    for (double c : {a.minpos, a.maxc}) {
      out += line(a.x(c), a.bottom, a.x(c), a.bottom + 4, kAxis);
      out += text(a.x(c), a.bottom + 16, significant(c), "middle", "tick");
    }
  }
  // the axis labels, the x label on two lines when the panel is narrow
  double ly = a.bottom + 33;
  // Must wrap at the same width as axes() did, since the bottom padding was sized for that number
  // of lines. The last baseline then lies at least 17 units above the panel's lower edge.
  for (const std::string& l : wrap(a.xlabel, a.right - a.left)) {
    out += text((a.left + a.right) / 2, ly, l, "middle", "label");
    ly += 14;
  }
  // The translation stands before the rotation, so the label turns about its own anchor point
  // rather than about the panel's corner.
  out += "<text transform=\"translate(" + num(a.left - 40) + "," + num((a.top + a.bottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" class=\"label\">P(termination)</text>\n";
  return out;
}

// ------------------------------------------------------- families of curves

// With several varied amino acids a panel holds a leader's curves, one per
// combination of the values of the amino acids past the first.
struct Family {
  // Also the switch between the two kinds of plot: with no names, panels, legend and x label take
  // their single-curve form.
  std::vector<std::string> names;  // the varied amino acids; empty: one curve a panel
  std::vector<std::string> keys;   // each curve's values of the others ("0.1", "0.1, 2"), in order
  std::string others() const {     // "ILE", "ILE, VAL"
    std::string out;
    // Starts at 1 because the first amino acid is the x axis; the others tell the curves apart.
    for (size_t k = 1; k < names.size(); ++k) out += (k > 1 ? ", " : "") + names[k];
    return out;
  }
};

// A curve's values of the amino acids past the first.
std::string curvekey(const Row& r) {
  // Built from the concentrations' texts, so it serves both as the lookup key for a curve's colour
  // and as its label in the legend. Rows with fewer than two concentrations give an empty key.
  std::string out;
  for (size_t k = 1; k < r.concs.size(); ++k) out += (k > 1 ? ", " : "") + r.concs[k].text;
  return out;
}

// Collects the names from the first usable row and the keys from the first row of each curve.
// Within a curve only the first amino acid's concentration changes, so one row is enough.
Family family(const std::vector<std::vector<Row>>& bycurve) {
  Family f;
  for (const auto& rows : bycurve) {
    if (rows.empty() || rows.front().concs.size() < 2) continue;
    const Row& r = rows.front();
    if (f.names.empty() && r.aa != "NONE") {
      // the varied amino acids hold the first slots of aa
      size_t at = 0;
      // Takes as many names as there are varied concentrations: "THR,ILE,VAL" with two of them
      // gives THR and ILE, and VAL is left out.
      for (size_t k = 0; k < r.concs.size(); ++k) {
        const size_t comma = r.aa.find(',', at);
        f.names.push_back(r.aa.substr(at, comma == std::string::npos ? comma : comma - at));
        // At the end of the list `at` stays on the text's length, where substr still returns an
        // empty string; one further and it would throw.
        at = comma == std::string::npos ? r.aa.size() : comma + 1;
      }
    }
    // The same key comes back with each leader; keeping its first appearance alone gives a
    // combination one legend entry and one colour in all panels.
    if (std::find(f.keys.begin(), f.keys.end(), curvekey(r)) == f.keys.end())
      f.keys.push_back(curvekey(r));
  }
  // When every row is "NONE" there is nothing to name the curves by, so the keys go too and the
  // plot is drawn as one of single curves.
  if (f.names.empty()) f.keys.clear();
  return f;
}

// A sequential palette, light to dark (ColorBrewer's YlGnBu past its
// lightest classes, which vanish on white), at t in 0..1.
std::string palette(double t) {
  static constexpr int kStops[][3] = {{127, 205, 187}, {65, 182, 196}, {29, 145, 192},
                                      {34, 94, 168},   {37, 52, 148},  {8, 29, 88}};
  constexpr int n = 6;
  // Stretches t over the five gaps between the six stops. For t = 0.5, x is 2.5: halfway between
  // the third and fourth stops, which rounds to 32, 120, 180 or "#2078b4".
  const double x = std::clamp(t, 0.0, 1.0) * (n - 1);
  // The limit n - 2 keeps t = 1 in the last gap with u = 1; without it kStops[i + 1] would be read
  // past the table.
  const int i = std::min(static_cast<int>(x), n - 2);
  const double u = x - i;
  char buf[16];
  int c[3];
  for (int k = 0; k < 3; ++k)
    c[k] = static_cast<int>(std::lround(kStops[i][k] + u * (kStops[i + 1][k] - kStops[i][k])));
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c[0], c[1], c[2]);
  return buf;
}

std::string colourof(const Family& f, const std::string& key) {
  const auto at = std::find(f.keys.begin(), f.keys.end(), key);
  const size_t k = static_cast<size_t>(at - f.keys.begin());
  // Three keys get 0, 0.5 and 1. A lone key takes the dark end and avoids a division by zero; a
  // key not in the list counts as past the last one and palette() clamps it to the same end.
  return palette(f.keys.size() < 2 ? 1.0 : static_cast<double>(k) / static_cast<double>(f.keys.size() - 1));
}

// A switch on a family's curve: a diamond where the curve reaches halfway,
// across its bootstrap interval.
std::string switchmark(const Axes& a, const std::vector<Row>& rows, const Analysis& an,
                       const std::string& colour) {
  // The same halfway value curveshape() uses. Both it and the plot are linear in the logarithm of
  // the concentration, so the diamond falls on the drawn line. `an` must be the analysis of these
  // very rows, as shape.lowest indexes them, and must have a switch.
  const double half = (rows[an.shape.lowest].p() + rows.back().p()) / 2;
  const double x = a.x(*an.switchconc), y = a.y(half);
  std::string out;
  if (an.switchci.ci) {
    // Interval ends can map outside the plot area, so both are cut to it; otherwise the bar would
    // run over the labels or the next panel.
    const double x1 = std::max(a.left, a.x(an.switchci.ci->low));
    const double x2 = std::min(a.right, a.x(an.switchci.ci->high));
    out += line(x1, y, x2, y, colour.c_str(), " stroke-width=\"2.5\" class=\"switchci\"");
  }
  out += "<path class=\"switchmark\" d=\"M" + num(x) + "," + num(y - 5.5) + " L" + num(x + 5.5) + "," +
         num(y) + " L" + num(x) + "," + num(y + 5.5) + " L" + num(x - 5.5) + "," + num(y) +
         " Z\" fill=\"" + colour + "\" stroke=\"" + kSwitch + "\" stroke-width=\"1.5\"/>\n";
  return out;
}

// ------------------------------------------------------------------ a panel

// How a curve is drawn: its band, line and points.
struct CurveStyle {
  std::string band = kBand, line = kLine, point = kPoint;
  const char* bandopacity = "0.85";
  const char* radius = "3.5";
};

// A curve's Wilson band, its line and its points (points off the band, at 0
// or a single positive one, with an interval bar).
std::string curve(const Axes& a, const std::vector<Row>& rows, const CurveStyle& st) {
  std::string out;
  // Points into rows, in their order. The band and the line use these alone, since joining them to
  // the point at 0 would draw a slope across the break in the axis.
  std::vector<const Row*> pos;
  for (const Row& r : rows)
    if (r.conc.value > 0) pos.push_back(&r);
  // the Wilson band over the log part
  if (pos.size() >= 2) {
    std::string d = "M";
    // Outlines the band as one closed shape: along the upper limits from left to right here, then
    // back along the lower limits from right to left.
    for (const Row* r : pos) d += num(a.x(r->conc.value)) + "," + num(a.y(r->ci().high)) + " L";
    for (auto it = pos.rbegin(); it != pos.rend(); ++it)
      d += num(a.x((*it)->conc.value)) + "," + num(a.y((*it)->ci().low)) + " L";
    // Every point was written with " L" behind it; the last one has no successor, so those two
    // characters are dropped before the path is closed.
    d.resize(d.size() - 2);
    out += "<path class=\"band\" d=\"" + d + " Z\" fill=\"" + st.band + "\" fill-opacity=\"" +
           st.bandopacity + "\"/>\n";
    std::string pts;
    for (const Row* r : pos)
      pts += (pts.empty() ? "" : " ") + num(a.x(r->conc.value)) + "," + num(a.y(r->p()));
    out += "<polyline class=\"curve\" points=\"" + pts + "\" fill=\"none\" stroke=\"" + st.line +
           "\" stroke-width=\"1.5\"/>\n";
  }
  for (const Row& r : rows) {
    // Points on the band already show their interval; this leaves the one at 0 and a lone positive
    // one.
    if (r.conc.value > 0 && pos.size() >= 2) continue;
    const double x = a.x(r.conc.value);
    const Interval ci = r.ci();
    out += line(x, a.y(ci.low), x, a.y(ci.high), st.line.c_str(),
                " stroke-width=\"6\" stroke-opacity=\"0.35\"");
  }
  // Drawn last, so the points stay visible on top of the line, the band and the bars.
  for (const Row& r : rows)
    out += "<circle class=\"point\" cx=\"" + num(a.x(r.conc.value)) + "\" cy=\"" + num(a.y(r.p())) +
           "\" r=\"" + st.radius + "\" fill=\"" + st.point + "\"/>\n";
  return out;
}

// The status line in the strip between the title and the plot, centred on
// x where it fits: never on the data; smaller when it would be wider than
// the plot (a narrow panel).
std::string statusline(const Axes& a, const std::string& status, double statusx,
                       const char* statusclass) {
  const double room = a.right - a.left;
  // With 266 units of room, a status of 50 characters is estimated at 330 and scaled by 0.806,
  // which gives a font size of 8.9px. A status that fits keeps its normal size.
  const double scale = std::min(1.0, room / textwidth(status));
  const double w = textwidth(status, scale);
  // Keeps the whole text between the plot's edges even when the switch lies close to one. The
  // inner max is needed because std::clamp requires its lower bound not to exceed the upper, and
  // rounding could reverse them when the text fills the room.
  const double x = std::clamp(statusx, a.left + w / 2, std::max(a.left + w / 2, a.right - w / 2));
  std::string t = text(x, a.top - 8, status, "middle", statusclass);
  if (scale < 1) {
    char size[48];
    std::snprintf(size, sizeof size, " style=\"font-size:%.1fpx\">", 11 * scale);
    // The first '>' ends the opening tag, because the attributes hold none and text() escapes
    // those in the status. The style goes in just before it.
    t.replace(t.find('>'), 1, size);
  }
  return t;
}

// Builds the panel back to front: frame, switch band, curve, switch line, status. The status is
// chosen while the band is drawn but added at the end. Rows must not be empty, as the title comes
// from the first.
std::string panel(const Axes& a, const std::vector<Row>& rows, const Analysis& an) {
  std::string out;
  const Row& first = rows.front();
  out += text(a.left, 18,
              first.leader + " (" + first.aa + "), " + std::to_string(first.length) + " nt",
              "start", "title");
  out += frame(a);

  // the switch interval under everything else
  std::string status;
  const char* statusclass = "switchlabel";
  double statusx = (a.left + a.right) / 2;
  if (an.switchconc) {
    if (an.switchci.ci) {
      const double x1 = std::max(a.left, a.x(an.switchci.ci->low));
      const double x2 = std::min(a.right, a.x(an.switchci.ci->high));
      // The band spans the plot's full height, while its width is limited to zero from below
      // because SVG does not allow a negative one.
      out += "<rect class=\"switchband\" x=\"" + num(x1) + "\" y=\"" + num(a.top) +
             "\" width=\"" + num(std::max(0.0, x2 - x1)) + "\" height=\"" +
             num(a.bottom - a.top) + "\" fill=\"" + kSwitchBand + "\" fill-opacity=\"0.6\"/>\n";
    }
    // Moves the status from the middle of the plot to the switch, so it reads as the label of the
    // dashed line; statusline() shifts it back if it would stick out.
    statusx = a.x(*an.switchconc);
    status = "switch " + significant(*an.switchconc);
    if (an.switchci.ci)
      status += " (" + significant(an.switchci.ci->low) + "\u2013" +
                significant(an.switchci.ci->high) + ")";
  } else if (an.holm && !an.responds) {
    status = "no response (p = " + pvalue(*an.holm) + ")";
    statusclass = "flatlabel";
  } else if (an.responds) {
    // Reads an.holm without testing it, so an analysis that sets responds has to carry the
    // adjusted p-value as well.
    status = "responds (p = " + pvalue(*an.holm) + "), no switch";
  } else if (first.aa == "NONE") {
    status = "aa=none: one point (no regulating codon)";
    statusclass = "notelabel";
  } else if (an.test.test == Method::none) {
    status = "one point: no test of a response";
    statusclass = "notelabel";
  }

  out += curve(a, rows, CurveStyle{});

  if (an.switchconc) {
    const double x = a.x(*an.switchconc);
    out += line(x, a.top, x, a.bottom, kSwitch,
                " stroke-width=\"1.5\" stroke-dasharray=\"5,3\" class=\"switch\"");
  }
  // The status sits above the switch line where it fits.
  if (!status.empty()) out += statusline(a, status, statusx, statusclass);
  return out;
}

// A leader's family of curves in one panel, each in its colour, with a
// diamond at each responding curve's switch.
std::string familypanel(const Axes& a, const std::vector<const std::vector<Row>*>& curves,
                        const std::vector<const Analysis*>& analyses, const Family& f) {
  // curves and analyses run in parallel, one analysis per curve, and each curve needs at least one
  // row. Colours come from the key rather than the position, so a leader that lacks a combination
  // still agrees with the legend.
  std::string out;
  const Row& first = curves.front()->front();
  out += text(a.left, 18,
              first.leader + " (" + first.aa + "), " + std::to_string(first.length) + " nt",
              "start", "title");
  out += frame(a);
  size_t tested = 0, responding = 0;
  double smallest = 1;
  for (size_t k = 0; k < curves.size(); ++k) {
    const std::string colour = colourof(f, curvekey(curves[k]->front()));
    CurveStyle st;
    st.band = st.line = st.point = colour;
    // Bands of a family overlap, so they are much fainter than a single curve's; otherwise the
    // upper ones would hide those below.
    st.bandopacity = "0.2";
    st.radius = "3";
    out += curve(a, *curves[k], st);
    const Analysis& an = *analyses[k];
    // A curve without an adjusted p-value was not tested: it is drawn but counts neither as tested
    // nor as responding.
    if (!an.holm) continue;
    ++tested;
    smallest = std::min(smallest, *an.holm);
    if (an.responds) ++responding;
  }
  // A second pass, so that no curve is painted over another curve's diamond.
  for (size_t k = 0; k < curves.size(); ++k)
    if (analyses[k]->switchconc)
      out += switchmark(a, *curves[k], *analyses[k], colourof(f, curvekey(curves[k]->front())));
  const std::string others = f.others();
  std::string status;
  const char* statusclass = "switchlabel";
  if (tested == 0) {
    status = "one point per curve: no test of a response";
    statusclass = "notelabel";
  } else if (responding == 0) {
    // Gives the smallest adjusted p-value of the tested curves; the others are at or above it,
    // hence the sign.
    status = "no response at any " + others + " value (p \u2265 " + pvalue(smallest) + ")";
    statusclass = "flatlabel";
  } else {
    status = "responds at " + std::to_string(responding) + " of " + std::to_string(curves.size()) +
             " " + others + " values";
  }
  out += statusline(a, status, (a.left + a.right) / 2, statusclass);
  return out;
}

// The header: the title and subtitle wrapped to the width, then the legend.
struct Header {
  std::string svg;
  double height = 0;
};

// Lays lines out from the top while y follows the current baseline, so the height comes out of the
// wrapping and is known only after the text is set. It depends on the width, which is why layout()
// needs the width first.
Header header(const std::vector<std::vector<Row>>& byleader, const std::string& title,
              double width) {
  Header h;
  const double room = width - 2 * kMargin;
  double y = 8;
  for (const std::string& l : wrap(title, room, 15.0 / 11.5)) {
    y += 18;
    h.svg += text(kMargin, y, l, "start", "head");
  }
  int64_t lo = 0, hi = 0;
  double conc0 = 1;
  std::string model;
  for (const auto& rows : byleader)
    for (const Row& r : rows) {
      // lo is 0 until the first row. Points that stopped early make the two differ, and the
      // subtitle then shows a range such as 200–1000 instead of one number.
      lo = lo == 0 ? r.runs : std::min(lo, r.runs);
      hi = std::max(hi, r.runs);
      // The last row's values stand for all rows; the header has room for one reference
      // concentration and one model.
      conc0 = r.conc0;
      model = r.model;
    }
  const std::string runs = lo == hi ? std::to_string(hi) : std::to_string(lo) + "\u2013" +
                                                               std::to_string(hi);
  const std::string sub = "model: " + (model.empty() ? std::string("defaults") : model) +
                          " \u00b7 c0 = " + decimal(conc0) + " \u00b7 " + runs +
                          " runs per point \u00b7 tolvane-sweep " + kVersion;
  y += 4;
  for (const std::string& l : wrap(sub, room)) {
    y += 15;
    h.svg += text(kMargin, y, l, "start", "subtitle");
  }
  // legend entries, side by side where they fit
  const std::string first = "P(termination), 95 % Wilson interval";
  const std::string second = "switch concentration, 95 % bootstrap interval";
  const double w1 = 26 + textwidth(first), w2 = 26 + textwidth(second);
  // The two entries are estimated at 263.6 and 323 units, 610.6 with the gap. A plot of one
  // natural column has 340 units of room and puts them on two lines; one of two columns has 680
  // and needs one.
  const bool oneline = w1 + 24 + w2 <= room;
  y += 20;
  double lx = kMargin;
  h.svg += "<rect x=\"" + num(lx) + "\" y=\"" + num(y - 10) +
           "\" width=\"20\" height=\"12\" fill=\"" + kBand + "\"/>\n";
  h.svg += "<circle cx=\"" + num(lx + 10) + "\" cy=\"" + num(y - 4) + "\" r=\"3.5\" fill=\"" +
           kPoint + "\"/>\n";
  h.svg += text(lx + 26, y, first, "start", "legend");
  if (oneline) {
    lx += w1 + 24;
  } else {
    y += 18;
  }
  const Family f = family(byleader);
  if (f.names.empty()) {
    h.svg += "<rect x=\"" + num(lx) + "\" y=\"" + num(y - 10) +
             "\" width=\"20\" height=\"12\" fill=\"" + kSwitchBand + "\"/>\n";
    h.svg += line(lx + 10, y - 11, lx + 10, y + 3, kSwitch,
                  " stroke-width=\"1.5\" stroke-dasharray=\"5,3\"");
  } else {
    // A sample colour from the palette: the entry explains the diamond and its bar for all curves,
    // whose own colours follow on the next line.
    const std::string c = palette(0.6);
    h.svg += line(lx + 1, y - 4, lx + 19, y - 4, c.c_str(), " stroke-width=\"2.5\"");
    h.svg += "<path d=\"M" + num(lx + 10) + "," + num(y - 9.5) + " L" + num(lx + 15.5) + "," +
             num(y - 4) + " L" + num(lx + 10) + "," + num(y + 1.5) + " L" + num(lx + 4.5) + "," +
             num(y - 4) + " Z\" fill=\"" + c + "\" stroke=\"" + kSwitch + "\" stroke-width=\"1.5\"/>\n";
  }
  h.svg += text(lx + 26, y, second, "start", "legend");
  if (!f.names.empty()) {
    // one entry per curve of a panel: the values of the amino acids past the
    // first, in the palette's order, as many on a line as fit
    y += 20;
    const std::string name = f.others() + " (c / c0):";
    h.svg += text(kMargin, y, name, "start", "legend");
    double x = kMargin + textwidth(name) + 12;
    for (const std::string& key : f.keys) {
      const double w = 26 + textwidth(key) + 14;
      // The second condition applies only past the first entry of a line, so an entry wider than
      // the room is placed anyway and no empty line is left before it.
      if (x + w > kMargin + room && x > kMargin + textwidth(name) + 12) {
        y += 18;
        x = kMargin + textwidth(name) + 12;
      }
      h.svg += line(x, y - 4, x + 20, y - 4, colourof(f, key).c_str(),
                    " stroke-width=\"3\" class=\"legendcurve\"");
      h.svg += text(x + 26, y, key, "start", "legend");
      x += w;
    }
  }
  // Becomes the y of the first row of panels, so anything added to the header must move y along.
  h.height = y + 10;
  return h;
}

void grid(size_t n, size_t& cols, size_t& rowsn) {
  // One panel gets one column, two to four get two, more get three. The rows are rounded up: five
  // panels give 3 columns and (5 + 2) / 3 = 2 rows.
  cols = n <= 1 ? 1 : n <= 4 ? 2 : 3;
  rowsn = (n + cols - 1) / cols;
}

}  // namespace

// ------------------------------------------------------------- the document

bool parsesize(const std::string& text, double& width, double& height) {
  size_t sep = text.find('x');
  // Bytes of the separator to step over: one for "x", two for the multiplication sign in UTF-8.
  size_t len = 1;
  if (sep == std::string::npos) {
    sep = text.find("\u00d7");
    len = 2;
  }
  if (sep == std::string::npos) return false;
  auto whole = [](const std::string& t, double& v) {
    // Six digits are enough for the largest size accepted, and digits alone mean stod cannot
    // throw. A second separator, a sign or a decimal point fails here.
    if (t.empty() || t.size() > 6) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    v = std::stod(t);
    return v >= 1 && v <= 100000;
  };
  // The width is written before the height is looked at, so the outputs count only when the result
  // is true.
  return whole(text.substr(0, sep), width) && whole(text.substr(sep + len), height);
}

std::string plotsvg(const std::vector<std::vector<Row>>& byleader, const PlotOptions& options) {
  return plotsvg(byleader, analyse(byleader, options.alpha), options);
}

namespace {

struct Layout {
  size_t cols = 1, rowsn = 1;
  double width = 0, height = 0, panelw = 0, panelh = 0;
  Header head;
};

// Of `panels` only the number matters; `bycurve` supplies the text of the header and legend. A
// size of 0 in the options means the natural one, for width and height separately.
Layout layout(const std::vector<std::vector<Row>>& panels,
              const std::vector<std::vector<Row>>& bycurve, const std::string& title,
              const PlotOptions& options) {
  Layout l;
  const size_t n = panels.size();
  grid(n, l.cols, l.rowsn);
  const double cols = static_cast<double>(l.cols), rowsn = static_cast<double>(l.rowsn);
  l.width = options.width > 0 ? options.width : 2 * kMargin + cols * kPanelW;
  // Must follow the width, which decides how many lines the header wraps to, and precede the
  // heights, which are what it leaves over.
  l.head = header(bycurve, title, l.width);
  l.panelw = (l.width - 2 * kMargin) / cols;
  l.panelh = kPanelH;
  l.height = l.head.height + rowsn * l.panelh + kMargin;
  if (options.height > 0) {
    l.height = options.height;
    // A height given by the user covers the header and the margin too; the rows of panels share
    // the rest equally.
    l.panelh = (l.height - l.head.height - kMargin) / rowsn;
  }
  if (l.panelw < kMinPanelW || l.panelh < kMinPanelH) {
    const double minw = std::max(l.width, 2 * kMargin + cols * kMinPanelW);
    // The header is laid out again at the width to be suggested: if that is wider, its text may
    // wrap to fewer lines and need less height. Rounding up in the message keeps the printed
    // height sufficient.
    const double minh = header(bycurve, title, minw).height + rowsn * kMinPanelH + kMargin;
    throw SweepError("--size " + num0(l.width) + "x" + num0(l.height) + " is too small for " +
                         std::to_string(n) + (n == 1 ? " panel" : " panels") + " (at least " +
                         num0(minw) + "x" + num0(std::ceil(minh)) + ")",
                     Problem::usage);
  }
  return l;
}

std::string titleof(const PlotOptions& options) {
  return options.title.empty() ? kDefaultTitle : options.title;
}

}  // namespace

void checkplotsize(size_t panels, const std::string& model, const PlotOptions& options) {
  // The row carries just what the header prints, so the size can be tested without any results. At
  // least one panel is assumed, as layout() divides the height among the rows of panels.
  Row r;
  r.model = model;
  r.runs = 1;
  const std::vector<std::vector<Row>> rows(std::max<size_t>(panels, 1), {r});
  (void)layout(rows, rows, titleof(options), options);
}

void checkplotsize(const Plan& plan, const PlotOptions& options) {
  if (plan.axes.size() < 2) {
    checkplotsize(plan.leaders.size(), modeltext(plan.model), options);
    return;
  }
  // A leader's first row, and a row of each curve of the first leader (the
  // legend's entries).
  std::vector<std::vector<Row>> panels, curves;
  Row r;
  r.model = modeltext(plan.model);
  r.runs = 1;
  // family() recognises a family by its joined names and by two or more concentrations per row, so
  // both are filled in; without them the legend's lines of curves would be missing from the height
  // tested.
  for (const AxisGrid& a : plan.axes) {
    r.aa += (r.aa.empty() ? "" : ",") + a.aa;
    r.concs.push_back(a.values.front());
  }
  for (size_t l = 0; l < std::max<size_t>(plan.leaders.size(), 1); ++l) panels.push_back({r});
  const size_t first = plan.axes.front().values.size();
  // One step covers all values of the first amino acid, that is, one curve: with 5 values of the
  // first and 3 of the second, c is 0, 5 and 10, giving three legend entries.
  for (size_t c = 0; c < plan.combinations(); c += first) {
    const std::vector<size_t> at = plan.coordinates(c);
    for (size_t j = 0; j < plan.axes.size(); ++j) r.concs[j] = plan.axes[j].values[at[j]];
    curves.push_back({r});
  }
  (void)layout(panels, curves, titleof(options), options);
}

// Groups the curves into panels, fixes the layout and the shared axes, then writes header and
// panels in order. A size that is too small throws before any text is produced.
std::string plotsvg(const std::vector<std::vector<Row>>& bycurve,
                    const std::vector<Analysis>& analyses, const PlotOptions& options) {
  // A panel per leader: its curve, or its consecutive curves.
  std::vector<std::vector<size_t>> panels;
  for (size_t k = 0; k < bycurve.size(); ++k) {
    if (bycurve[k].empty()) continue;
    // Compares with the previous panel's leader only, so a leader's curves must be adjacent;
    // apart, they would get a panel each. Indices are stored rather than rows, so that skipped
    // empty curves do not shift the match with analyses.
    if (panels.empty() || bycurve[panels.back().front()].front().leader != bycurve[k].front().leader)
      panels.emplace_back();
    panels.back().push_back(k);
  }
  const Family f = family(bycurve);
  std::string xlabel = kXLabel;
  if (!f.names.empty()) xlabel = f.names.front() + " concentration relative to the reference (c / c0)";
  const std::string title = titleof(options);
  std::vector<std::vector<Row>> firsts;  // a curve per panel, for the layout
  for (const std::vector<size_t>& p : panels) firsts.push_back(bycurve[p.front()]);
  const Layout l = layout(firsts, bycurve, title, options);
  const size_t cols = l.cols;
  const double width = l.width, height = l.height, panelw = l.panelw, panelh = l.panelh;
  const Header& head = l.head;
  // Computed once in panel coordinates; each panel is moved to its place by the transform of its
  // group.
  const Axes a = axes(bycurve, panelw, panelh, xlabel);

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" +
         num(height) + "\" viewBox=\"0 0 " + num(width) + " " + num(height) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"11\">\n";
  out += "<title>" + xml(title) + "</title>\n";
  out +=
      "<style>.title{font-size:13px;font-weight:bold;fill:#222}.tick{fill:#444}"
      ".label{font-size:11.5px;fill:#222}.switchlabel{fill:" +
      std::string(kSwitch) + "}.flatlabel,.notelabel{fill:" + kFlat +
      "}.head{font-size:15px;font-weight:bold;fill:#111}.subtitle{fill:#444}"
      ".legend{fill:#333}</style>\n";
  // Without this the background would be transparent and dark text could vanish on a dark page.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += head.svg;

  // Stands in for the analysis of any curve past the end of `analyses`, which is then drawn
  // without a test or a switch.
  const Analysis none;
  for (size_t k = 0; k < panels.size(); ++k) {
    const double px = kMargin + static_cast<double>(k % cols) * panelw;
    // Panels fill row by row: with three columns, the fifth (k = 4) goes to the second column of
    // the second row.
    const double py = head.height + static_cast<double>(k / cols) * panelh;
    out += "<g class=\"panel\" transform=\"translate(" + num(px) + "," + num(py) + ")\">\n";
    const std::vector<Row>& front = bycurve[panels[k].front()];
    // A leader without regulating amino acids has nothing to vary, so even in a plot of families
    // its panel shows its first curve alone, in the single-curve style.
    if (f.names.empty() || front.front().aa == "NONE") {
      const size_t c = panels[k].front();
      out += panel(a, front, c < analyses.size() ? analyses[c] : none);
    } else {
      std::vector<const std::vector<Row>*> curves;
      std::vector<const Analysis*> an;
      for (size_t c : panels[k]) {
        curves.push_back(&bycurve[c]);
        an.push_back(c < analyses.size() ? &analyses[c] : &none);
      }
      out += familypanel(a, curves, an, f);
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tolvane::sweep
