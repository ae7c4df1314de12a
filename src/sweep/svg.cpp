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
constexpr double kMinPanelW = 240, kMinPanelH = 200;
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
  return n * kCharW * scale;
}

// Words into lines no wider than `width` (a longer word keeps a line of its
// own); words in parentheses stay together, as "(c / c0)".
std::vector<std::string> wrap(const std::string& s, double width, double scale = 1) {
  std::vector<std::string> out;
  std::string line, word;
  auto flush = [&](bool end) {
    if (word.empty()) return;
    if (!end && word.front() == '(' && word.find(')') == std::string::npos) {
      word += ' ';  // the group goes on to its closing parenthesis
      return;
    }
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
  if (!line.empty() || out.empty()) out.push_back(line);
  return out;
}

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
  double width = kPanelW, height = kPanelH;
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

Axes axes(const std::vector<std::vector<Row>>& byleader, double width, double height) {
  Axes a;
  a.width = width;
  a.height = height;
  a.right = width - kPadRight;
  // room below for the ticks and the x label, on as many lines as the width needs
  const double lines = static_cast<double>(wrap(kXLabel, a.right - a.left).size());
  a.bottom = height - std::max(kPadBottom, 36 + 14 * lines);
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

std::string frame(const Axes& a) {
  std::string out;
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
  // the axis labels, the x label on two lines when the panel is narrow
  double ly = a.bottom + 33;
  for (const std::string& l : wrap(kXLabel, a.right - a.left)) {
    out += text((a.left + a.right) / 2, ly, l, "middle", "label");
    ly += 14;
  }
  out += "<text transform=\"translate(" + num(a.left - 40) + "," + num((a.top + a.bottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" class=\"label\">P(termination)</text>\n";
  return out;
}

// ------------------------------------------------------------------ a panel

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
      out += "<rect class=\"switchband\" x=\"" + num(x1) + "\" y=\"" + num(a.top) +
             "\" width=\"" + num(std::max(0.0, x2 - x1)) + "\" height=\"" +
             num(a.bottom - a.top) + "\" fill=\"" + kSwitchBand + "\" fill-opacity=\"0.6\"/>\n";
    }
    statusx = a.x(*an.switchconc);
    status = "switch " + significant(*an.switchconc);
    if (an.switchci.ci)
      status += " (" + significant(an.switchci.ci->low) + "\u2013" +
                significant(an.switchci.ci->high) + ")";
  } else if (an.holm && !an.responds) {
    status = "no response (p = " + pvalue(*an.holm) + ")";
    statusclass = "flatlabel";
  } else if (an.responds) {
    status = "responds (p = " + pvalue(*an.holm) + "), no switch";
  } else if (an.test.test == Method::none) {
    status = "one point: no test of a response";
    statusclass = "notelabel";
  }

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
    out += "<path class=\"band\" d=\"" + d + " Z\" fill=\"" + kBand + "\" fill-opacity=\"0.85\"/>\n";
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

  if (an.switchconc) {
    const double x = a.x(*an.switchconc);
    out += line(x, a.top, x, a.bottom, kSwitch,
                " stroke-width=\"1.5\" stroke-dasharray=\"5,3\" class=\"switch\"");
  }
  // The status sits in the strip between the title and the plot, above the
  // switch line where it fits: never on the data.
  if (!status.empty()) {
    // (smaller when it would be wider than the plot: a narrow panel)
    const double room = a.right - a.left;
    const double scale = std::min(1.0, room / textwidth(status));
    const double w = textwidth(status, scale);
    const double x = std::clamp(statusx, a.left + w / 2, std::max(a.left + w / 2, a.right - w / 2));
    std::string t = text(x, a.top - 8, status, "middle", statusclass);
    if (scale < 1) {
      char size[48];
      std::snprintf(size, sizeof size, " style=\"font-size:%.1fpx\">", 11 * scale);
      t.replace(t.find('>'), 1, size);
    }
    out += t;
  }
  return out;
}

// The header: the title and subtitle wrapped to the width, then the legend.
struct Header {
  std::string svg;
  double height = 0;
};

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
      lo = lo == 0 ? r.runs : std::min(lo, r.runs);
      hi = std::max(hi, r.runs);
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
  h.svg += "<rect x=\"" + num(lx) + "\" y=\"" + num(y - 10) +
           "\" width=\"20\" height=\"12\" fill=\"" + kSwitchBand + "\"/>\n";
  h.svg += line(lx + 10, y - 11, lx + 10, y + 3, kSwitch,
                " stroke-width=\"1.5\" stroke-dasharray=\"5,3\"");
  h.svg += text(lx + 26, y, second, "start", "legend");
  h.height = y + 10;
  return h;
}

void grid(size_t n, size_t& cols, size_t& rowsn) {
  cols = n <= 1 ? 1 : n <= 4 ? 2 : 3;
  rowsn = (n + cols - 1) / cols;
}

}  // namespace

// ------------------------------------------------------------- the document

bool parsesize(const std::string& text, double& width, double& height) {
  size_t sep = text.find('x');
  size_t len = 1;
  if (sep == std::string::npos) {
    sep = text.find("\u00d7");
    len = 2;
  }
  if (sep == std::string::npos) return false;
  auto whole = [](const std::string& t, double& v) {
    if (t.empty() || t.size() > 6) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    v = std::stod(t);
    return v >= 1 && v <= 100000;
  };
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

Layout layout(const std::vector<std::vector<Row>>& byleader, const std::string& title,
              const PlotOptions& options) {
  Layout l;
  const size_t n = byleader.size();
  grid(n, l.cols, l.rowsn);
  const double cols = static_cast<double>(l.cols), rowsn = static_cast<double>(l.rowsn);
  l.width = options.width > 0 ? options.width : 2 * kMargin + cols * kPanelW;
  l.head = header(byleader, title, l.width);
  l.panelw = (l.width - 2 * kMargin) / cols;
  l.panelh = kPanelH;
  l.height = l.head.height + rowsn * l.panelh + kMargin;
  if (options.height > 0) {
    l.height = options.height;
    l.panelh = (l.height - l.head.height - kMargin) / rowsn;
  }
  if (l.panelw < kMinPanelW || l.panelh < kMinPanelH) {
    const double minw = std::max(l.width, 2 * kMargin + cols * kMinPanelW);
    const double minh = header(byleader, title, minw).height + rowsn * kMinPanelH + kMargin;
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
  Row r;
  r.model = model;
  r.runs = 1;
  (void)layout(std::vector<std::vector<Row>>(std::max<size_t>(panels, 1), {r}), titleof(options),
               options);
}

std::string plotsvg(const std::vector<std::vector<Row>>& byleader,
                    const std::vector<Analysis>& analyses, const PlotOptions& options) {
  const size_t n = byleader.size();
  const std::string title = titleof(options);
  const Layout l = layout(byleader, title, options);
  const size_t cols = l.cols;
  const double width = l.width, height = l.height, panelw = l.panelw, panelh = l.panelh;
  const Header& head = l.head;
  const Axes a = axes(byleader, panelw, panelh);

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
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += head.svg;

  for (size_t k = 0; k < n; ++k) {
    if (byleader[k].empty()) continue;
    const double px = kMargin + static_cast<double>(k % cols) * panelw;
    const double py = head.height + static_cast<double>(k / cols) * panelh;
    out += "<g class=\"panel\" transform=\"translate(" + num(px) + "," + num(py) + ")\">\n";
    out += panel(a, byleader[k], k < analyses.size() ? analyses[k] : Analysis{});
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tolvane::sweep
