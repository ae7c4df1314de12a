// Post-processing of the finished HTML trajectory, through a temporary
// file named after the report (outfile + ".tmp"): htmlunique drops
// repeated cycles of lines and then cuts the file to the -OL limit;
// htmllimit only cuts.
//
// A cut keeps the 24-line head (the document head and the report header),
// writes one notice line in place of the dropped middle, and keeps the
// last lines. A limit of 1..23 would cut into the head, so it acts as 24.
//
// Sections: line reading; key parts; the cut; htmlunique; htmllimit.
#include "report/htmlpost.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <string_view>

#include "driver/sim.h"
#include "report/format.h"

namespace tolvane {
namespace {

constexpr size_t kLineBuffer = 16000;  // a longer line is read as several lines
constexpr size_t kWindow = 64;      // lines held for the cycle test
constexpr int kHead = 24;           // lines always kept at the top

// Reads one line into buf: up to and including its newline, at most
// kLineBuffer - 1 characters (the rest of a longer line is the next one).
// Every byte is kept, a NUL byte too. False at the end of the file, when
// nothing was read, or on a read error.
bool readline(FILE* f, std::string& buf) {
  buf.clear();
  for (int c; buf.size() < kLineBuffer - 1;) {
    if ((c = std::getc(f)) == EOF) break;
    buf += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !std::ferror(f) && !buf.empty();
}

// Writes text to f; false once a write to f has failed.
bool put(FILE* f, const std::string& text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
  return !std::ferror(f);
}

[[noreturn]] void ioerror(Sim& s) {
  outf(s.console, "I/O error\n");
  std::fflush(nullptr);
  std::exit(0);
}

[[noreturn]] void nolinememory(Sim& s) {
  outf(s.errout, "Cannot allocate memory for trajectory\n");
  std::fflush(nullptr);
  std::exit(0);
}

std::string tempname(const Sim& s) { return s.p.outfile + ".tmp"; }

// A line of the cycle window with its key part: from its first ':' (or
// its first character when it has none) up to the first "&nbsp;" after
// that, or to the end of the line, its line end included. The key part
// leaves out a step line's number and a diagram line's model time.
struct Held {
  std::string text;
  size_t from = 0, len = 0;
  explicit Held(const std::string& line) : text(line) {
    from = text.find(':');
    if (from == std::string::npos) from = 0;
    size_t to = text.find("&nbsp;", from);
    if (to == std::string::npos) to = text.size();
    len = to - from;
  }
  std::string_view key() const { return std::string_view(text).substr(from, len); }
};

// A newer line repeats an older one when the older key part begins with
// all of the newer one.
bool repeats(const Held& newer, const Held& older) {
  const std::string_view kn = newer.key(), ko = older.key();
  return ko.size() >= kn.size() && ko.compare(0, kn.size(), kn) == 0;
}

// Closes the HTML file and opens it again for writing, truncated. On
// failure the message is printed and s.html is left closed.
bool reopenhtml(Sim& s) {
  if (s.html) std::fclose(s.html);
  s.html = std::fopen(s.p.htmlfile.c_str(), "w");
  if (s.html) return true;
  outf(s.console, "Cannot re-open html output file \"%s\"\n\n", s.p.htmlfile.c_str());
  return false;
}

// Copies tmp (rewound) into the HTML file with the middle cut: the first
// kHead lines, the notice line, then the rest after `skip` dropped lines.
// Any failed read or write ends the process (the temporary file stays).
void cutcopy(Sim& s, FILE* tmp, const std::string& notice, int skip) {
  std::string buf;
  std::rewind(tmp);
  for (int i = 0; i < kHead; ++i) {
    if (!readline(tmp, buf)) ioerror(s);
    if (!put(s.html, buf)) ioerror(s);
  }
  if (!put(s.html, notice)) ioerror(s);
  for (int i = 0; i < skip; ++i)
    if (!readline(tmp, buf)) ioerror(s);
  while (readline(tmp, buf))
    if (!put(s.html, buf)) ioerror(s);
  if (std::ferror(tmp) || std::fflush(s.html) != 0) ioerror(s);
}

// The cut's limit: 0 for none, otherwise at least the head.
int effectivelimit(const Sim& s) {
  if (s.p.htmllines <= 0) return 0;
  return s.p.htmllines < kHead ? kHead : s.p.htmllines;
}

void finish(Sim& s, FILE* tmp) {
  std::fclose(tmp);
  if (s.html) std::fclose(s.html);
  s.html = nullptr;
  std::remove(tempname(s).c_str());
}

}  // namespace

void htmlunique(Sim& s) {
  if (!s.html) return;
  FILE* tmp = std::fopen(tempname(s).c_str(), "w+");
  if (!tmp) {
    outf(s.console, "Cannot create temporary file\n");
    return;
  }
  int read = 0, written = 0;
  {
    std::string buf;
    std::deque<Held> window;
    std::rewind(s.html);
    while (readline(s.html, buf)) {
      ++read;
      const size_t n = window.size();  // lines held before this one
      try {
        window.emplace_back(buf);
      } catch (const std::bad_alloc&) {
        nolinememory(s);
      }
      size_t cycle = 0;
      for (size_t d = 1; d <= (n + 1) / 2 && cycle == 0; ++d) {
        bool all = true;
        for (size_t i = 0; i < d && all; ++i) all = repeats(window[n - i], window[n - d - i]);
        if (all) cycle = d;
      }
      if (cycle != 0) {
        window.erase(window.begin() + static_cast<std::ptrdiff_t>(n + 1 - cycle), window.end());
      } else if (window.size() == kWindow) {
        if (!put(tmp, window.front().text)) ioerror(s);
        ++written;
        window.pop_front();
      }
    }
    if (std::ferror(s.html)) ioerror(s);
    for (const Held& line : window)
      if (!put(tmp, line.text)) ioerror(s);
    written += static_cast<int>(window.size());
    if (std::fflush(tmp) != 0) ioerror(s);
  }
  if (!reopenhtml(s)) {
    std::fclose(tmp);
    return;
  }
  const int limit = effectivelimit(s);
  if (limit != 0 && written > limit) {
    const int skip = written - limit;
    cutcopy(s, tmp, strf("<p><em>Too many lines in output, %d skipped</em></p>\n", skip), skip);
  } else {
    std::string buf;
    std::rewind(tmp);
    while (readline(tmp, buf))
      if (!put(s.html, buf)) ioerror(s);
    if (std::ferror(tmp) || std::fflush(s.html) != 0) ioerror(s);
  }
  finish(s, tmp);
  outf(s.console, "%d of %d (%d) lines written in HTML file\n", s.p.htmllines, written, read);
}

void htmllimit(Sim& s) {
  const int limit = effectivelimit(s);
  if (limit == 0 || !s.html) return;
  int count = 0;
  {
    std::string buf;
    std::rewind(s.html);
    while (readline(s.html, buf)) ++count;
  }
  if (count <= limit) return;
  FILE* tmp = std::fopen(tempname(s).c_str(), "w+");
  if (!tmp) {
    outf(s.console, "Cannot create temporary file\n");
    return;
  }
  std::rewind(s.html);
  {
    std::string buf;
    while (readline(s.html, buf))
      if (!put(tmp, buf)) ioerror(s);
    if (std::ferror(s.html) || std::fflush(tmp) != 0) ioerror(s);
  }
  if (!reopenhtml(s)) {
    std::fclose(tmp);
    return;
  }
  const int skip = count - limit;
  cutcopy(s, tmp, strf("<p><em>Output limit exceeded - %d lines skipped</em></p>\n", skip), skip);
  finish(s, tmp);
  outf(s.console, "%d of %d lines written in HTML file\n", s.p.htmllines, count);
}

}  // namespace tolvane
