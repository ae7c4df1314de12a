// tolvane-view: one run, or the runs of one point of a sweep, as a
// self-contained HTML page, with the events or the occupancies as a table.
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/params.h"
#include "report/replacefile.h"
#include "sweep/records.h"
#include "view/runs.h"

namespace {

using namespace tolvane;
using namespace tolvane::view;

constexpr int kBadInput = 1;   // a file or record is bad, or an output cannot be written
constexpr int kBadUsage = 2;   // the command line is bad
constexpr int kSimFailed = 3;  // a simulation ended with an error

void complain(const std::string& message) {
  std::fprintf(stderr, "tolvane-view: %s\n", message.c_str());
}

constexpr const char* kFooter = R"(
One run:    tolvane-view leader.seq --conc C --seed S -o run.html [--tsv run.tsv]
  simulates exactly  tolvane -Z1 -SV<S> -C<C> <model options> leader.seq  (the page
  prints that command); --tsv writes one row per event.
Many runs:  tolvane-view leader.seq --conc C --runs N [--seed B] -o point.html
  simulates the runs of the point (leader, C) of  tolvane-sweep leader.seq --runs N
  --seed B  (with --grid, of a sweep over that list), with the sweep's seeds; --tsv
  writes the occupancy table; --replay K runs open in the one-run view.
Several amino acids:  --conc THR=0.1,ILE=2 --seed S  is  tolvane -Z1 -SV<S> -C0.1 -DTHR
  -D2ILE:2 ...; with --runs N, give the sweep's --grid THR=LIST --grid ILE=LIST too.

Model options: everything after -- goes to tolvane's own parser (tolvane -H lists
them), e.g.  -- -KN1 -LAPO30. -C, -Z, -SV, -D, -J, -R and the output options are set
here or refused, as in tolvane-sweep.

Exit status: 0 done; 1 bad input file or record, or an output cannot be written;
2 bad command line; 3 a simulation failed.)";

// The defaults carry meaning: runs == 0 selects the one-run mode, and seed == -1 stands for a seed
// that was not given. The seed is 64 bits wide so that a number too large for one run can be read
// and then refused with a clear message.
struct Cli {
  std::string file, leader, conc, aa, output, tsv;
  std::vector<std::string> grids;
  int64_t seed = -1;
  int runs = 0, replay = 20, threads = 0;
  size_t maxframes = 5000;
  bool quiet = false;
  std::vector<std::string> model;
};

// Writes text to path ("-": standard output) under a temporary name that is
// renamed over path only when complete.
bool writetext(const std::string& path, const std::string& text) {
  auto write = [&](FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); };
  // The flush brings out errors that buffering would otherwise hide until after success was
  // reported.
  if (path == "-") return write(stdout) && std::fflush(stdout) == 0;
  struct stat before {};
  // Must be asked before anything is written, since afterwards the path exists in either case and
  // the permissions step below could not tell a new file from a replaced one.
  const bool existed = ::stat(path.c_str(), &before) == 0;
  if (existed && !S_ISREG(before.st_mode)) {  // a device or a pipe: written as it is
    FILE* f = std::fopen(path.c_str(), "w");
    const bool ok = f && write(f);
    // The order of the tests matters: a null f is never closed, while an open one is closed even
    // when the write failed. An error that shows only at closing counts as a failed write.
    if (!f || std::fclose(f) != 0 || !ok) {
      complain(path + ": write failed");
      return false;
    }
    return true;
  }
  Replacement out(path);
  if (!out.ok()) {
    complain(path + ": cannot open for writing");
    return false;
  }
  // The commit is tried only after the full text has been written.
  if (!write(out.file()) || !out.commit()) {
    complain(path + ": write failed");
    return false;
  }
  // A new file gets the permissions of any file made with the umask.
  if (!existed) {
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the file gets 0644. The mask belongs to the whole process, so no other thread
    // should create files at this moment.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::chmod(path.c_str(), 0666 & ~mask);
  }
  return true;
}

