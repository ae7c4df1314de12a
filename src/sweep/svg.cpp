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

constexpr double kPanelW = 340, kPanelH = 250;
constexpr double kPadLeft = 58, kPadRight = 16, kPadTop = 30, kPadBottom = 48;
constexpr double kMargin = 16, kHeader = 62;
constexpr const char* kBand = "#c6dbef";
constexpr const char* kLine = "#4292c6";
constexpr const char* kPoint = "#08306b";
constexpr const char* kSwitch = "#d94801";
constexpr const char* kGrid = "#e6e6e6";
constexpr const char* kAxis = "#333333";

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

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

std::string text(double x, double y, const std::string& s, const char* anchor = "middle",
                 const char* cls = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\"" +
         (*cls ? std::string(" class=\"") + cls + "\"" : "") + ">" + xml(s) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char* colour,
                 const char* extra = "") {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
         num(y2) + "\" stroke=\"" + colour + "\"" + extra + "/>\n";
}

// ----------------------------------------------------------------- the axes

// Where concentrations and probabilities go inside a panel.
struct Axes {
  bool zero = false;              // 0 is in the grid
  double lo = -1, hi = 0;         // log10 of the ends of the log part
  double minpos = 0.1, maxc = 1;  // the smallest positive and the largest concentration
  double left = kPadLeft, right = kPanelW - kPadRight;
  double top = kPadTop, bottom = kPanelH - kPadBottom;
  double zerox = 0, breakx = 0, logleft = 0;

  double x(double c) const {
    if (c <= 0) return zerox;
    const double t = (std::log10(c) - lo) / (hi - lo);
    return logleft + t * (right - logleft);
  }
  double y(double p) const { return top + (1 - p) * (bottom - top); }
};

