// Post-processing of the finished HTML trajectory, through a temporary
// file (the program names it after the report, outfile + ".tmp"): htmlunique drops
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

#include <unistd.h>

#include "common/format.h"

namespace tolvane {
namespace {

constexpr int kLineBuffer = 16000;  // a longer line is read as several lines
constexpr size_t kWindow = 64;      // lines held for the cycle test
constexpr int kHead = 24;           // lines always kept at the top

// Reads one line (at most kLineBuffer - 1 characters) into buf; false at
// the end of the file or on a read error.
bool readline(FILE* f, char* buf) { return std::fgets(buf, kLineBuffer, f) != nullptr; }

// Writes text to f; false once a write to f has failed.
bool put(FILE* f, const char* text) {
  outf(f, "%s", text);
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

// The temporary copy: the named file, or an anonymous one.
FILE* opentemp(const HtmlPost& post) {
  return post.temppath.empty() ? std::tmpfile() : std::fopen(post.temppath.c_str(), "w+");
}

// A line of the cycle window with its key part: from its first ':' (or
// its first character when it has none) up to the first "&nbsp;" after
// that, or to the end of the line, its line end included. The key part
// leaves out a step line's number and a diagram line's model time.
struct Held {
  std::string text;
  size_t from = 0, len = 0;
  explicit Held(const char* line) : text(line) {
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

// Where the result goes: a fresh open of the HTML file's name (truncated),
// or the given stream itself rewound. Null when the name cannot be opened.
FILE* reopenhtml(const HtmlPost& post) {
  if (post.htmlpath.empty()) {
    std::rewind(post.html);
    return post.html;
  }
  return std::fopen(post.htmlpath.c_str(), "w");
}

Outcome noreopen(const HtmlPost& post) {
  outf(post.console, "Cannot re-open html output file \"%s\"\n\n", post.htmlpath.c_str());
  return failure(Status::io, strf("Cannot re-open html output file \"%s\"", post.htmlpath.c_str()));
}

// Ends the result (already flushed): closes a fresh open, or cuts the
// rewritten stream where the writing ended. False when the cut fails.
bool closehtml(const HtmlPost& post, FILE* out) {
  if (out != post.html) {
    std::fclose(out);
    return true;
  }
  if (std::fflush(out) != 0) return false;
  const off_t end = ftello(out);
  const int fd = fileno(out);
  return end < 0 || fd < 0 || ftruncate(fd, end) == 0;
}

// Gives up the result stream after a failure, keeping what was written.
void abandonhtml(const HtmlPost& post, FILE* out) {
  if (out != post.html) std::fclose(out);
}

// Copies tmp (rewound) into out with the middle cut: the first kHead
// lines, the notice line, then the rest after `skip` dropped lines. False
// on a failed read or write.
bool cutcopy(FILE* out, FILE* tmp, const std::string& notice, int skip) {
  char buf[kLineBuffer];
  std::rewind(tmp);
  for (int i = 0; i < kHead; ++i) {
    if (!readline(tmp, buf)) return false;
    if (!put(out, buf)) return false;
  }
  if (!put(out, notice.c_str())) return false;
  for (int i = 0; i < skip; ++i)
    if (!readline(tmp, buf)) return false;
  while (readline(tmp, buf))
    if (!put(out, buf)) return false;
  return !std::ferror(tmp) && std::fflush(out) == 0;
}

// Copies all of tmp (rewound) into out. False on a failed read or write.
bool copyall(FILE* out, FILE* tmp) {
  char buf[kLineBuffer];
  std::rewind(tmp);
  while (readline(tmp, buf))
    if (!put(out, buf)) return false;
  return !std::ferror(tmp) && std::fflush(out) == 0;
}

// The cut's limit: 0 for none, otherwise at least the head.
int effectivelimit(const HtmlPost& post) {
  if (post.limit <= 0) return 0;
  return post.limit < kHead ? kHead : post.limit;
}

// Writes the result from tmp (cut or whole) and finishes; on a failure the
// temporary file stays.
Outcome writeresult(const HtmlPost& post, FILE* tmp, FILE* out, bool cut, const std::string& notice,
                   int skip) {
  const bool ok = cut ? cutcopy(out, tmp, notice, skip) : copyall(out, tmp);
  if (!ok) {
    abandonhtml(post, out);
    std::fclose(tmp);
    return ioerror(post);
  }
  std::fclose(tmp);
  const bool closed = closehtml(post, out);
  if (!post.temppath.empty()) std::remove(post.temppath.c_str());
  if (!closed) return ioerror(post);
  return {};
}

}  // namespace

Outcome htmlunique(const HtmlPost& post) {
  if (!post.html) return {};
  FILE* tmp = opentemp(post);
  if (!tmp) return notemp(post);
  int read = 0, written = 0;
  {
    char buf[kLineBuffer];
    std::deque<Held> window;
    std::rewind(post.html);
    while (readline(post.html, buf)) {
      ++read;
      const size_t n = window.size();  // lines held before this one
      try {
        window.emplace_back(buf);
      } catch (const std::bad_alloc&) {
        std::fclose(tmp);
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
        if (!put(tmp, window.front().text.c_str())) {
          std::fclose(tmp);
          return ioerror(post);
        }
        ++written;
        window.pop_front();
      }
    }
    bool ok = !std::ferror(post.html);
    for (const Held& line : window)
      if (ok && !put(tmp, line.text.c_str())) ok = false;
    written += static_cast<int>(window.size());
    if (!ok || std::fflush(tmp) != 0) {
      std::fclose(tmp);
      return ioerror(post);
    }
  }
  FILE* out = reopenhtml(post);
  if (!out) {
    std::fclose(tmp);
    return noreopen(post);
  }
  const int limit = effectivelimit(post);
  const bool cut = limit != 0 && written > limit;
  const int skip = cut ? written - limit : 0;
  Outcome done = writeresult(
      post, tmp, out, cut, strf("<p><em>Too many lines in output, %d skipped</em></p>\n", skip), skip);
  if (!done.ok()) return done;
  outf(post.console, "%d of %d (%d) lines written in HTML file\n", post.limit, written, read);
  return {};
}

Outcome htmllimit(const HtmlPost& post) {
  const int limit = effectivelimit(post);
  if (limit == 0 || !post.html) return {};
  int count = 0;
  {
    char buf[kLineBuffer];
    std::rewind(post.html);
    while (readline(post.html, buf)) ++count;
  }
  if (count <= limit) return {};
  FILE* tmp = opentemp(post);
  if (!tmp) return notemp(post);
  std::rewind(post.html);
  {
    char buf[kLineBuffer];
    bool ok = true;
    while (ok && readline(post.html, buf)) ok = put(tmp, buf);
    if (!ok || std::ferror(post.html) || std::fflush(tmp) != 0) {
      std::fclose(tmp);
      return ioerror(post);
    }
  }
  FILE* out = reopenhtml(post);
  if (!out) {
    std::fclose(tmp);
    return noreopen(post);
  }
  const int skip = count - limit;
  Outcome done = writeresult(
      post, tmp, out, true, strf("<p><em>Output limit exceeded - %d lines skipped</em></p>\n", skip),
      skip);
  if (!done.ok()) return done;
  outf(post.console, "%d of %d lines written in HTML file\n", post.limit, count);
  return {};
}

}  // namespace tolvane