// Runs in a fixed order: split the arguments at --, parse and check the options, fill a Request,
// then prepare, render and write. Errors in the command line return before prepare is called, so
// no output is touched by then.
int viewmain(int argc, char** argv) {
  Cli c;
  std::vector<char*> own;
  for (int k = 0; k < argc; ++k) {
    // Only the first -- divides the line; a later one is passed on among the model words. The
    // parser sees just the part before it, so model options cannot be mistaken for options of this
    // program.
    if (k > 0 && std::string(argv[k]) == "--") {
      for (int j = k + 1; j < argc; ++j) c.model.push_back(argv[j]);
      break;
    }
    own.push_back(argv[k]);
  }

  CLI::App app{
      "tolvane-view: one run, or the runs of one point, as a self-contained HTML page: the "
      "transcript growing with the polymerase, the ribosome behind it, the structure at "
      "each event; or how often each helix is present over many runs.\n"
      "tolvane-view [OPTIONS] FILE -o PAGE.html [-- TOLVANE-MODEL-OPTIONS...]",
      "tolvane-view"};
  app.set_version_flag("--version", std::string("tolvane-view ") + kVersion);
  app.add_option("FILE", c.file, "FASTA or single-line sequence file (- is standard input)")
      ->required();
  app.add_option("--leader", c.leader, "the record to show (needed when FILE holds several)");
  app.add_option("--conc", c.conc,
                 "the concentration (-C; default tolvane's, 0.5); of a sweep over several amino "
                 "acids, AA=C of each in its --grid order: THR=0.1,ILE=2");
  app.add_option("--seed", c.seed,
                 "one run: its seed (-SV, default 2024); many runs: the sweep's --seed "
                 "(default 2024)");
  app.add_option("--runs", c.runs, "many runs: how many (the sweep's --runs)")
      ->check(CLI::PositiveNumber);
  // Each --grid takes exactly one value, so a FILE after it is not swallowed, and repeated ones
  // are collected rather than refused.
  app.add_option("--grid", c.grids,
                 "many runs: the sweep's --conc list the point belongs to (its seeds depend "
                 "on it; default the sweep's default grid), or each of its --grid AA=LIST")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--threads", c.threads, "many runs: threads that simulate them (0: all cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, 256));
  app.add_option("--aa", c.aa, "regulating amino acids of a record without aa= (default TRP)");
  app.add_option("--replay", c.replay, "many runs: how many of them open in the one-run view")
      ->capture_default_str()
      ->check(CLI::Range(0, 1000));
  // The lower limit of 2 leaves room for both the first and the last frame, which shownframes
  // keeps when it thins a run.
  app.add_option("--max-frames", c.maxframes,
                 "frames a run shows at most (longer runs are thinned; the table has every event)")
      ->capture_default_str()
      ->check(CLI::Range(static_cast<size_t>(2), static_cast<size_t>(1000000)));
  app.add_option("-o,--output", c.output, "the HTML page to write (- is standard output)")
      ->required();
  app.add_option("--tsv", c.tsv, "the table: one row per event, or the occupancies");
  app.add_flag("--quiet", c.quiet, "no warnings");
  app.footer(kFooter);

  try {
    app.parse(static_cast<int>(own.size()), own.data());
  } catch (const CLI::CallForHelp& e) {
    // CLI11 reports help and version through exceptions derived from ParseError, so these two
    // handlers must come before the general one, or a request for help would end as a usage error.
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    complain(e.what() + std::string(" (tolvane-view --help shows the options; tolvane's "
                                    "model options go after --)"));
    return kBadUsage;
  }
  if (c.runs == 0) {
    if (!c.grids.empty()) {
      complain("--grid belongs to many runs (--runs)");
      return kBadUsage;
    }
    // The default has to be filled in before the range check, which would refuse -1. The range
    // also makes the later cast to int32_t exact.
    if (c.seed == -1) c.seed = 2024;
    if (c.seed < 1 || c.seed > INT32_MAX || c.seed == kNoSeed) {
      complain("--seed must be 1..2147483647 and not " + std::to_string(kNoSeed) +
               " (tolvane's \"take the clock\")");
      return kBadUsage;
    }
  } else if (c.seed < -1) {
    // In many-runs mode 0 is a valid seed and -1 still means not given, so only lower values are
    // refused.
    complain("--seed must be at least 0");
    return kBadUsage;
  }
  // ("-" as input and output are standard input and standard output.)
  if (c.file != "-" && (c.output == c.file || (!c.tsv.empty() && c.tsv == c.file))) {
    complain("an output would overwrite the input file " + c.file);
    return kBadUsage;
  }
  // This also refuses "-" for both, which would mix the page and the table on standard output.
  if (!c.tsv.empty() && c.tsv == c.output) {
    complain("-o and --tsv name the same file " + c.tsv);
    return kBadUsage;
  }

  Request r;
  r.file = c.file;
  r.leader = c.leader;
  r.conc = c.conc;
  r.model = c.model;
  r.runs = c.runs;
  // An entry with '=' goes to r.grids and a plain list to r.grid. A plain list must be the only
  // --grid: "0.1,1" alone is accepted, but next to "THR=0.1,1" it is a usage error.
  for (const std::string& g : c.grids) {
    if (g.find('=') != std::string::npos) {
      r.grids.push_back(g);
    } else if (c.grids.size() > 1) {
      complain("--grid " + g + ": one --conc list, or an AA=LIST for each amino acid");
      return kBadUsage;
    } else {
      r.grid = g;
    }
  }
  // One run takes its seed as it is, while many runs take it as the base. Without --seed the
  // many-runs mode leaves r.base at the Request's own default.
  if (c.runs == 0)
    r.seed = static_cast<int32_t>(c.seed);
  else if (c.seed >= 0)
    r.base = static_cast<uint64_t>(c.seed);
  // Has its own handler so that the message names --aa and the status is that of a bad command
  // line, whatever problem the error carries.
  try {
    if (!c.aa.empty()) r.aa = sweep::parseaminoacids(c.aa);
  } catch (const sweep::SweepError& e) {
    complain(std::string("--aa: ") + e.what());
    return kBadUsage;
  }

  r.maxframes = c.maxframes;
  r.replay = c.replay;
  r.threads = c.threads;
  try {
    const Prepared p = prepare(r);
    // Warnings go out before render, so they are seen even when rendering throws.
    if (!c.quiet)
      for (const std::string& w : p.warnings) complain("warning: " + w);
    const Rendered out = render(p, r);
    // The page is written first; if that fails the table is not attempted.
    if (!writetext(c.output, out.page)) return kBadInput;
    if (!c.tsv.empty() && !writetext(c.tsv, out.table)) return kBadInput;
    return 0;
  } catch (const sweep::SweepError& e) {
    complain(e.what());
    // Problems other than usage and simulation share the status for bad input.
    switch (e.problem) {
      case sweep::Problem::usage: return kBadUsage;
      case sweep::Problem::simulation: return kSimFailed;
      default: return kBadInput;
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return viewmain(argc, argv); }
