// The program's stages: parameters, the sequence, the output files, the
// helix model, the report header, the runs and the closing of the HTML file.
//
// Sections: encode / readsequence; opening the output files; runprogram.
#include "driver/program.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "driver/morelines.h"
#include "driver/params.h"
#include "driver/sim.h"
#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "helix/urun.h"
#include "kinetics/runloop.h"
#include "kinetics/solution.h"
#include "report/format.h"
#include "report/html.h"
#include "report/htmlpost.h"
#include "report/textreport.h"

namespace tolvane {
namespace {

constexpr const char* kAlphabet = "actg";  // code = index in this text

bool isnucleotide(char ch) {
  switch (ch) {
    case 'a': case 'c': case 'g': case 't': case 'u':
    case 'A': case 'C': case 'G': case 'T': case 'U':
      return true;
    default:
      return false;
  }
}

bool isdirectory(FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode);
}

}  // namespace

// -------------------------------------------------------- encode / readsequence

void encode(Sim& s, int pos, char ch) {
  if (pos < 1 || pos > kMaxSeq) return;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (c == 'u') c = 't';
  s.seq.text[pos] = c;
  const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
  s.seq.codes[pos] = static_cast<int8_t>(at ? at - kAlphabet : 0);
}

int readsequence(Sim& s) {
  const char* name = s.p.infile.c_str();
  FILE* f = std::fopen(name, "r");
  if (f && isdirectory(f)) {
    std::fclose(f);
    f = nullptr;
  }
  if (!f) {
    outf(s.console, "Cannot open input file '%s'\n\n", name);
    return -1;
  }

  // The first line, up to and including its newline. 299 letters and a
  // "\r\n" fill 301 characters; a line that fills the whole buffer without
  // ending is too long whatever follows, so reading stops there.
  char line[kMaxSeq + 3];
  int n = 0;
  bool full = false;
  for (int c; (c = std::getc(f)) != EOF;) {
    if (n == static_cast<int>(sizeof line)) {
      full = true;
      break;
    }
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  bool failed = std::ferror(f) != 0;
  // Only the first line is used: a sequence wrapped over several lines
  // is worth a warning once that line is taken.
  const int more = failed || full ? 0 : morelines(f);
  std::fclose(f);
  if (failed) {
    outf(s.console, "Cannot open input file '%s'\n\n", name);
    return -1;
  }

  // The line end goes: a last "\n" or "\r", then once more the same test.
  for (int k = 0; k < 2 && !full && n > 0; ++k)
    if (line[n - 1] == '\n' || line[n - 1] == '\r') --n;
  if (full || n > kMaxSeq) {
    outf(s.console, "Too long input sequence\n");
    return -1;
  }

  for (int k = 0; k < n; ++k) {
    if (!isnucleotide(line[k])) {
      outf(s.console, "Invalid nucleotide '%c' at position %d\n", line[k], k + 1);
      return -1;
    }
  }

  s.seq = Sequence{};
  for (int k = 0; k < n; ++k) encode(s, k + 1, line[k]);
  s.seq.text[n + 1] = '\0';
  s.seq.N = n;
  if (more > 0)
    outf(s.errout, "warning: %s: only the first line is read (%d more lines)\n", name, more);
  return 0;
}

// ---------------------------------------------------- opening the output files

namespace {

void closefiles(Sim& s) {
  if (!s.ownsfiles) return;
  if (s.report) std::fclose(s.report);
  if (s.html) std::fclose(s.html);
  s.report = s.html = nullptr;
  s.ownsfiles = false;
}

// The report (appended to with -A), and the HTML file when -J or -OH asks
// for it. Returns 0 or -1 after the message.
int openfiles(Sim& s) {
  closefiles(s);
  FILE* report = std::fopen(s.p.outfile.c_str(), s.p.append == 1 ? "a" : "w");
  if (!report) {
    outf(s.console, "Cannot open output file \"%s\"\n\n", s.p.outfile.c_str());
    return -1;
  }
  s.report = report;
  s.html = nullptr;
  s.ownsfiles = true;
  if (s.p.j != 0 || s.p.html != 0) {
    FILE* html = std::fopen(s.p.htmlfile.c_str(), "w+");
    if (!html) {
      outf(s.console, "Cannot open html output file \"%s\"\n\n", s.p.htmlfile.c_str());
      return -1;
    }
    s.html = html;
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------------ runprogram

int runprogram(Sim& s, int argc, const char* const* argv) {
  setdefaults(s);
  int r = parseargs(s, argc, argv);
  if (r != 0) return r;

  if ((r = readsequence(s)) != 0) return r;
  if ((r = openfiles(s)) != 0) return r;

  Params& p = s.p;
  const bool eq = p.j != 0;
  if (eq) {
    // The whole sequence is the window of one run with structural events
    // only; no position is a terminator signal.
    p.ribolen = 0;
    p.polylen = 0;
    if (p.polstart == Params{}.polstart) p.polstart = s.seq.N;
    p.z = 0;
    p.html = 3;
  } else {
    uruns(s);
  }

  if ((r = findhelices(s, 0)) != 0) return r;
  if (s.helices.count() == 0) {
    outf(s.console, "No helices found\n");
    return -1;
  }
  involvement(s);
  helixrelation(s);
  if (!eq) (void)solution(s, p.HH, p.minloop);  // builds the table of roots
  sorthelices(s);

  if (p.html != 0) htmlhead(s);
  writereport(s, 777);
  writereport(s, p.out & 2);
  if (p.sort != 0) return 0;

  if ((r = simulate(s)) != 0) return r;

  if (p.html != 0 && s.html) outf(s.html, "</body>\n</html>");
  if (!eq) {
    if (p.html & 4)
      htmlunique(s);
    else if (p.html != 0 && p.htmllines != 0)
      htmllimit(s);
  }
  return 0;
}

}  // namespace tolvane
