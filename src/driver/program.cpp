// The program: the parameters, the sequence, the output files, then the
// simulation through the library entry point.
//
// Sections: encode / readsequence; opening the output files; runprogram.
#include "driver/program.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include <string>
#include <string_view>

#include "common/status.h"
#include "driver/commandline.h"
#include "driver/morelines.h"
#include "driver/outputs.h"
#include "common/params.h"
#include "driver/simulation.h"
#include "common/format.h"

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

void encode(Sequence& seq, int pos, char ch) {
  if (pos < 1 || pos > kMaxSeq) return;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (c == 'u') c = 't';
  seq.text[pos] = c;
  const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
  seq.codes[pos] = static_cast<int8_t>(at ? at - kAlphabet : 0);
}

int badletter(std::string_view letters) {
  for (size_t k = 0; k < letters.size(); ++k)
    if (!isnucleotide(letters[k])) return static_cast<int>(k + 1);
  return 0;
}

bool encodesequence(std::string_view letters, Sequence& seq, std::string& message) {
  const int n = static_cast<int>(letters.size());
  if (letters.size() > static_cast<size_t>(kMaxSeq)) {
    message = "Too long input sequence";
    return false;
  }
  if (const int k = badletter(letters); k > 0) {
    message =
        strf("Invalid nucleotide '%c' at position %d", letters[static_cast<size_t>(k - 1)], k);
    return false;
  }
  seq = Sequence{};
  for (int k = 0; k < n; ++k) encode(seq, k + 1, letters[static_cast<size_t>(k)]);
  seq.text[n + 1] = '\0';
  seq.N = n;
  return true;
}

namespace {

Outcome cannotopen(const char* name, FILE* console) {
  outf(console, "Cannot open input file '%s'\n\n", name);
  return failure(Status::badinput, strf("Cannot open input file '%s'", name));
}

}  // namespace

Outcome readsequence(const std::string& filename, Sequence& seq, FILE* console, FILE* errout) {
  const char* name = filename.c_str();
  FILE* f = std::fopen(name, "r");
  if (f && isdirectory(f)) {
    std::fclose(f);
    f = nullptr;
  }
  if (!f) return cannotopen(name, console);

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
  const MoreLines more = failed || full ? MoreLines{} : morelines(f);
  std::fclose(f);
  if (failed) return cannotopen(name, console);

  // The line end goes: a last "\n" or "\r", then once more the same test.
  for (int k = 0; k < 2 && !full && n > 0; ++k)
    if (line[n - 1] == '\n' || line[n - 1] == '\r') --n;
  if (full) {
    outf(console, "Too long input sequence\n");
    return failure(Status::badinput, "Too long input sequence");
  }
  std::string message;
  if (!encodesequence(std::string_view(line, static_cast<size_t>(n)), seq, message)) {
    // The letter is written as it stands, a NUL byte too.
    if (console) {
      std::fwrite(message.data(), 1, message.size(), console);
      std::fputc('\n', console);
    }
    return failure(Status::badinput, message);
  }
  if (more.count > 0)
    outf(errout, "warning: %s: only the first line is read (%s%d more lines)\n", name,
         more.atleast ? "at least " : "", more.count);
  return {};
}

// ---------------------------------------------------- opening the output files

OutputFiles::~OutputFiles() {
  if (report) std::fclose(report);
  if (html) std::fclose(html);
}

Outcome OutputFiles::close(const Params& p, FILE* console) {
  // A write error may show only when the last of the buffer goes out.
  const bool reportgood = !report || std::fclose(report) == 0;
  const bool htmlgood = !html || std::fclose(html) == 0;
  report = html = nullptr;
  const std::string* name = !reportgood ? &p.outfile : !htmlgood ? &p.htmlfile : nullptr;
  if (!name) return {};
  outf(console, "Cannot write output file \"%s\"\n\n", name->c_str());
  return failure(Status::io, strf("Cannot write output file \"%s\"", name->c_str()));
}

Outcome openfiles(const Params& p, OutputFiles& files, FILE* console) {
  OutputNames names;
  names.input = p.infile;
  names.report = p.outfile;
  names.append = p.append == 1;
  if (p.eqmode() || p.html != 0) names.html = p.htmlfile;
  return openoutputs(names, files.report, files.html, console);
}

Sinks programsinks(const Params& p, const OutputFiles& files, const ProgramIO& io) {
  Sinks sinks;
  sinks.console = io.console;
  sinks.errout = io.errout;
  sinks.report = files.report;
  sinks.html = files.html;
  sinks.now = io.now;
  sinks.reportpath = p.outfile;
  sinks.htmlpath = p.htmlfile;
  sinks.keeprecords = false;
  return sinks;
}

// ------------------------------------------------------------------ runprogram

int runprogram(int argc, const char* const* argv, const ProgramIO& io) {
  // The conventional requests, as the first argument only.
  if (argc >= 2 && argv[1] && std::strcmp(argv[1], "--help") == 0) {
    printhelp(io.console);
    return 0;
  }
  if (argc >= 2 && argv[1] && std::strcmp(argv[1], "--version") == 0) {
    outf(io.console, "tolvane %s\n", kVersion);
    return 0;
  }
  Params p;
  const int r = parseargs(p, argc, argv, io.console, io.now, io.errout);
  if (r != 0) return exitstatus(r);

  Sequence seq;
  if (!readsequence(p.infile, seq, io.console, io.errout).ok()) return exitstatus(-1);
  if (!p.eqmode() && p.sort == 0 && !leaderpeptide(p, seq).stopped)
    outf(io.errout,
         "warning: %s: the leader peptide has no stop codon inside the leader: the ribosome "
         "runs to the end\n",
         p.infile.c_str());
  OutputFiles files;
  if (!openfiles(p, files, io.console).ok()) return exitstatus(-1);
  const int status = runsimulation(p, seq, programsinks(p, files, io), io.limits).exitcode;
  if (!files.close(p, io.console).ok() && status == 0) return exitstatus(-1);
  return status;
}

}  // namespace tolvane
