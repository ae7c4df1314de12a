// The sweep: the plan, the thread pool that hands out chunks of runs, and
// the rows in order.
//
// Sections: refused options; makeplan; the pool; run and sweep.
#include "sweep/sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "driver/options.h"
#include "sweep/tables.h"

namespace tolvane::sweep {

// --------------------------------------------------------- refused options

std::string refusal(const std::string& word) {
  // A leading slash counts as an option mark when no second slash follows, so "/h" is read as an
  // option while a path such as "/data/x.fa" falls through to the message about input files.
  const bool slash = !word.empty() && word[0] == '/' && word.find('/', 1) == std::string::npos;
  if (word.empty() || (word[0] != '-' && !slash))
    return "\"" + word +
           "\" after --: only tolvane's model options go there (input files go "
           "before --)";
  // The help words are answered before the table lookup, so they get their own advice instead of
  // whatever the table would give for them.
  if (word == "-?" || word == "/?" || word == "-h" || word == "-H" || word == "/h" || word == "/H")
    return word + " asks tolvane for its help text: run tolvane -H";
  // What the option is, from tolvane's option table.
  const OptionInfo* o = findoption(word);
  // An unknown word is not refused here. The empty answer means no objection, and makeplan then
  // passes the word to parsemodel, which has the last say.
  if (!o) return "";
  // The mark the user typed, '-' or '/', is kept so that the message shows the option in the same
  // spelling.
  const std::string dash = word.substr(0, 1);
  const std::string key = o->key;
  switch (o->use) {
    case OptionUse::model:
      return "";
    case OptionUse::append:
      return dash +
             "A appends to tolvane's report, which tolvane-sweep does not write (its "
             "outputs are --tsv, --summary, --runs-tsv and --svg)";
    case OptionUse::conc:
      return dash + "C is set by --conc";
    case OptionUse::aminoacid:
      return dash + key + " is set by --aa or by a record's aa= tag";
    case OptionUse::eqmode:
      if (key == "J")
        return dash + "J (equilibrium mode) is not a sweep: run tolvane -J on one leader";
      return dash + key +
             " only matters in equilibrium mode (-J), which is not a sweep: "
             "run tolvane -J on one leader";
    case OptionUse::report:
      if (key == "O")
        return dash +
               "O shapes tolvane's report, which tolvane-sweep does not write: --runs-tsv "
               "gives one row per run";
      return dash + key + " shapes tolvane's report, which tolvane-sweep does not write";
    case OptionUse::html:
      return dash + key +
             " shapes the HTML trajectory, which tolvane-sweep does not "
             "write: run tolvane -OH on one point";
    case OptionUse::listing:
      return dash + "R lists helices without simulating: run tolvane -R";
    case OptionUse::seed:
      return dash + "SV is set by --seed: every run's seed is derived from it";
    case OptionUse::runs:
      return dash + "Z is set by --runs: every run is its own -Z1";
  }
  return "";
}

// ----------------------------------------------------------------- makeplan

namespace {

// Zero or a negative request means one thread per hardware thread; hardware_concurrency may report
// 0, hence the floor of 1. The result is then cut to kMaxThreads and to the amount of work: 8
// asked for 3 items gives 3, and for 0 items gives 1.
int threadcount(int asked, int64_t work) {
  size_t n =
      asked > 0 ? static_cast<size_t>(asked) : std::max(1u, std::thread::hardware_concurrency());
  n = std::min(n, static_cast<size_t>(kMaxThreads));
  if (work < static_cast<int64_t>(n)) n = static_cast<size_t>(std::max<int64_t>(work, 1));
  return static_cast<int>(n);
}

// Starts up to n threads running f; fewer when the system refuses more
// (none: SweepError).
std::vector<std::thread> startthreads(int n, const std::function<void()>& f) {
  std::vector<std::thread> out;
  for (int k = 0; k < n; ++k) {
    try {
      out.emplace_back(f);
    } catch (const std::system_error&) {
      // The threads already started are kept and share the work through f, so a refusal by the
      // system costs speed but not results. An empty list is the one case that fails.
      break;
    }
  }
  if (out.empty()) throw SweepError("cannot start a worker thread");
  return out;
}

std::string recordname(const Record& r) {
  return r.file + ": record " + std::to_string(r.index) + " \"" + r.name + "\"";
}

// Every leader's helix model, built once without runs: a leader that
// cannot be simulated is refused before anything runs.
void checkmodels(const Plan& plan, int threads) {
  struct Why {
    std::string message;
    Status status = Status::ok;
  };
  // One slot per leader, sized before the threads start. Each worker writes just the slots whose
  // index it drew, so the vector needs no lock, and it is read after every thread has been joined.
  std::vector<Why> why(plan.leaders.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic increment gives each leader to exactly one worker; a worker ends when it draws an
    // index past the last leader.
    for (size_t k; (k = next++) < plan.leaders.size();) {
      const LeaderModel m(plan.leaders[k].params, plan.leaders[k].seq);
      why[k] = Why{m.problem(), m.status()};
    }
  };
  const int n = threadcount(threads, static_cast<int64_t>(plan.leaders.size()));
  for (std::thread& t : startthreads(n, work)) t.join();
  // The slots are scanned in input order, so with several bad leaders the error names the first of
  // them, whichever thread finished first.
  for (size_t k = 0; k < why.size(); ++k) {
    if (why[k].status == Status::ok) continue;
    std::string msg = recordname(plan.leaders[k].record) + ": " + why[k].message;
    if (why[k].status == Status::toomanyhelices)
      msg += " (over 500 candidate helices: a larger -H or a smaller -LMAX narrows the search)";
    throw SweepError(msg, why[k].status == Status::nomemory ? Problem::nomemory : Problem::input);
  }
}

}  // namespace

// The product of the axis lengths, that is, the points of one leader that is not single. makeplan
// holds it to kMaxCombinations when grids are given.
size_t Plan::combinations() const {
  size_t n = 1;
  for (const AxisGrid& a : axes) n *= a.values.size();
  return n;
}

// starts holds each leader's first point and, at its end, the total. With starts 0, 5, 6, 11,
// point 5 has its upper bound at entry 2, so it belongs to leader 1 with local index 0. The point
// must be below the total, or the leader found would lie past the last one.
Plan::Where Plan::locate(size_t point) const {
  const auto after = std::upper_bound(starts.begin(), starts.end(), point);
  const auto leader = static_cast<size_t>(after - starts.begin()) - 1;
  return {leader, point - starts[leader]};
}

// Mixed-radix digits of the local index, the first axis running fastest. With axes of 3 and 2
// values, index 4 gives 4 % 3 = 1, then 4 / 3 = 1 and 1 % 2 = 1, so the coordinates are 1 and 1.
std::vector<size_t> Plan::coordinates(size_t index) const {
  std::vector<size_t> out;
  for (const AxisGrid& a : axes) {
    out.push_back(index % a.values.size());
    index /= a.values.size();
  }
  return out;
}

// Empty for a sweep of one axis, even when that axis carries an amino acid's name.
std::vector<std::string> Plan::varied() const {
  std::vector<std::string> out;
  if (axes.size() > 1)
    for (const AxisGrid& a : axes) out.push_back(a.aa);
  return out;
}

// The seed is drawn from the leader's name and its local point index, not from its place in the
// input, the thread or the chunk. Scheduling therefore cannot change a run's result.
int32_t Plan::seedof(size_t leader, size_t index, int64_t run) const {
  return runseed(seed, leaders[leader].record.name, index, static_cast<uint64_t>(run), commonseed);
}

std::string Plan::pointname(size_t index) const {
  const std::vector<size_t> at = coordinates(index);
  if (axes.size() == 1) return "conc " + axes[0].values[at[0]].text;
  std::string out;
  for (size_t j = 0; j < axes.size(); ++j)
    out += (j ? ", " : "") + axes[j].aa + " " + axes[j].values[at[j]].text;
  return out;
}

// The same value as coordinates(index)[0] selects, since the first axis runs fastest, but without
// building the vector.
double Plan::concof(size_t index) const {
  return axes[0].values[index % axes[0].values.size()].value;
}

namespace {

// The value of an amino acid's slot on a varied axis past the first (its own
// concentration), or null.
const Concentration* ownvalue(const Plan& plan, const Leader& l, size_t slot,
                              const std::vector<size_t>& at) {
  // An axis entry of -1 is a fixed amino acid and 0 is the first axis, whose value travels as the
  // general concentration; both give null. A leader with aa=none has no entries at all, which the
  // size test catches.
  if (slot >= l.axis.size() || l.axis[slot] <= 0) return nullptr;
  const auto j = static_cast<size_t>(l.axis[slot]);
  return &plan.axes[j].values[at[j]];
}

}  // namespace

// Starts from the concentrations makeplan stored in the leader's parameters and replaces those on
// a second or third axis by the value at this point. The stored ones are placeholders for varied
// slots and final for the others.
std::array<double, 3> Plan::ownconcs(size_t leader, size_t index) const {
  const Leader& l = leaders[leader];
  std::array<double, 3> own{l.params.aaconc[0], l.params.aaconc[1], l.params.aaconc[2]};
  const std::vector<size_t> at = coordinates(index);
  for (size_t k = 0; k < own.size(); ++k)
    if (const Concentration* c = ownvalue(*this, l, k, at)) own[k] = c->value;
  return own;
}

// Rebuilds one run as tolvane command-line words. Concentrations are given as their grid text
// rather than a reformatted number, and a slot on a later axis gets its value as a suffix:
// "-D2VAL" at 0.5 becomes "-D2VAL:0.5". The first axis needs no suffix because -C carries it.
std::vector<std::string> Plan::arguments(size_t leader, size_t index, int64_t run) const {
  const std::vector<size_t> at = coordinates(index);
  std::vector<std::string> args{"-Z1", "-SV" + std::to_string(seedof(leader, index, run)),
                                "-C" + axes[0].values[at[0]].text};
  args.insert(args.end(), model.begin(), model.end());
  const Leader& l = leaders[leader];
  for (size_t k = 0; k < l.aaoptions.size(); ++k) {
    const Concentration* c = ownvalue(*this, l, k, at);
    args.push_back(l.aaoptions[k] + (c ? ":" + c->text : ""));
  }
  return args;
}

// Checks run from cheap to costly: numbers, grids, model options, each record, total work, and
// last the helix models. Every refusal is thrown as a SweepError before a simulation starts, so a
// caller that gets a Plan back can start running it.
Plan makeplan(const std::vector<Record>& records, const SweepConfig& config) {
  Plan plan;
  const std::string most = std::to_string(kMaxRuns);
  if (config.ciwidth != 0) {
    // Written as a negated range so that a NaN is refused too: it differs from 0, and both
    // comparisons with it are false.
    if (!(config.ciwidth > 0 && config.ciwidth < 1))
      throw SweepError("--ci-width must lie between 0 and 1 (the width of a 95% interval)",
                       Problem::usage);
    if (config.minruns < 1) throw SweepError("--min-runs must be at least 1", Problem::usage);
    if (config.maxruns < config.minruns)
      throw SweepError("--max-runs must be at least --min-runs", Problem::usage);
    if (config.maxruns > kMaxRuns)
      throw SweepError("--max-runs must be at most " + most, Problem::usage);
    // With an interval width set, runs is a ceiling per point and minruns the size of each round;
    // the pool stops a point early once its interval is narrow enough.
    plan.runs = config.maxruns;
    plan.minruns = config.minruns;
    plan.ciwidth = config.ciwidth;
  } else {
    if (config.runs < 1) throw SweepError("--runs must be at least 1", Problem::usage);
    if (config.runs > kMaxRuns) throw SweepError("--runs must be at most " + most, Problem::usage);
    plan.runs = config.runs;
  }
  if (config.block < 0)
    throw SweepError("--block must be at least 1 (or 0: chosen by the sweep)", Problem::usage);
  if (config.block > kMaxChunk)
    throw SweepError("--block must be at most " + std::to_string(kMaxChunk), Problem::usage);
  if (records.empty()) throw SweepError("no leader to simulate");
  if (config.grids.empty()) {
    // Without --grid there is still one axis, with an empty name, so the rest of the code can rely
    // on axes[0] existing.
    plan.axes = {AxisGrid{"", config.grid.empty() ? parsegrid(kDefaultGrid) : config.grid}};
  } else {
    if (config.grids.size() > 3)
      throw SweepError("--grid: at most three amino acids (tolvane's -D, -D2, -D3)",
                       Problem::usage);
    for (size_t j = 0; j < config.grids.size(); ++j) {
      if (config.grids[j].values.empty())
        throw SweepError("--grid " + config.grids[j].aa + ": no concentration", Problem::usage);
      for (size_t k = 0; k < j; ++k)
        if (config.grids[k].aa == config.grids[j].aa)
          throw SweepError("--grid " + config.grids[j].aa + " is given twice", Problem::usage);
    }
    plan.axes = config.grids;
    size_t product = 1;
    for (const AxisGrid& a : plan.axes) {
      // The limit is tested after every factor, so the product is known to be small before the
      // next multiplication.
      product *= a.values.size();
      if (product > kMaxCombinations)
        throw SweepError("--grid: more than " + std::to_string(kMaxCombinations) +
                             " combinations of concentrations",
                         Problem::usage);
    }
  }
  plan.grid = plan.axes[0].values;
  plan.keepruns = config.keepruns;
  plan.model = config.model;
  plan.block = config.block;
  plan.seed = config.seed;
  plan.commonseed = config.commonseed;

  // tolvane's options: each must be usable here and accepted by tolvane's
  // own parser, alone and together.
  for (const std::string& w : config.model) {
    // Each word is tried alone on fresh parameters first, so that the error can name the offending
    // option; the joint parse further down catches words that clash with one another.
    const std::string why = refusal(w);
    if (!why.empty()) throw SweepError(why, Problem::usage);
    Params p;
    if (parsemodel(p, {w}, nullptr) != 0)
      throw SweepError("model option " + w + " is refused by tolvane's parser (see tolvane -H)",
                       Problem::usage);
  }
  // (tolvane without any word prints its help text: no words, the defaults)
  if (!config.model.empty() && parsemodel(plan.base, config.model, nullptr) != 0)
    throw SweepError("the model options are refused by tolvane's parser together", Problem::usage);
  // The check reads the first value of each axis, so it relies on a grid that holds zero having it
  // in front.
  for (const AxisGrid& a : plan.axes)
    if (plan.base.conc0 == 0 && a.values.front().value == 0)
      throw SweepError((a.aa.empty() ? std::string("--conc") : "--grid " + a.aa) +
                           " 0 with -CZ0 leaves the ribosome's rate at a regulating codon "
                           "undefined (0/0)",
                       Problem::usage);

  // Records without aa= take --aa, else the grids' amino acids, else TRP.
  std::vector<std::string> defaultaa = config.aa;
  if (defaultaa.empty())
    for (const AxisGrid& a : config.grids) defaultaa.push_back(a.aa);
  // The names in kAminoAcids stand four characters apart and three are taken: an aacid of 2 would
  // read characters 8 to 10.
  if (defaultaa.empty()) defaultaa.push_back(std::string(kAminoAcids + 4 * Params{}.aacid, 3));
  for (const std::string& a : defaultaa) {
    try {
      (void)parseaminoacids(a);
    } catch (const SweepError& e) {
      throw SweepError(std::string("--aa: ") + e.what(), Problem::usage);
    }
  }

  for (const Record& r : records) {
    Leader l;
    l.record = r;
    l.aa = r.aa.empty() ? defaultaa : r.aa;
    // With aa=none the leader keeps an empty axis list and is marked single, which later gives it
    // one point in starts instead of the whole product.
    const bool none = l.aa == std::vector<std::string>{"NONE"};  // aa=none: -DNONE
    l.single = none;
    if (none) {
      // one point: the first of the product
    } else if (config.grids.empty()) {
      // Without grids the first amino acid follows the general concentration and the others stay
      // fixed, marked -1. The list has at least one entry here, since an empty tag was replaced by
      // the defaults.
      l.axis.assign(l.aa.size(), -1);
      l.axis[0] = 0;  // -C
    } else {
      // The grids' amino acids first, in their order; then the others.
      std::vector<std::string> ordered;
      // The leader's amino acids are reordered so that slot j is axis j, whatever order the tag
      // used. With grids for ILE and VAL, a tag VAL,LEU:2,ILE becomes ILE,VAL,LEU:2 with axes 0, 1
      // and -1. Names are compared without their ":value" part.
      for (size_t j = 0; j < plan.axes.size(); ++j) {
        const std::string& name = plan.axes[j].aa;
        const auto it = std::find_if(l.aa.begin(), l.aa.end(), [&](const std::string& a) {
          return a.substr(0, a.find(':')) == name;
        });
        std::string tag;
        for (const std::string& a : l.aa) tag += (tag.empty() ? "" : ",") + a;
        tag = (r.aa.empty() ? "--aa " : "aa=") + tag;
        if (it == l.aa.end())
          throw SweepError(recordname(r) + ": " + tag + " does not name " + name +
                               ", which --grid varies (name it in the tag, or sweep the "
                               "leader apart)",
                           Problem::usage);
        // The names matched up to the colon, so a difference here means that the tag fixes a
        // concentration for an amino acid the grid is to vary. The two contradict each other and
        // the record is refused.
        if (*it != name)
          throw SweepError(recordname(r) + ": " + tag + " holds " + name +
                               " at a concentration of its own, which --grid varies",
                           Problem::usage);
        ordered.push_back(name);
        l.axis.push_back(static_cast<int>(j));
      }
      for (const std::string& a : l.aa)
        if (std::find(ordered.begin(), ordered.end(), a.substr(0, a.find(':'))) == ordered.end()) {
          ordered.push_back(a);
          l.axis.push_back(-1);
        }
      if (ordered.size() > 3)
        throw SweepError(recordname(r) + ": more than three amino acids with the grids' " +
                             "(tolvane has -D, -D2, -D3)",
                         Problem::usage);
      l.aa = ordered;
    }
    for (size_t k = 0; k < l.aa.size(); ++k)
      l.aaoptions.push_back(std::string(k == 0 ? "-D" : k == 1 ? "-D2" : "-D3") + l.aa[k]);
    std::string message;
    if (!encodeleader(r.letters, l.seq, message))
      throw SweepError(recordname(r) + ": " + message);
    // The model options with the leader's amino acids, set on the record;
    // a varied own concentration is set at each run (its first value here).
    l.params = plan.base;
    // The three amino-acid fields are reached by slot through these pointers into l.params, so
    // they must be taken after plan.base has been copied in and used before l is moved into the
    // plan.
    int* const fields[] = {&l.params.aacid, &l.params.aacid2, &l.params.aacid3};
    for (size_t k = 0; k < l.aa.size() && k < 3; ++k) {
      const size_t colon = l.aa[k].find(':');  // "ILE:2": ILE at its own concentration
      *fields[k] = none ? -1 : aminoacid(l.aa[k].substr(0, colon));
      if (colon != std::string::npos) l.params.aaconc[k] = std::stod(l.aa[k].substr(colon + 1));
      // The placeholder gives checkparams a real grid value to judge; ownconcs puts the value of
      // the point in its place for each run.
      if (k < l.axis.size() && l.axis[k] > 0)
        l.params.aaconc[k] = plan.axes[static_cast<size_t>(l.axis[k])].values.front().value;
    }
    if (const std::vector<ParamProblem> why = checkparams(l.params); !why.empty())
      throw SweepError(recordname(r) + ": " + why.front().message, Problem::usage);
    if (none) {
      // A leader that cannot respond is still simulated, so this is a warning and not an error.
      // pointname(0) can be called already because the axes were set above.
      plan.warnings.push_back("leader " + r.name + " (" + r.file +
                              "): aa=none: no codon regulates it, so the concentration changes "
                              "nothing: it runs at one point (" + plan.pointname(0) + ")");
    } else if (!leaderpeptide(l.params, l.seq).regulating) {
      std::string names;
      for (const std::string& a : l.aa)
        names += (names.empty() ? "" : " or ") + a.substr(0, a.find(':'));
      plan.warnings.push_back("leader " + r.name + " (" + r.file +
                              "): its peptide has no codon of " + names +
                              " before its stop codon: the ribosome cannot stall there");
    }
    plan.leaders.push_back(std::move(l));
  }
  // starts gets one entry more than there are leaders, the last being the total number of points.
  // A single leader advances it by 1, the others by the full product.
  plan.starts.push_back(0);
  for (const Leader& l : plan.leaders)
    plan.starts.push_back(plan.starts.back() + (l.single ? 1 : plan.combinations()));
  // Dividing the limit avoids an overflow in runs times points. With a limit of 100 and 30 points
  // the quotient is 3, so 3 runs pass (90 in all) and 4 are refused (120).
  if (plan.runs > kMaxWork / static_cast<int64_t>(plan.points()))
    throw SweepError("the sweep would take more than " + std::to_string(kMaxWork) +
                         " runs: fewer leaders, concentrations or runs",
                     Problem::usage);

  checkmodels(plan, config.threads);
  return plan;
}

// ----------------------------------------------------------------- the pool

namespace {

using Clock = std::chrono::steady_clock;

// Counts over a set of runs. A worker fills one for its chunk without the lock and merges it into
// the point's tally under the lock, so the merge is the one place where threads meet.
struct Tally {
  int64_t runs = 0, Y = 0, R = 0, S = 0, X = 0, I = 0;
  void add(const OneRun& o) {
    runs += 1;
    Y += o.terminated ? 1 : 0;
    R += o.mark == 'r' ? 1 : 0;
    S += o.mark == 's' ? 1 : 0;
    X += o.mark == 'x' ? 1 : 0;
    I += o.iterations;
  }
  void add(const Tally& t) {
    runs += t.runs;
    Y += t.Y;
    R += t.R;
    S += t.S;
    X += t.X;
    I += t.I;
  }
};

// One point while its runs are under way.
struct Point {
  size_t index = 0;    // the point in the sweep
  size_t leader = 0, local = 0;  // its leader, and its index among the leader's (Plan::locate)
  int64_t target = 0;  // runs decided so far
  int64_t handed = 0;  // runs handed out, from 0
  int64_t done = 0;    // runs finished
  bool closed = false; // target is final
  Tally tally;
  // Chunks may finish out of order. The map sorts them by first run, so the writer can tell
  // whether the next one due has arrived by looking at its first entry.
  std::map<int64_t, std::vector<RunRow>> held;  // finished chunks' run records, by first run
  int64_t emitted = 0;                          // runs whose records went out
  // done == target is not enough while the interval decides: the end of a round may raise the
  // target, so the point must be closed as well.
  bool complete() const { return closed && done == target; }
};

// The runs first to first + n - 1 of one point. The pointer leads into Pool::open and stays valid
// while the chunk is out: a deque's elements do not move when others are added at the back or
// removed at the front, and a point is removed once all its runs are back.
struct Chunk {
  Point* point = nullptr;
  int64_t first = 0, n = 0;
};

struct Failure {
  size_t point = 0;
  int64_t run = 0;
  int32_t seed = 0;
  Status status = Status::ok;
  std::string message;
};

// Everything the workers share. The plan is the caller's: run() joins every
// worker before it returns.
struct Pool {
  const Plan& plan;
  size_t npoints;         // points of the plan
  std::mutex m;
  std::condition_variable workcv;  // there may be work to pick
  std::condition_variable donecv;  // a chunk is done
  // Guarded by m, like the other changing members except the atomic stop, which workers also read
  // between runs. Entry k is point front + k, so removing the first entry and raising front must
  // happen together.
  std::deque<Point> open;  // the points front, front + 1, ... being run
  size_t front = 0;        // first point not yet written
  size_t maxopen = 0;      // points run at once
  size_t held = 0;         // chunks handed out whose run records are not written yet
  size_t maxheld = 0;
  int64_t chunk = 1;       // runs per chunk
  std::vector<double> seconds;  // per leader: time spent in runs, and the runs
  std::vector<int64_t> timed;
  std::atomic<bool> stop{false};
  // The earliest failure seen so far, by point and then by run. It may be replaced while chunks
  // are still out.
  std::optional<Failure> failed;
  int64_t runsdone = 0;
  size_t pointsdone = 0;
  size_t inflight = 0;  // chunks handed out and not yet back
  explicit Pool(const Plan& p)
      : plan(p), npoints(p.points()), seconds(p.leaders.size()), timed(p.leaders.size()) {}