Axes axes(const std::vector<std::vector<Row>>& byleader) {
  Axes a;
  double minpos = 0, maxc = 0;
  for (const auto& rows : byleader) {
    for (const Row& r : rows) {
      if (r.conc.value == 0) a.zero = true;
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
    if (a.hi - a.lo < 1) {
      const double mid = (a.hi + a.lo) / 2;
      a.lo = mid - 0.5;
      a.hi = mid + 0.5;
    }
  }
  a.zerox = a.left + 12;
  a.breakx = a.left + 26;
  a.logleft = a.zero ? a.left + 40 : a.left + 8;
  return a;
}

// The decades inside the log part, as exponents.
std::vector<int> decades(const Axes& a) {
  std::vector<int> out;
  for (int e = static_cast<int>(std::ceil(a.lo)); e <= static_cast<int>(std::floor(a.hi)); ++e)
    out.push_back(e);
  return out;
}

std::string frame(const Axes& a, bool xlabel, bool ylabel, double conc0) {
  std::string out;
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
    out += text(a.left - 7, a.y(p) + 4, p == 0 ? "0" : p == 1 ? "1" : decimal(p), "end", "tick");
  }
  // x axis, broken between 0 and the log part
  if (a.zero) {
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
  if (xlabel)
    out += text((a.left + a.right) / 2, a.bottom + 36,
                "amino-acid concentration -C (units of -CZ = " + decimal(conc0) + ")", "middle",
                "label");
  if (ylabel)
    out += "<text transform=\"translate(" + num(a.left - 40) + "," + num((a.top + a.bottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" class=\"label\">P(termination)</text>\n";
  return out;
}

// ------------------------------------------------------------------ a panel

std::string panel(const Axes& a, const std::vector<Row>& rows) {
  std::string out;
  const Row& first = rows.front();
  out += text(a.left, 18,
              first.leader + " (" + first.aa + "), " + std::to_string(first.length) + " nt",
              "start", "title");
  out += frame(a, true, true, first.conc0);

  std::vector<const Row*> pos;
  for (const Row& r : rows)
    if (r.conc.value > 0) pos.push_back(&r);
  // the Wilson band over the log part
  if (pos.size() >= 2) {
    std::string d = "M";
    for (const Row* r : pos) d += num(a.x(r->conc.value)) + "," + num(a.y(r->ci().high)) + " L";
    for (auto it = pos.rbegin(); it != pos.rend(); ++it)
      d += num(a.x((*it)->conc.value)) + "," + num(a.y((*it)->ci().low)) + " L";
    d.resize(d.size() - 2);
    out += "<path class=\"band\" d=\"" + d + " Z\" fill=\"" + kBand + "\"/>\n";
    std::string pts;
    for (const Row* r : pos)
      pts += (pts.empty() ? "" : " ") + num(a.x(r->conc.value)) + "," + num(a.y(r->p()));
    out += "<polyline class=\"curve\" points=\"" + pts + "\" fill=\"none\" stroke=\"" + kLine +
           "\" stroke-width=\"1.5\"/>\n";
  }
  // points off the band (0, or a single positive one) get an interval bar
  for (const Row& r : rows) {
    if (r.conc.value > 0 && pos.size() >= 2) continue;
    const double x = a.x(r.conc.value);
    const Interval ci = r.ci();
    out +=
        line(x, a.y(ci.low), x, a.y(ci.high), kLine, " stroke-width=\"6\" stroke-opacity=\"0.35\"");
  }
  for (const Row& r : rows)
    out += "<circle class=\"point\" cx=\"" + num(a.x(r.conc.value)) + "\" cy=\"" + num(a.y(r.p())) +
           "\" r=\"3.5\" fill=\"" + kPoint + "\"/>\n";

  const CurveShape s = curveshape(curve(rows));
  if (s.switchconc) {
    const double x = a.x(*s.switchconc);
    out += line(x, a.top, x, a.bottom, kSwitch,
                " stroke-width=\"1.5\" stroke-dasharray=\"5,3\" class=\"switch\"");
    const bool leftside = x > (a.left + a.right) / 2;
    out += text(leftside ? x - 4 : x + 4, a.top + 12, "switch " + significant(*s.switchconc),
                leftside ? "end" : "start", "switchlabel");
  }
  return out;
}

}  // namespace

// ------------------------------------------------------------- the document

std::string plotsvg(const std::vector<std::vector<Row>>& byleader) {
  const size_t n = byleader.size();
  const size_t cols = n <= 1 ? 1 : n <= 4 ? 2 : 3;
  const size_t rowsn = (n + cols - 1) / cols;
  const double width = 2 * kMargin + static_cast<double>(cols) * kPanelW;
  const double height = kHeader + static_cast<double>(rowsn) * kPanelH + kMargin;
  const Axes a = axes(byleader);
  const int runs = n && !byleader[0].empty() ? byleader[0][0].runs : 0;

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" +
         num(height) + "\" viewBox=\"0 0 " + num(width) + " " + num(height) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"11\">\n";
  out += "<title>Termination probability against amino-acid concentration</title>\n";
  out +=
      "<style>.title{font-size:13px;font-weight:bold;fill:#222}.tick{fill:#444}"
      ".label{font-size:11.5px;fill:#222}.switchlabel{fill:" +
      std::string(kSwitch) +
      "}.head{font-size:15px;font-weight:bold;fill:#111}.legend{fill:#333}</style>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += text(kMargin, 22, "Termination probability against amino-acid concentration", "start",
              "head");
  // legend
  double lx = kMargin, ly = 44;
  out += "<circle cx=\"" + num(lx + 5) + "\" cy=\"" + num(ly - 4) + "\" r=\"3.5\" fill=\"" +
         kPoint + "\"/>\n";
  out +=
      text(lx + 14, ly, "p_term (" + std::to_string(runs) + " runs per point)", "start", "legend");
  lx += 190;
  out += "<rect x=\"" + num(lx) + "\" y=\"" + num(ly - 10) +
         "\" width=\"18\" height=\"10\" fill=\"" + kBand + "\"/>\n";
  out += text(lx + 24, ly, "95% Wilson interval", "start", "legend");
  lx += 150;
  out +=
      line(lx, ly - 4, lx + 18, ly - 4, kSwitch, " stroke-width=\"1.5\" stroke-dasharray=\"5,3\"");
  out += text(lx + 24, ly, "switch concentration", "start", "legend");

  for (size_t k = 0; k < n; ++k) {
    if (byleader[k].empty()) continue;
    const double px = kMargin + static_cast<double>(k % cols) * kPanelW;
    const double py = kHeader + static_cast<double>(k / cols) * kPanelH;
    out += "<g class=\"panel\" transform=\"translate(" + num(px) + "," + num(py) + ")\">\n";
    out += panel(a, byleader[k]);
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tolvane::sweep
