// tolvane-sweep: attenuation curves for many leaders, on all cores.
//
// Sections: the command line; the plan; outputs; progress; running; main.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/params.h"
#include "sweep/grid.h"
#include "sweep/outputs.h"
#include "sweep/records.h"
#include "sweep/resume.h"
#include "sweep/svg.h"
#include "sweep/sweep.h"
#include "sweep/tables.h"

namespace {

using namespace tolvane::sweep;

// Exit statuses.
constexpr int kBadInput = 1;   // a file or record is bad, an output cannot be written, no memory
constexpr int kBadUsage = 2;   // the command line is bad
// Given for a SweepError thrown by the run itself, unless its problem is nomemory, which counts as
// kBadInput.
constexpr int kSimFailed = 3;  // a simulation ended with an error
// An interruption exits with 128 + the signal (130 for Ctrl-C).

// The one thing a signal handler may touch.
volatile sig_atomic_t gsignal = 0;

// The handler just records the signal. The sweep sees it through hooks.stop in runrest, and the
// exit status is computed from the number stored here.
extern "C" void onsignal(int sig) {
  gsignal = sig;
  // A second Ctrl-C ends the program at once.
  signal(sig, SIG_DFL);
}

// Messages go to standard error because the table of points may be going to standard output.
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
  >pyrL aa=none       (no regulating amino acid, as -DNONE: one point, the grid's first)

Several amino acids: --grid THR=0,0.1,1 --grid ILE=0.5,2 runs each leader at every
combination (THR varying fastest); THR is -C, ILE its own -D2ILE:<c>. Every leader
names each varied amino acid in its tag (records without one take them); the
tables then have conc_THR, conc_ILE for conc, the summary one row per curve along
THR (at each ILE), the plot one curve per ILE value in each leader's panel.

Seeds: run r (from 0) of a leader at concentration index c (from 0; with --grid
the product index c = i1 + n1 (i2 + n2 i3) of the grids' value indices) has the seed
  h = splitmix64(--seed); h = splitmix64(h ^ fnv1a64(leader name));
  h = splitmix64(h ^ c)   (left out with --common-seed);
  h = splitmix64(h ^ r); seed = h >> 33, drawn again (h = splitmix64(h))
  while it is 0 or 20061954, and is exactly
  tolvane -Z1 -SV<seed> -C<conc> <model options> -D<aa> leader.seq .
  A row is the sum of its runs, whatever --threads and --block.

Table columns (TSV): leader length aa conc (conc_<AA> for each of several --grid)
conc0 runs terminated p_term ci_low ci_high (95% Wilson) stall_regulating
stall_stop stall_other (final ribosome mark r, s, x) mean_iterations
generator (-N) seed (--seed, the base of the run seeds)
model (the options after --, normalised; empty for the defaults) version.

Summary: a leader responds when its test of homogeneity over the points (Pearson's
chi-square, or the exact test for small expected counts), Holm-adjusted over the
leaders, is below --alpha; only then are its switch concentration and 95% bootstrap
interval given and drawn (the formulas: man tolvane-sweep, STATISTICS).

Precision on demand: --ci-width W runs each point in rounds of --min-runs runs,
in run order, until its 95% Wilson interval is at most W wide or it has
--max-runs runs; the runs column says how many it took.

Outputs are written as NAME.partial (the table of points and the runs table,
locked) or under a temporary name, and renamed when complete. An interrupted
sweep leaves the .partial files: the same command with --resume simulates only
the rows that are missing and ends with the same files as an uninterrupted one.

Exit status: 0 done; 1 bad input file or record, a leader without helices, an
output that cannot be written (the first failed write stops the sweep), or no
memory; 2 bad command line; 3 a simulation failed; 130 interrupted by Ctrl-C
(143 by SIGTERM): the .partial tables then hold the complete rows only.)";

// What the options write into, and the configuration made from it. Seed, counts, grids and size
// arrive as text so that parsecommandline can convert them and name the option in its own
// messages.
struct Cli {
  std::vector<std::string> files;
  std::string conc = kDefaultGrid;
  std::vector<std::string> grids;  // --grid AA=LIST, in order
  int64_t runs = 1000;
  int64_t block = 0;
  // These texts hold the effective defaults: all four are converted after parsing and overwrite
  // runs, block, minruns and maxruns, whether or not the option was given. A new default must be
  // entered here.
  std::string runstext = "1000", blocktext = "0", minrunstext = "100", maxrunstext = "100000";
  std::string seed = std::to_string(kDefaultSeed);
  bool commonseed = false;
  int threads = 0;
  std::string aa;
  std::string tsv, summary, runstsv, svg;
  bool progress = false, quiet = false, resume = false;
  double ciwidth = 0;
  int64_t minruns = 100, maxruns = 100000;
  std::vector<std::string> model;
  double alpha = kDefaultAlpha;
  std::string title, size;
  PlotOptions plotting;
  SweepConfig config;
};

// A seed: a whole number 0..2^64-1, written in decimal.
bool parseseed(const std::string& text, uint64_t& seed) {
  // The largest 64-bit value has 20 digits. The limit also keeps the 128-bit sum below from
  // overflowing, as 20 digits stay under 10^20. Leading zeros count towards it.
  if (text.empty() || text.size() > 20) return false;
  unsigned __int128 v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<unsigned>(ch - '0');
  }
  // Twenty digits can still exceed 64 bits: 18446744073709551616 is refused here, one less is
  // accepted. The seed is left unchanged on failure.
  if (v > UINT64_MAX) return false;
  seed = static_cast<uint64_t>(v);
  return true;
}

// A count of runs: a whole number written in decimal digits, perhaps with
// a minus sign (the plan then says what the least count is).
bool parsecount(const std::string& text, int64_t& count) {
  // Only one leading minus is taken off. "-" leaves an empty text and "--5" leaves "-5", and
  // parseseed refuses both.
  const bool negative = !text.empty() && text[0] == '-';
  uint64_t v = 0;
  // parseseed's range is twice as wide as a signed count's, so the magnitude is limited again.
  // This makes the negation below free of overflow.
  if (!parseseed(text.substr(negative ? 1 : 0), v) || v > static_cast<uint64_t>(INT64_MAX))
    return false;
  count = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

// CLI11's usage line with the model options after "--".
class SweepFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    // CLI11 ends its usage text with line breaks; they are removed so that the addition lands on
    // the same line.
    std::string line = CLI::Formatter::make_usage(app, std::move(name));
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line + " [-- TOLVANE-MODEL-OPTIONS...]\n";
  }
};

