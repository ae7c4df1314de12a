// Post-processing of the finished HTML trajectory: htmlunique drops
// repeated cycles of lines and then cuts the file to the -OL limit;
// htmllimit only cuts.
//
// A cut keeps the 24-line head (the document head and the report header),
// writes one notice line in place of the dropped middle, and keeps the
// last lines. A limit of 1..23 would cut into the head, so it acts as 24.
//
// The result never overwrites the trajectory in place: it is written to a
// fresh temporary file beside the HTML file and renamed over it only when
// complete (report/replacefile.h), so any failure leaves the trajectory as
// it was. The trajectory is read twice when it is filtered: once to count
// the lines that stay, once to write them with the cut.
//
// Sections: line reading; key parts; the filter; the cut; the result;
// htmlunique; htmllimit.
#include "report/htmlpost.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <deque>
#include <new>
#include <string>
#include <string_view>

#include "common/format.h"
#include "report/replacefile.h"

namespace tolvane {
namespace {

constexpr size_t kLineBuffer = 16000;  // a longer line is read as several lines
constexpr size_t kWindow = 64;         // lines held for the cycle test
constexpr int kHead = 24;              // lines always kept at the top

// ------------------------------------------------------------ line reading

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

Outcome ioerror(const HtmlPost& post) {
  outf(post.console, "I/O error\n");
  return failure(Status::io, "I/O error");
}

Outcome nolinememory(const HtmlPost& post) {
  outf(post.errout, "Cannot allocate memory for trajectory\n");
  return failure(Status::nomemory, "Cannot allocate memory for trajectory");
}

Outcome notemp(const HtmlPost& post) {
  outf(post.console, "Cannot create temporary file\n");
  return failure(Status::io, "Cannot create temporary file");
}

// --------------------------------------------------------------- key parts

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

// ------------------------------------------------------------------ the cut

// Where the lines that stay go: all of them, or with the middle cut (the
// first kHead lines, the notice, then the rest after `skip` dropped
// lines). With no file the lines are only counted.
struct Sink {
  FILE* out = nullptr;
  bool cut = false;
  int skip = 0;
  std::string notice;
  int lines = 0;  // lines given so far

  bool take(const std::string& line) {
    const int i = lines++;
    if (!out) return true;
    if (cut && i == kHead && !put(out, notice)) return false;
    if (cut && i >= kHead && i < kHead + skip) return true;
    return put(out, line);
  }
};

// --------------------------------------------------------------- the filter

// Reads the trajectory from its start and gives the lines that stay after
// the cycle filter to sink, in order. `read` counts the lines read.
// Fails with io (a read or write failed) or nomemory.
Outcome filter(const HtmlPost& post, Sink& sink, int& read) {
  read = 0;
  std::string buf;
  std::deque<Held> window;
  std::rewind(post.html);
  while (readline(post.html, buf)) {
    ++read;
    const size_t n = window.size();  // lines held before this one
    try {
      window.emplace_back(buf);
    } catch (const std::bad_alloc&) {
      return nolinememory(post);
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
      if (!sink.take(window.front().text)) return ioerror(post);
      window.pop_front();
    }
  }
  if (std::ferror(post.html)) return ioerror(post);
  for (const Held& line : window)
    if (!sink.take(line.text)) return ioerror(post);
  return {};
}

// Reads the trajectory from its start and gives every line to sink.
Outcome copy(const HtmlPost& post, Sink& sink) {
  std::string buf;
  std::rewind(post.html);
  while (readline(post.html, buf))
    if (!sink.take(buf)) return ioerror(post);
  if (std::ferror(post.html)) return ioerror(post);
  return {};
}

// --------------------------------------------------------------- the result

// The cut's limit: 0 for none, otherwise at least the head.
int effectivelimit(const HtmlPost& post) {
  if (post.limit <= 0) return 0;
  return post.limit < kHead ? kHead : post.limit;
}

// Copies all of tmp (rewound) over the stream itself and cuts it where the
// copy ends. False on a failed read or write.
bool copyback(FILE* tmp, FILE* html) {
  std::string buf;
  std::rewind(tmp);
  std::rewind(html);
  while (readline(tmp, buf))
    if (!put(html, buf)) return false;
  if (std::ferror(tmp) || std::fflush(html) != 0) return false;
  const off_t end = ftello(html);
  const int fd = fileno(html);
  return end < 0 || fd < 0 || ftruncate(fd, end) == 0;
}

// Writes the result through `write` (which gives the lines to a sink on
// the file it is handed): under a fresh name beside post.htmlpath, renamed
// over it when complete; without a name into an anonymous file that is
// then copied over the stream itself.
template <class Write>
Outcome writeresult(const HtmlPost& post, Sink sink, Write&& write) {
  if (post.htmlpath.empty()) {
    FILE* tmp = std::tmpfile();
    if (!tmp) return notemp(post);
    sink.out = tmp;
    Outcome done = write(sink);
    if (done.ok() && (std::fflush(tmp) != 0 || !copyback(tmp, post.html))) done = ioerror(post);
    std::fclose(tmp);
    return done;
  }
  Replacement result(post.htmlpath);
  if (!result.ok()) return notemp(post);
  sink.out = result.file();
  Outcome done = write(sink);
  if (!done.ok()) return done;  // the temporary file goes with `result`
  if (!result.commit()) return ioerror(post);
  return {};
}

}  // namespace

// --------------------------------------------------------------- htmlunique

Outcome htmlunique(const HtmlPost& post) {
  if (!post.html) return {};
  try {
    // First pass: how many lines stay.
    Sink count;
    int read = 0;
    if (Outcome counted = filter(post, count, read); !counted.ok()) return counted;
    const int written = count.lines;
    const int limit = effectivelimit(post);
    Sink sink;
    sink.cut = limit != 0 && written > limit;
    sink.skip = sink.cut ? written - limit : 0;
    sink.notice = strf("<p><em>Too many lines in output, %d skipped</em></p>\n", sink.skip);
    // Second pass: the same lines, written with the cut.
    Outcome done = writeresult(post, sink, [&](Sink& to) {
      int again = 0;
      return filter(post, to, again);
    });
    if (!done.ok()) return done;
    outf(post.console, "%d of %d (%d) lines written in HTML file\n", post.limit, written, read);
    return {};
  } catch (const std::bad_alloc&) {
    return nolinememory(post);
  }
}

// ---------------------------------------------------------------- htmllimit

Outcome htmllimit(const HtmlPost& post) {
  const int limit = effectivelimit(post);
  if (limit == 0 || !post.html) return {};
  try {
    int count = 0;
    {
      std::string buf;
      std::rewind(post.html);
      while (readline(post.html, buf)) ++count;
      if (std::ferror(post.html)) return ioerror(post);
    }
    if (count <= limit) return {};
    Sink sink;
    sink.cut = true;
    sink.skip = count - limit;
    sink.notice = strf("<p><em>Output limit exceeded - %d lines skipped</em></p>\n", sink.skip);
    Outcome done = writeresult(post, sink, [&](Sink& to) { return copy(post, to); });
    if (!done.ok()) return done;
    outf(post.console, "%d of %d lines written in HTML file\n", post.limit, count);
    return {};
  } catch (const std::bad_alloc&) {
    return nolinememory(post);
  }
}

}  // namespace tolvane