  // After a failure the sweep ends at the failed point: nothing from there on is handed out, while
  // earlier points run to their end so that their rows are still written.
  size_t end() const { return failed ? std::min(failed->point, npoints) : npoints; }
  size_t leaderof(const Point& pt) const { return pt.leader; }

  void openpoints() {
    while (open.size() < maxopen && front + open.size() < end()) {
      Point pt;
      pt.index = front + open.size();
      const Plan::Where w = plan.locate(pt.index);
      pt.leader = w.leader;
      pt.local = w.index;
      // A fixed number of runs is final from the start. Otherwise the point opens with one round
      // of minruns and decide() sets what follows.
      pt.closed = plan.ciwidth == 0;
      pt.target = pt.closed ? plan.runs : std::min(plan.minruns, plan.runs);
      open.push_back(std::move(pt));
    }
  }

  // What a run of the leader costs, as measured; leaders not yet measured
  // come first, the longest first.
  double cost(size_t leader) const {
    // The huge factor puts an unmeasured leader ahead of measured times in seconds, and the length
    // orders such leaders among themselves. Starting long ones early avoids one being left to run
    // alone at the end.
    if (timed[leader] == 0)
      return 1e300 * static_cast<double>(plan.leaders[leader].seq.N + 1) / (kMaxSeq + 1);
    return seconds[leader] / static_cast<double>(timed[leader]);
  }

