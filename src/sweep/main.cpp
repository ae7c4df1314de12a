// tolvane-sweep: attenuation curves for many leaders, on all cores.
//
// Sections: the command line; outputs; progress; main.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/params.h"
#include "sweep/grid.h"
#include "sweep/records.h"
#include "sweep/svg.h"
#include "sweep/sweep.h"
#include "sweep/tables.h"

namespace {

using namespace tolvane::sweep;

// Exit statuses.
constexpr int kBadInput = 1;   // a file or record is bad, or an output cannot be written
constexpr int kBadUsage = 2;   // the command line is bad
constexpr int kSimFailed = 3;  // a simulation ended with an error
// An interruption exits with 128 + the signal (130 for Ctrl-C).

// The one thing a signal handler may touch.
volatile sig_atomic_t gsignal = 0;

extern "C" void onsignal(int sig) {
  gsignal = sig;
  // A second Ctrl-C ends the program at once.
  signal(sig, SIG_DFL);
}

void complain(const std::string& message) {
  std::fprintf(stderr, "tolvane-sweep: %s\n", message.c_str());
}

// ---------------------------------------------------------- the command line

constexpr const char* kFooter = R"(
Model options: everything after -- goes to tolvane's own parser and means exactly
what it means there (tolvane -H lists them), e.g.  -- -LAPO30 -KN1 -CZ2 -N3
Refused there, because tolvane-sweep sets them or writes no such output:
-C (--conc), -Z (--runs), -SV (--seed), -D -D2 -D3 (--aa or aa= tags), -A, -J -JF -JI,
-R, -O -OH -OI -OR -OL.

Input: FASTA (several records, wrapped lines, either case, T or U) or tolvane's
single-line file. A header may name the regulating amino acids:
  >hisL aa=HIS        >thrL aa=THR,ILE   (as -D, -D2, -D3)

Seeds: run r (from 0) of a leader at concentration index c (from 0) has the seed
  h = splitmix64(--seed); h = splitmix64(h ^ fnv1a64(leader name));
  h = splitmix64(h ^ c)   (left out with --common-seed);
  h = splitmix64(h ^ r); seed = h >> 33, drawn again (h = splitmix64(h))
  while it is 0 or 20061954, and is exactly
  tolvane -Z1 -SV<seed> -C<conc> <model options> -D<aa> leader.seq .
  A row is the sum of its runs, whatever --threads and --block.

Table columns (TSV): leader length aa conc conc0 runs terminated p_term ci_low
ci_high (95% Wilson) stall_regulating stall_stop stall_other (final ribosome
mark r, s, x) mean_iterations generator (-N) seed (--seed, the base of the run seeds)
model (the options after --, normalised; empty for the defaults) version.

Summary: a leader responds when its test of homogeneity over the points (Pearson's
chi-square, or the exact test for small expected counts), Holm-adjusted over the
leaders, is below --alpha; only then are its switch concentration and 95% bootstrap
interval given and drawn (the formulas: man tolvane-sweep, STATISTICS).

Exit status: 0 done; 1 bad input file or record, a leader without helices, or an
output cannot be written (nothing simulated); 2 bad command line; 3 a simulation failed; 130 interrupted
by Ctrl-C (143 by SIGTERM): the tables then hold the complete rows only.)";

struct Cli {
  std::vector<std::string> files;
  std::string conc = kDefaultGrid;
  int64_t runs = 1000;
  int64_t block = 0;
  uint64_t seed = kDefaultSeed;
  bool commonseed = false;
  int threads = 0;
  std::string aa;
  std::string tsv, summary, runstsv, svg;
  bool progress = false, quiet = false;
  std::vector<std::string> model;
  double alpha = kDefaultAlpha;
  std::string title, size;
};

// ------------------------------------------------------------------- outputs

struct Output {
  std::string name;  // empty: standard output
  FILE* f = nullptr;
};

bool openoutput(Output& o, const std::string& name) {
  o.name = name;
  o.f = std::fopen(name.c_str(), "w");
  if (!o.f) {
    complain(name + ": cannot open for writing (" + std::strerror(errno) + ")");
    return false;
  }
  return true;
}

bool put(Output& o, const std::string& text) {
  if (!o.f) return true;
  std::fwrite(text.data(), 1, text.size(), o.f);
  return std::fflush(o.f) == 0 && !std::ferror(o.f);
}

bool closeoutput(Output& o) {
  if (!o.f) return true;
  bool ok = std::fflush(o.f) == 0 && !std::ferror(o.f);
  if (o.f != stdout) ok = std::fclose(o.f) == 0 && ok;
  o.f = nullptr;
  if (!ok) complain((o.name.empty() ? std::string("standard output") : o.name) + ": write failed");
  return ok;
}

// ------------------------------------------------------------------ progress