// Fills c from the command line; a status to end with, or nothing to go on.
std::optional<int> parsecommandline(int argc, char** argv, Cli& c) {
  // Everything after the first "--" is tolvane's.
  std::vector<char*> own;
  // Splitting before CLI11 sees the words keeps it from reading model options such as -N3 as its
  // own. Index 0 is the program name and is not tested; a second "--" is passed on to the model
  // options like any other word.
  for (int k = 0; k < argc; ++k) {
    if (k > 0 && std::string(argv[k]) == "--") {
      for (int j = k + 1; j < argc; ++j) c.model.push_back(argv[j]);
      break;
    }
    own.push_back(argv[k]);
  }

  // The words before "--" are parsed first, then the combinations of options are checked, and last
  // the texts are converted into c.config. No file is opened in this function.
  CLI::App app{
      "tolvane-sweep: termination probability against amino-acid concentration for "
      "many leaders, with 95% Wilson intervals, tables and plots.",
      "tolvane-sweep"};
  app.formatter(std::make_shared<SweepFormatter>());
  app.set_version_flag("--version", std::string("tolvane-sweep ") + tolvane::kVersion);
  app.add_option("FILE", c.files, "FASTA or single-line sequence files (- is standard input)")
      ->required();
  // The pointers kept for some options let the checks after parsing tell a given option from its
  // default, through count().
  CLI::Option* conc =
      app.add_option("--conc", c.conc,
                     "concentrations (-C): a list 0,0.1,1 and/or log:FROM:TO:N ranges, e.g. "
                     "0,log:0.01:20:10")
          ->capture_default_str();
  // Each --grid takes exactly one word, so a file name that follows it stays a FILE. TakeAll
  // collects the repeated ones in their order, which becomes the order of the axes in
  // config.grids.
  app.add_option("--grid", c.grids,
                 "one amino acid's concentrations, a list as --conc's; repeated, every "
                 "combination (--grid THR=0,0.1,1 --grid ILE=0.5,2); instead of --conc")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("AA=LIST");
  // Bound to a string, not an integer, so that "1e3" reaches parsecount and gets a message of its
  // own.
  CLI::Option* runs = app.add_option("--runs", c.runstext, "runs per point (at most 1000000000)")
                          ->capture_default_str()
                          ->type_name("INT");
  app.add_option("--block", c.blocktext,
                 "runs per chunk of work (0: chosen by the sweep); changes no result")
      ->capture_default_str()
      ->type_name("INT");
  app.add_option("--seed", c.seed, "base seed of the run seeds, 0 to 18446744073709551615")
      ->capture_default_str();
  app.add_flag("--common-seed", c.commonseed,
               "the same seeds at every concentration of a leader (common random numbers)");
  // A value outside the range is refused while CLI11 parses, and so ends in the ParseError handler
  // below.
  app.add_option("--threads", c.threads, "worker threads (0: all cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, kMaxThreads));
  app.add_option("--aa", c.aa,
                 "regulating amino acids of records without aa=, e.g. THR,ILE "
                 "(default: --grid's, or TRP)");
  CLI::Option* width =
      app.add_option("--ci-width", c.ciwidth,
                     "precision on demand: run each point until its 95% interval is at most "
                     "this wide (0 < W < 1)");
  CLI::Option* minruns =
      app.add_option("--min-runs", c.minrunstext, "with --ci-width: runs of each round")
          ->capture_default_str()
          ->type_name("INT");
  CLI::Option* maxruns =
      app.add_option("--max-runs", c.maxrunstext, "with --ci-width: the most runs of a point")
          ->capture_default_str()
          ->type_name("INT");
  app.add_option("--tsv", c.tsv, "the table of points (default: standard output)");
  app.add_option("--summary", c.summary,
                 "one row per leader (per curve with --grid): response test, lowest, highest, "
                 "switch with its interval");
  app.add_option("--runs-tsv", c.runstsv, "one row per run, with its seed and final structure");
  app.add_option("--svg", c.svg, "the plot, one panel per leader");
  app.add_option("--alpha", c.alpha,
                 "level of the response test, Holm-adjusted over the leaders (0 < alpha < 1)")
      ->capture_default_str();
  app.add_option("--title", c.title, "the plot's title");
  app.add_option("--size", c.size, "the plot's size in pixels, WxH (e.g. 1000x800)");
  app.add_flag("--resume", c.resume,
               "go on with the NAME.partial tables an interrupted sweep left (same options)");
  app.add_flag("--progress", c.progress, "show progress even when standard error is no terminal");
  app.add_flag("--quiet", c.quiet, "no progress line, no warnings");
  app.footer(kFooter);

  try {
    // Help and version requests are thrown as exceptions derived from ParseError, so their
    // handlers must stand before the general one. Otherwise --help would be reported as a bad
    // command line.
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
  // Lets each check below print its message and return the status in one statement.
  auto usage = [](const std::string& message) {
    complain(message);
    return kBadUsage;
  };
  // Counts in plain digits ("--runs 1e3" is refused by name, not as a
  // conversion); their ranges are the plan's to check.
  const std::pair<const char*, std::pair<const std::string*, int64_t*>> counts[] = {
      {"--runs", {&c.runstext, &c.runs}},
      {"--block", {&c.blocktext, &c.block}},
      {"--min-runs", {&c.minrunstext, &c.minruns}},
      {"--max-runs", {&c.maxrunstext, &c.maxruns}},
  };
  // The pointers pair each text with the number it fills. A sign passes here, so "--runs -5"
  // becomes -5 and is left for the plan to judge.
  for (const auto& [name, field] : counts)
    if (!parsecount(*field.first, *field.second))
      return usage(
          std::string(name) + " " + *field.first + ": give a whole number in plain digits" +
          (field.first->find_first_of("eE") != std::string::npos ? " (1e3 is written 1000)" : ""));
  // Both options set how many runs a point gets. --runs has a default, so the test asks whether it
  // was typed, not what it holds.
  if (width->count() && runs->count()) return usage("--ci-width and --runs: give one of them");
  if (conc->count() && !c.grids.empty())
    return usage("--conc and --grid: give one of them (--grid AA=LIST for each varied amino acid)");
  if (!width->count() && (minruns->count() || maxruns->count()))
    return usage("--min-runs and --max-runs go with --ci-width");
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well. The
  // test for --alpha has the same form.
  if (width->count() && !(c.ciwidth > 0 && c.ciwidth < 1))
    return usage("--ci-width must lie between 0 and 1 (the width of a 95% interval)");
  // Standard output can't be read back, so there would be no table to go on with. This must come
  // before "-" is turned into an empty name, or the test for "-" would have nothing to find.
  if (c.resume && (c.tsv.empty() || c.tsv == "-"))
    return usage("--resume goes on with the table's NAME.partial: give --tsv NAME");
  if (!(c.alpha > 0 && c.alpha < 1)) return usage("--alpha must lie between 0 and 1 (exclusive)");
  c.plotting.alpha = c.alpha;
  c.plotting.title = c.title;
  // parsesize fills the plot's width and height directly; without --size the defaults of
  // PlotOptions stand.
  if (!c.size.empty() && !parsesize(c.size, c.plotting.width, c.plotting.height))
    return usage("--size " + c.size + ": give the width and height in pixels, e.g. 1000x800");
  for (const auto& [option, name] : std::vector<std::pair<std::string, std::string>>{
           {"--summary", c.summary}, {"--runs-tsv", c.runstsv}, {"--svg", c.svg}})
    if (name == "-") return usage(option + " -: only the table of points (--tsv) goes to standard output");
  // From here on an empty name means standard output, which is what openoutputs and runrest test
  // for.
  if (c.tsv == "-") c.tsv.clear();

  SweepConfig& config = c.config;
  if (!parseseed(c.seed, config.seed))
    return usage("--seed " + c.seed + ": a whole number from 0 to 18446744073709551615");
  config.runs = c.runs;
  config.block = c.block;
  config.commonseed = c.commonseed;
  config.threads = c.threads;
  config.model = c.model;
  // Single runs are kept only when a runs table was asked for.
  config.keepruns = !c.runstsv.empty();
  // Without --ci-width these three fields keep SweepConfig's own defaults, even though c.minruns
  // and c.maxruns have been filled from their texts.
  if (width->count()) {
    config.ciwidth = c.ciwidth;
    config.minruns = c.minruns;
    config.maxruns = c.maxruns;
  }
  try {
    // Either grid or grids is filled, never both: --conc with --grid was refused above, and the
    // default list is parsed only when no --grid was given.
    if (c.grids.empty()) config.grid = parsegrid(c.conc);
    for (const std::string& g : c.grids) config.grids.push_back(parseaxis(g));
  } catch (const SweepError& e) {
    return usage(e.what());
  }
  try {
    if (!c.aa.empty()) config.aa = parseaminoacids(c.aa);
  } catch (const SweepError& e) {
    return usage(std::string("--aa: ") + e.what());
  }
  // Compares the output names with each other and with the input files before anything is opened,
  // so that an output can't replace an input.
  const std::string clash = clashes({{"--tsv", c.tsv},
                                     {"--summary", c.summary},
                                     {"--runs-tsv", c.runstsv},
                                     {"--svg", c.svg}},
                                    c.files);
  if (!clash.empty()) return usage(clash);
  return std::nullopt;
}

// ------------------------------------------------------------------ the plan

// The records read and the plan checked; a status to end with on failure.
std::optional<int> makeplan(const Cli& c, Plan& plan) {
  try {
    const std::vector<Record> records = readinputs(c.files);
    plan = makeplan(records, c.config);
    // Checked before the simulations start, so that an unsuitable --size does not come to light
    // after a long sweep.
    if (!c.svg.empty()) checkplotsize(plan, c.plotting);
  } catch (const SweepError& e) {
    complain(e.what());
    // A SweepError may come from the records or from the options; its problem field decides
    // between status 1 and status 2.
    return e.problem == Problem::usage ? kBadUsage : kBadInput;
  }
  if (!c.quiet)
    for (const std::string& w : plan.warnings) complain("warning: " + w);
  return std::nullopt;
}

// ------------------------------------------------------------------- outputs

struct Outputs {
  // The order in all() matters: failure() returns the first error it finds in that order, and
  // runrest commits the files in it.
  OutputFile tsv, summary, runs, svg;
  std::vector<OutputFile*> all() { return {&tsv, &summary, &runs, &svg}; }
  std::string failure() {
    for (OutputFile* o : all())
      if (!o->error().empty()) return o->error();
    return "";
  }
  // Covers all four files, so callers use it without knowing which of them were opened.
  void abandon() {
    for (OutputFile* o : all()) o->abandon();
  }
};

// Every output opened (nothing under a final name is touched) and, with
// --resume, what the .partial tables already hold; a status on failure.
std::optional<int> openoutputs(const Cli& c, const Plan& plan, Outputs& out, Resumed& resumed) {
  // Once one open fails, ok keeps the later files from being opened, and failure() then reports
  // the one that failed. The last argument is true for the two tables that --resume can continue,
  // false for the summary and the plot.
  bool ok = true;
  if (c.tsv.empty())
    out.tsv.openstdout("--tsv");
  else
    ok = out.tsv.open("--tsv", c.tsv, true);
  if (ok && !c.runstsv.empty()) ok = out.runs.open("--runs-tsv", c.runstsv, true);
  if (ok && !c.summary.empty()) ok = out.summary.open("--summary", c.summary, false);
  if (ok && !c.svg.empty()) ok = out.svg.open("--svg", c.svg, false);
  if (!ok) {
    complain(out.failure());
    out.abandon();
    return kBadInput;
  }
  std::string table, runs;
  if (c.resume) {
    // The tables are read while still untouched. If resumefrom refuses them, for instance because
    // the options differ, the function returns before either has been changed.
    if (!out.tsv.readall(table) || (out.runs.isopen() && !out.runs.readall(runs))) {
      complain(out.failure());
      out.abandon();
      return kBadInput;
    }
    try {
      // A null pointer tells resumefrom that no runs table takes part. Its complaint counts as a
      // usage error, not as a bad file.
      resumed = resumefrom(plan, table, out.runs.isopen() ? &runs : nullptr, c.tsv);
    } catch (const SweepError& e) {
      complain(e.what());
      out.abandon();
      return kBadUsage;
    }
  }
  // Only now is anything emptied or cut back.
  if (!c.tsv.empty()) ok = resumed.tablebytes ? out.tsv.truncate(static_cast<long>(resumed.tablebytes))
                                              : out.tsv.empty() && out.tsv.put(pointheader(plan.varied()));
  else
    ok = out.tsv.put(pointheader(plan.varied()));
  // The same rule as for the table of points: a byte count above zero keeps that much and cuts off
  // the rest, while zero empties the file and writes a new header.
  if (ok && out.runs.isopen())
    ok = resumed.runsbytes ? out.runs.truncate(static_cast<long>(resumed.runsbytes))
                           : out.runs.empty() && out.runs.put(runheader(plan.varied()));
  if (!ok) {
    complain(out.failure());
    out.abandon();
    return kBadInput;
  }
  return std::nullopt;
}

// ------------------------------------------------------------------ progress

std::string clock(double secs) {
  // Adding 0.5 rounds to the nearest second before the split, so 59.6 gives "1:00" and never
  // "0:60". 3725 seconds give "1:02:05".
  const long s = static_cast<long>(secs + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

// On a terminal one line is rewritten in place; elsewhere each report is a line of its own and
// they are thinned out.
struct ProgressLine {
  bool on = false, tty = false;
  // Far enough in the past for the first report to pass the two-second test.
  double lastprinted = -1e9;
  bool shown = false;
  void show(const Progress& p) {
    if (!on) return;
    // Away from a terminal, reports need at least one finished run and two seconds since the last
    // one. The report with all points done is exempt, so the final state is printed.
    if (!tty && p.pointsdone < p.points && (p.runsdone == 0 || p.seconds - lastprinted < 2)) return;
    lastprinted = p.seconds;
    // The remaining time assumes the average rate so far. With 3000 of 9000 runs done in 10
    // seconds the rate is 300 and the rest takes 6000 / 300 = 20 seconds, shown as "0:20".
    const double rate = p.seconds > 0 ? static_cast<double>(p.runsdone) / p.seconds : 0;
    std::string left = "?";
    if (rate > 0) left = clock(static_cast<double>(p.runstotal - p.runsdone) / rate);
    // On a terminal the carriage return goes back to the start of the line and the escape sequence
    // erases what a longer earlier text left behind.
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

// ------------------------------------------------------------------ running

// Runs the rest of the plan into the outputs; the sweep's exit status.
int runrest(const Cli& c, const Plan& plan, Outputs& out, Resumed& resumed) {
  // The handlers are set just before the run, when there are partial tables to preserve and a stop
  // hook that will look at gsignal.
  struct sigaction sa {};
  sa.sa_handler = onsignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  ProgressLine progress;
  progress.tty = isatty(STDERR_FILENO) != 0;
  progress.on = !c.quiet && (progress.tty || c.progress);

  // The rows without their runs, for the summary and the plot.
  std::vector<std::vector<Row>> byleader;
  // A new group starts whenever the leader differs from that of the last group, so rows must
  // arrive leader by leader. back().front() is valid because each new group receives its row at
  // once.
  auto keep = [&](Row&& row) {
    if (byleader.empty() || byleader.back().front().leader != row.leader) byleader.emplace_back();
    byleader.back().push_back(std::move(row));
  };
  // Resumed rows go in first, so new rows of a half-finished leader join the same group.
  for (Row& r : resumed.rows) keep(std::move(r));
  long runsend = out.runs.size();  // the runs table's end after the last complete row
  bool writefailed = false;
  SweepHooks hooks;
  hooks.onrow = [&](Row&& row) {
    // put() stands on the left of || so that it is called for every row, and the flag stays set
    // once any write has failed.
    writefailed = !out.tsv.put(pointrow(row)) || writefailed;
    // The end moves forward only when a point's row arrives. Runs written after it belong to a
    // point without a row and are cut off if the sweep stops there.
    if (out.runs.isopen()) runsend = out.runs.size();
    keep(std::move(row));
  };
  hooks.onruns = [&](const Row& head, std::vector<RunRow>&& rows) {
    writefailed = !out.runs.put(runrows(head, rows)) || writefailed;
  };
  hooks.onprogress = [&](const Progress& p) { progress.show(p); };
  // A signal and a failed write stop the sweep the same way; the code after run() tells them
  // apart.
  hooks.stop = [&] { return gsignal != 0 || writefailed; };

  int status = 0;
  SweepResult result;
  try {
    // The last argument is the number of rows already present. The rows were moved into byleader,
    // but moving elements out leaves the vector's size unchanged.
    result = run(plan, c.threads, hooks, byleader.empty() ? 0 : resumed.rows.size());
  } catch (const SweepError& e) {
    progress.clear();
    complain(e.what());
    status = e.problem == Problem::nomemory ? kBadInput : kSimFailed;
  }
  // The progress line is erased before any message, or the two would share a line on a terminal.
  progress.clear();
  // Tested before the interruption, since a failed write also stops the sweep. Here all outputs
  // are abandoned, the partial tables included.
  if (writefailed) {
    complain(out.failure());
    out.abandon();
    return kBadInput;
  }
  const size_t rows = plan.points();
  size_t done = 0;
  // Counts resumed and new rows together, so the interruption message gives the progress of the
  // whole plan.
  for (const auto& l : byleader) done += l.size();
  if (result.interrupted || status != 0) {
    // The .partial tables keep the complete rows for --resume; the summary
    // and the plot are made only from a whole sweep.
    if (out.runs.isopen() && !out.runs.truncate(runsend)) status = kBadInput;
    out.summary.abandon();
    out.svg.abandon();
    const bool kept = out.tsv.keep() && out.runs.keep();
    if (!kept) complain(out.failure());
    if (result.interrupted) {
      complain("interrupted: " + std::to_string(done) + " of " + std::to_string(rows) +
               " rows written" +
               (c.tsv.empty() ? "" : " to " + c.tsv + ".partial (--resume goes on with it)"));
      // gsignal holds 2 for Ctrl-C and 15 for SIGTERM, which gives 130 and 143.
      return 128 + gsignal;
    }
    return kept ? status : kBadInput;
  }

  // One curve per leader, or per leader and values of the other varied
  // amino acids.
  const std::vector<std::vector<Row>> bycurve = splitcurves(byleader);
  // Analysed once for both the summary and the plot, so they show the same results. The curves go
  // in together because the adjustment of the tests spans them; with neither output wanted the
  // work is skipped.
  const std::vector<Analysis> analyses =
      out.summary.isopen() || out.svg.isopen() ? analyse(bycurve, c.alpha) : std::vector<Analysis>{};
  if (out.summary.isopen()) {
    std::string text = summaryheader(plan.varied());
    // analyses runs parallel to bycurve: entry k belongs to curve k.
    for (size_t k = 0; k < bycurve.size(); ++k) text += summaryrow(bycurve[k], analyses[k]);
    out.summary.put(text);
  }
  if (out.svg.isopen()) out.svg.put(plotsvg(bycurve, analyses, c.plotting));
  bool ok = true;
  // The results of the two puts above are not tested there; their errors surface here through
  // error(), and such a file is not committed. With ok at the end of the expression, every file
  // gets its turn even after one has failed.
  for (OutputFile* o : out.all()) ok = (o->error().empty() && o->commit()) && ok;
  if (!ok) {
    complain(out.failure());
    out.abandon();
    return kBadInput;
  }
  return 0;
}

// ---------------------------------------------------------------------- main

int sweepmain(int argc, char** argv) {
  // A reader that goes away (| head) is a failed write like any other: the
  // sweep stops with its message and removes its temporary files.
  signal(SIGPIPE, SIG_IGN);
  Cli c;
  if (const std::optional<int> end = parsecommandline(argc, argv, c)) return *end;
  Plan plan;
  if (const std::optional<int> end = makeplan(c, plan)) return *end;
  Outputs out;
  Resumed resumed;
  // The outputs are opened after the plan has been accepted, so a bad record or option creates no
  // files.
  if (const std::optional<int> end = openoutputs(c, plan, out, resumed)) return *end;
  return runrest(c, plan, out, resumed);
}

}  // namespace

int main(int argc, char** argv) {
  // Memory can run out at any stage, so it is caught around the whole program and ends with a
  // message and status 1.
  try {
    return sweepmain(argc, argv);
  } catch (const std::bad_alloc&) {
    complain("out of memory");
    return kBadInput;
  }
}