  // The next chunk for a worker that holds the model of `current` (none:
  // npos): the same leader's when there is one, else the costliest leader's.
  std::optional<Chunk> pick(size_t current) {
    // Call with the lock held, as it changes the shared counters. It opens points first, so that
    // the search sees a full window.
    openpoints();
    Point* best = nullptr;
    // Below any cost, so a leader measured at zero seconds can still be chosen. The comparison is
    // strict, so on a tie the earlier point wins.
    double bestcost = -1;
    for (Point& pt : open) {
      if (pt.index >= end() || pt.handed >= pt.target) continue;
      // Run records held ahead of the first unwritten row are bounded; the
      // front point may go on when nothing of it is out (else nothing could).
      if (plan.keepruns && held >= maxheld && !(pt.index == front && pt.emitted == pt.handed))
        continue;
      const size_t l = leaderof(pt);
      if (l == current) {
        best = &pt;
        break;
      }
      if (const double c = cost(l); c > bestcost) {
        best = &pt;
        bestcost = c;
      }
    }
    if (!best) return std::nullopt;
    Chunk c{best, best->handed, std::min(chunk, best->target - best->handed)};
    // Chunks of a point go out in ascending run order. With 64 runs per chunk and a target of 100,
    // the first takes runs 0 to 63 and the second the remaining 36. Hence, when a run fails, every
    // earlier run of that point is already out or back.
    best->handed += c.n;
    ++inflight;
    if (plan.keepruns) ++held;
    return c;
  }