std::string clock(double secs) {
  const long s = static_cast<long>(secs + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

struct ProgressLine {
  bool on = false, tty = false;
  double lastprinted = -1e9;
  bool shown = false;
  void show(const Progress& p) {
    if (!on) return;
    if (!tty && p.pointsdone < p.points && (p.runsdone == 0 || p.seconds - lastprinted < 2)) return;
    lastprinted = p.seconds;
    const double rate = p.seconds > 0 ? static_cast<double>(p.runsdone) / p.seconds : 0;
    std::string left = "?";
    if (rate > 0) left = clock(static_cast<double>(p.runstotal - p.runsdone) / rate);
    std::fprintf(stderr, "%s%zu/%zu points, %.0f runs/s, %s left%s", tty ? "\r" : "",
                 p.pointsdone, p.points, rate, left.c_str(), tty ? "\033[K" : "\n");
    std::fflush(stderr);
    shown = true;
  }
  void clear() {
    if (on && tty && shown) std::fprintf(stderr, "\r\033[K");
    shown = false;
  }
};

// ---------------------------------------------------------------------- main

int sweepmain(int argc, char** argv) {
  Cli c;
  // Everything after the first "--" is tolvane's.
  std::vector<char*> own;
  for (int k = 0; k < argc; ++k) {
    if (k > 0 && std::string(argv[k]) == "--") {
      for (int j = k + 1; j < argc; ++j) c.model.push_back(argv[j]);
      break;
    }
    own.push_back(argv[k]);
  }

  CLI::App app{
      "tolvane-sweep: termination probability against amino-acid concentration for "
      "many leaders, with 95% Wilson intervals, tables and plots.\n"
      "tolvane-sweep [OPTIONS] FILE... [-- TOLVANE-MODEL-OPTIONS...]",
      "tolvane-sweep"};
  app.set_version_flag("--version", std::string("tolvane-sweep ") + tolvane::kVersion);
  app.add_option("FILE", c.files, "FASTA or single-line sequence files (- is standard input)")
      ->required();
  app.add_option("--conc", c.conc,
                 "concentrations (-C): a list 0,0.1,1 and/or log:FROM:TO:N ranges, e.g. "
                 "0,log:0.01:20:10")
      ->capture_default_str();
  app.add_option("--runs", c.runs, "runs per point")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--block", c.block,
                 "runs per chunk of work (0: chosen by the sweep); changes no result")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  app.add_option("--seed", c.seed, "base seed of the run seeds")->capture_default_str();
  app.add_flag("--common-seed", c.commonseed,
               "the same seeds at every concentration of a leader (common random numbers)");
  app.add_option("--threads", c.threads, "worker threads (0: all cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, kMaxThreads));
  app.add_option("--aa", c.aa,
                 "regulating amino acids of records without aa=, e.g. THR,ILE "
                 "(default TRP)");
  app.add_option("--tsv", c.tsv, "the table of points (default: standard output)");
  app.add_option("--summary", c.summary, "one row per leader: response test, lowest, highest, switch with its interval");
  app.add_option("--runs-tsv", c.runstsv, "one row per run, with the final structure");
  app.add_option("--svg", c.svg, "the plot, one panel per leader");
  app.add_option("--alpha", c.alpha,
                 "level of the response test, Holm-adjusted over the leaders (0 < alpha < 1)")
      ->capture_default_str();
  app.add_option("--title", c.title, "the plot's title");
  app.add_option("--size", c.size, "the plot's size in pixels, WxH (e.g. 1000x800)");
  app.add_flag("--progress", c.progress, "show progress even when standard error is no terminal");
  app.add_flag("--quiet", c.quiet, "no progress line, no warnings");
  app.footer(kFooter);

  try {
    app.parse(static_cast<int>(own.size()), own.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    complain(e.what() + std::string(" (tolvane-sweep --help shows the options; tolvane's "
                                    "model options go after --)"));
    return kBadUsage;
  }

  if (!(c.alpha > 0 && c.alpha < 1)) {
    complain("--alpha must lie between 0 and 1 (exclusive)");
    return kBadUsage;
  }
  PlotOptions plotting;
  plotting.alpha = c.alpha;
  plotting.title = c.title;
  if (!c.size.empty() && !parsesize(c.size, plotting.width, plotting.height)) {
    complain("--size " + c.size + ": give the width and height in pixels, e.g. 1000x800");
    return kBadUsage;
  }

  SweepConfig config;
  config.runs = c.runs;
  config.block = c.block;
  config.seed = c.seed;
  config.commonseed = c.commonseed;
  config.threads = c.threads;
  config.model = c.model;
  config.keepruns = !c.runstsv.empty();
  try {
    config.grid = parsegrid(c.conc);
  } catch (const SweepError& e) {
    complain(e.what());
    return kBadUsage;
  }
  try {
    if (!c.aa.empty()) config.aa = parseaminoacids(c.aa);
  } catch (const SweepError& e) {
    complain(std::string("--aa: ") + e.what());
    return kBadUsage;
  }

  // Every output its own file, none of them an input.
  {
    std::vector<std::pair<std::string, std::string>> outs = {{"--tsv", c.tsv == "-" ? "" : c.tsv},
                                                             {"--summary", c.summary},
                                                             {"--runs-tsv", c.runstsv},
                                                             {"--svg", c.svg}};
    for (size_t i = 0; i < outs.size(); ++i) {
      if (outs[i].second.empty()) continue;
      if (outs[i].second == "-") {
        complain(outs[i].first + " -: only the table of points (--tsv) goes to standard output");
        return kBadUsage;
      }
      for (size_t j = 0; j < i; ++j)
        if (outs[j].second == outs[i].second) {
          complain(outs[j].first + " and " + outs[i].first + " name the same file " +
                   outs[i].second);
          return kBadUsage;
        }
      for (const std::string& f : c.files)
        if (f == outs[i].second) {
          complain(outs[i].first + " " + f + " would overwrite an input file");
          return kBadUsage;
        }
    }
  }

  std::vector<Record> records;
  try {
    records = readinputs(c.files);
  } catch (const SweepError& e) {
    complain(e.what());
    return kBadInput;
  }
  Plan plan;
  try {
    plan = makeplan(records, config);
  } catch (const SweepError& e) {
    complain(e.what());
    return e.problem == Problem::usage ? kBadUsage : kBadInput;
  }
  if (!c.svg.empty()) {
    try {
      checkplotsize(plan.leaders.size(), modeltext(plan.model), plotting);
    } catch (const SweepError& e) {
      complain(e.what());
      return kBadUsage;
    }
  }
  if (!c.quiet)
    for (const std::string& w : plan.warnings) complain("warning: " + w);

  Output tsv, summary, runs, svg;
  if (c.tsv.empty() || c.tsv == "-") {
    tsv.f = stdout;
  } else if (!openoutput(tsv, c.tsv)) {
    return kBadInput;
  }
  if (!c.summary.empty() && !openoutput(summary, c.summary)) return kBadInput;
  if (!c.runstsv.empty() && !openoutput(runs, c.runstsv)) return kBadInput;
  if (!c.svg.empty() && !openoutput(svg, c.svg)) return kBadInput;

  struct sigaction sa {};
  sa.sa_handler = onsignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  ProgressLine progress;
  progress.tty = isatty(STDERR_FILENO) != 0;
  progress.on = !c.quiet && (progress.tty || c.progress);

  bool writeok = put(tsv, pointheader()) && put(runs, runheader());
  std::vector<std::vector<Row>> byleader;  // for summary and plot
  long runsend = runs.f ? std::ftell(runs.f) : 0;  // the runs table's end after the last row
  SweepHooks hooks;
  hooks.onrow = [&](Row&& row) {
    writeok = put(tsv, pointrow(row)) && writeok;
    if (runs.f) runsend = std::ftell(runs.f);
    if (byleader.empty() || byleader.back().front().leader != row.leader) byleader.emplace_back();
    byleader.back().push_back(std::move(row));
  };
  hooks.onruns = [&](const Row& head, std::vector<RunRow>&& rows) {
    writeok = put(runs, runrows(head, rows)) && writeok;
  };
  hooks.onprogress = [&](const Progress& p) { progress.show(p); };
  hooks.stop = [] { return gsignal != 0; };

  int status = 0;
  SweepResult result;
  try {
    result = run(plan, c.threads, hooks);
  } catch (const SweepError& e) {
    progress.clear();
    complain(e.what());
    status = kSimFailed;
  }
  progress.clear();

  // The summary and the plot hold the leaders whose every point is done.
  const size_t points = plan.grid.size();
  if (!byleader.empty() && byleader.back().size() < points) byleader.pop_back();
  std::vector<Analysis> analyses;
  if (summary.f || svg.f) analyses = analyse(byleader, c.alpha);
  if (summary.f) {
    writeok = put(summary, summaryheader()) && writeok;
    for (size_t k = 0; k < byleader.size(); ++k)
      writeok = put(summary, summaryrow(byleader[k], analyses[k])) && writeok;
  }
  if (svg.f) writeok = put(svg, plotsvg(byleader, analyses, plotting)) && writeok;

  // The runs table holds the runs of the complete rows only.
  if (result.interrupted && runs.f && std::fflush(runs.f) == 0)
    writeok = ftruncate(fileno(runs.f), runsend) == 0 && writeok;
  bool closed = true;
  for (Output* o : {&tsv, &summary, &runs, &svg}) closed = closeoutput(*o) && closed;
  if (!writeok && closed) complain("an output could not be written completely");
  if (result.interrupted) {
    complain("interrupted: " + std::to_string(result.rowsdone) + " of " +
             std::to_string(plan.leaders.size() * points) + " rows written");
    std::fflush(stderr);
    // Workers still inside a simulation are left to the end of the process.
    std::_Exit(128 + gsignal);
  }
  if (status != 0) return status;
  return writeok && closed ? 0 : kBadInput;
}

}  // namespace

int main(int argc, char** argv) { return sweepmain(argc, argv); }