  // No chunk will be handed out any more.
  bool drained() const {
    if (stop) return true;
    if (front + open.size() < end()) return false;
    // A point whose runs are all handed out but not all back still counts as work, because
    // decide() may raise its target and idle workers must be there to take the new round.
    for (const Point& pt : open)
      if (pt.index < end() && !pt.complete()) return false;
    return true;
  }

  // A point whose round is done decides whether it goes on.
  void decide(Point& pt) {
    // While chunks of the round are still out nothing is decided, so the interval is computed on
    // complete rounds and the outcome does not depend on which chunk finished first.
    if (pt.closed || pt.done != pt.target) return;
    const Interval ci = wilson(pt.tally.Y, pt.tally.runs);
    if (ci.high - ci.low <= plan.ciwidth || pt.target >= plan.runs)
      pt.closed = true;
    else
      pt.target = std::min(pt.target + plan.minruns, plan.runs);
  }
};

void worker(Pool& pool) {
  const Plan& plan = pool.plan;
  size_t current = std::string::npos;
  std::unique_ptr<LeaderModel> model;
  std::unique_lock lock(pool.m);
  while (true) {
    std::optional<Chunk> c;
    // The predicate does the picking itself, under the lock, so a chunk is taken in the same step
    // that finds it. An empty c after the wait means that the pool is drained and the worker may
    // end.
    pool.workcv.wait(lock, [&] { return pool.drained() || (c = pool.pick(current)); });
    if (!c) return;
    Point& pt = *c->point;
    const size_t li = pt.leader, ci = pt.local;
    // The simulation runs unlocked. Until the lock is taken again just the point's index is read,
    // which is fixed once the point is open.
    lock.unlock();

    const auto start = Clock::now();
    std::optional<Failure> failure;
    Tally tally;
    std::vector<RunRow> rows;
    try {
      if (!model || current != li) {
        // The old model is released before the new one is built, so a worker does not hold two at
        // once. current is cleared too and set after success, so it names a leader only while that
        // leader's model exists.
        model.reset();
        current = std::string::npos;
        model = std::make_unique<LeaderModel>(plan.leaders[li].params, plan.leaders[li].seq,
                                              plan.limits);
        current = li;
      }
      const double conc = plan.concof(ci);
      const std::array<double, 3> own = plan.ownconcs(li, ci);
      // stop is looked at between runs, so a worker can leave a chunk half done. Such a chunk is
      // dropped below, where stop is tested before anything is added to the point.
      for (int64_t r = c->first; r < c->first + c->n && !pool.stop; ++r) {
        const int32_t seed = plan.seedof(li, ci, r);
        OneRun o = model->run(seed, conc, own, plan.keepruns);
        if (o.status != Status::ok) {
          failure = Failure{pt.index, r, seed, o.status, std::move(o.message)};
          break;
        }
        tally.add(o);
        if (plan.keepruns) rows.push_back(RunRow{seed, r, std::move(o.d)});
      }
    } catch (const std::bad_alloc&) {
      // Dropping the model gives its memory back. The failure is placed at the run after those
      // counted: a chunk starting at 64 with 3 runs counted reports run 67.
      model.reset();
      current = std::string::npos;
      failure = Failure{pt.index, c->first + tally.runs, plan.seedof(li, ci, c->first + tally.runs),
                        Status::nomemory, "out of memory"};
    }
    // The time includes building the model when the chunk needed one, so a leader's measured cost
    // covers that as well.
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();

    lock.lock();
    --pool.inflight;
    if (pool.stop) return;
    if (failure) {
      // Failures can arrive in any order; keeping the smallest point, then the smallest run, makes
      // the reported one independent of thread timing.
      if (!pool.failed || failure->point < pool.failed->point ||
          (failure->point == pool.failed->point && failure->run < pool.failed->run))
        pool.failed = std::move(failure);
    } else {
      pt.tally.add(tally);
      // Reached only when the whole chunk ran, so the full size is added. A failed chunk is never
      // added, which keeps its point from becoming complete.
      pt.done += c->n;
      pool.runsdone += c->n;
      pool.seconds[li] += secs;
      pool.timed[li] += c->n;
      if (plan.keepruns) pt.held.emplace(c->first, std::move(rows));
      pool.decide(pt);
    }
    pool.donecv.notify_all();
    // Waiting workers must look again, as decide() may have opened a new round or a failure may
    // have drained the pool.
    pool.workcv.notify_all();
  }
}

// A point's row: its leader and concentration, and (when complete) its counts.
Row makerow(const Plan& plan, size_t point, const Tally& t) {
  // Everything but the counts comes from the plan, so the function also serves for a batch of run
  // records, where an empty tally is passed because the point may still be running.
  const auto [li, index] = plan.locate(point);
  const Leader& l = plan.leaders[li];
  Row row;
  row.leader = l.record.name;
  row.length = static_cast<int>(l.record.letters.size());
  for (const std::string& a : l.aa) row.aa += (row.aa.empty() ? "" : ",") + a;
  const std::vector<size_t> at = plan.coordinates(index);
  row.conc = plan.axes[0].values[at[0]];
  if (plan.axes.size() > 1)
    for (size_t j = 0; j < plan.axes.size(); ++j) row.concs.push_back(plan.axes[j].values[at[j]]);
  row.conc0 = plan.base.conc0;
  row.generator = plan.base.generator;
  row.model = modeltext(plan.model);
  row.seed = plan.seed;
  row.runs = t.runs;
  row.terminated = t.Y;
  row.R = t.R;
  row.S = t.S;
  row.X = t.X;
  row.iterations = t.I;
  return row;
}

SweepError failureerror(const Plan& plan, const Failure& f) {
  const auto [li, index] = plan.locate(f.point);
  const std::string where = "leader " + plan.leaders[li].record.name + " at " +
                            plan.pointname(index) + " (run " + std::to_string(f.run) + ", seed " +
                            std::to_string(f.seed) + ")";
  if (f.status == Status::nomemory)
    return SweepError(where + ": out of memory (" + f.message + ")", Problem::nomemory);
  return SweepError(where + ": the simulation failed: " + f.message, Problem::simulation);
}

}  // namespace

// ------------------------------------------------------------- run and sweep

SweepResult run(const Plan& plan, int threads, const SweepHooks& hooks, size_t first) {
  SweepResult result;
  Pool pool(plan);
  // Points before first are skipped without running, which lets a caller continue a sweep partway.
  // A first past the end is cut to the number of points, and the sweep then finishes without a
  // row.
  pool.front = std::min(first, pool.npoints);
  // The most that can be run. With an interval width set, points may close early and the runs done
  // stay below it.
  const int64_t runstotal = static_cast<int64_t>(pool.npoints - pool.front) * plan.runs;
  const auto nthreads = static_cast<size_t>(threadcount(threads, runstotal));
  pool.maxopen = std::max<size_t>(64, 16 * nthreads);
  pool.maxheld = 16 * nthreads;
  // Small chunks keep every thread busy to the end; a chunk of runs of one
  // leader costs what its runs cost (the worker keeps the model).
  const int64_t round = plan.ciwidth > 0 ? std::min(plan.minruns, plan.runs) : plan.runs;
  // About four chunks per thread in each round, held between 1 and 64 runs. With 4 threads, 1000
  // runs give 1000 / 16 = 62 per chunk; with 8 threads, 10 runs give 0, which is raised to 1.
  pool.chunk = plan.block > 0 ? plan.block
                              : std::clamp<int64_t>(round / static_cast<int64_t>(4 * nthreads),
                                                    1, 64);

  const auto start = Clock::now();
  auto lastprogress = start;
  std::vector<std::thread> workers;
  // Ends the workers on every way out. It must be called without the lock, which it takes itself
  // and which the workers need in order to leave. Setting stop under the lock keeps a worker from
  // missing the wake-up between its test and its wait.
  auto finish = [&] {
    {
      std::lock_guard g(pool.m);
      pool.stop = true;
    }
    pool.workcv.notify_all();
    for (std::thread& w : workers) w.join();
  };
  workers = startthreads(static_cast<int>(nthreads), [&pool] { worker(pool); });

  std::unique_lock lock(pool.m);
  while (true) {
    // Gather what is complete at the front, in order: a point's runs, then
    // its row, then the next point's.
    struct Ready {
      size_t point = 0;
      std::vector<RunRow> runs;  // a batch of runs, or (none) the point's row
      std::optional<Row> row;
    };
    std::vector<Ready> ready;
    // Only the front point is ever written from. A later point that is already complete waits,
    // which keeps the output in plan order for any number of threads.
    while (!pool.open.empty() && pool.front < pool.end()) {
      Point& f = pool.open.front();
      // A chunk goes out when it starts at the first run not yet emitted. With runs 0 to 63 out, a
      // chunk at 128 is held until the one at 64 has come. Each chunk gathered also frees a place
      // under maxheld.
      while (!f.held.empty() && f.held.begin()->first == f.emitted) {
        auto node = f.held.extract(f.held.begin());
        f.emitted += static_cast<int64_t>(node.mapped().size());
        ready.push_back(Ready{f.index, std::move(node.mapped()), std::nullopt});
        --pool.held;
      }
      if (!f.complete()) break;
      ready.push_back(Ready{f.index, {}, makerow(plan, f.index, f.tally)});
      pool.open.pop_front();
      ++pool.front;
      ++pool.pointsdone;
    }
    // (the first failure in output order is known when no chunk is out)
    const bool failedhere = pool.failed && pool.front >= pool.failed->point && pool.drained() &&
                            pool.inflight == 0;
    const bool all = pool.front >= pool.npoints;
    Progress pr{pool.pointsdone, pool.npoints - std::min(first, pool.npoints), pool.runsdone,
                runstotal, 0};
    // The hooks run without the lock, so slow output does not hold up the workers. They are woken
    // first, since written rows may have made room for new points or held chunks.
    lock.unlock();
    pool.workcv.notify_all();

    for (Ready& r : ready) {
      if (!r.row) {
        if (hooks.onruns) hooks.onruns(makerow(plan, r.point, Tally{}), std::move(r.runs));
        continue;
      }
      ++result.rowsdone;
      if (hooks.onrow)
        hooks.onrow(std::move(*r.row));
      else
        result.rows.push_back(std::move(*r.row));
    }
    if (failedhere) {
      // The workers are joined before the throw: they use the pool, which the exception destroys,
      // and destroying a thread that is still joinable ends the program.
      finish();
      throw failureerror(plan, *pool.failed);
    }
    const auto now = Clock::now();
    pr.seconds = std::chrono::duration<double>(now - start).count();
    // Reports are spaced by the interval, except that the last pass reports regardless, so the
    // caller sees the final state.
    if (hooks.onprogress &&
        (all || std::chrono::duration<double>(now - lastprogress).count() >= hooks.interval)) {
      hooks.onprogress(pr);
      lastprogress = now;
    }
    if (all) break;
    // Asked on every pass, after the finished rows have gone out. On a stop those rows stay
    // delivered and the work under way is discarded.
    if (hooks.stop && hooks.stop()) {
      result.interrupted = true;
      finish();
      return result;
    }
    lock.lock();
    // The wait has no predicate, so a notice sent while the hooks ran would be missed. The 50 ms
    // limit covers that, and keeps progress and the stop hook served while long chunks run.
    pool.donecv.wait_for(lock, std::chrono::milliseconds(50));
  }
  finish();
  return result;
}

SweepResult sweep(const std::vector<Record>& records, const SweepConfig& config,
                  const SweepHooks& hooks) {
  // The plan lives here until run() has joined its workers, which hold a reference to it. Warnings
  // go out before the first run, so they reach the user even if the sweep is stopped.
  const Plan plan = makeplan(records, config);
  if (hooks.onwarning)
    for (const std::string& w : plan.warnings) hooks.onwarning(w);
  return run(plan, config.threads, hooks);
}

}  // namespace tolvane::sweep
