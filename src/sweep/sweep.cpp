// The sweep: planning the units, the thread pool, and the rows in order.
//
// Sections: refused options; makeplan; the pool; run and sweep.
#include "sweep/sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "sweep/tables.h"

namespace tolvane::sweep {

// --------------------------------------------------------- refused options

std::string refusal(const std::string& word) {
  const bool slash = !word.empty() && word[0] == '/' && word.find('/', 1) == std::string::npos;
  if (word.empty() || (word[0] != '-' && !slash))
    return "\"" + word +
           "\" after --: only tolvane's model options go there (input files go "
           "before --)";
  if (word == "-?" || word == "/?" || word == "-h" || word == "-H" || word == "/h" || word == "/H")
    return word + " asks tolvane for its help text: run tolvane -H";
  std::string key = word.substr(1);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  auto starts = [&](const char* k) { return key.rfind(k, 0) == 0; };
  const std::string dash = word.substr(0, 1);
  if (starts("AL") || starts("CZ")) return "";
  if (starts("A"))
    return dash +
           "A appends to tolvane's report, which tolvane-sweep does not write (its "
           "outputs are --tsv, --summary, --runs-tsv and --svg)";
  if (starts("C")) return dash + "C is set by --conc";
  if (starts("D2") || starts("D3"))
    return dash + key.substr(0, 2) + " is set by --aa or by a record's aa= tag";
  if (starts("D")) return dash + "D is set by --aa or by a record's aa= tag";
  if (starts("JF") || starts("JI"))
    return dash + key.substr(0, 2) +
           " only matters in equilibrium mode (-J), which is not a sweep: "
           "run tolvane -J on one leader";
  if (starts("J"))
    return dash + "J (equilibrium mode) is not a sweep: run tolvane -J on one leader";
  if (starts("OI") || starts("OR"))
    return dash + key.substr(0, 2) + " shapes tolvane's report, which tolvane-sweep does not write";
  if (starts("OH") || starts("OL"))
    return dash + key.substr(0, 2) +
           " shapes the HTML trajectory, which tolvane-sweep does not "
           "write: run tolvane -OH on one point";
  if (starts("O"))
    return dash +
           "O shapes tolvane's report, which tolvane-sweep does not write: --runs-tsv "
           "gives one row per run";
  if (starts("R")) return dash + "R lists helices without simulating: run tolvane -R";
  if (starts("SV")) return dash + "SV is set by --seed: every unit's seed is derived from it";
  if (starts("Z")) return dash + "Z is set by --runs (and --block)";
  return "";
}

// ----------------------------------------------------------------- makeplan

namespace {

int threadcount(int asked, size_t work) {
  size_t n =
      asked > 0 ? static_cast<size_t>(asked) : std::max(1u, std::thread::hardware_concurrency());
  n = std::min({n, static_cast<size_t>(kMaxThreads), std::max<size_t>(work, 1)});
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
      break;
    }
  }
  if (out.empty()) throw SweepError("cannot start a worker thread");
  return out;
}

// Every leader's helix model, built once without runs: a leader that
// cannot be simulated is refused before anything runs.
void checkmodels(const Plan& plan, int threads) {
  std::vector<std::string> why(plan.leaders.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next++) < plan.leaders.size();)
      why[k] = checkmodel(plan.base, plan.leaders[k].seq);
  };
  for (std::thread& t : startthreads(threadcount(threads, plan.leaders.size()), work)) t.join();
  for (size_t k = 0; k < why.size(); ++k) {
    if (why[k].empty()) continue;
    const Record& r = plan.leaders[k].record;
    std::string msg =
        r.file + ": record " + std::to_string(r.index) + " \"" + r.name + "\": " + why[k];
    if (why[k].find("too many helices") != std::string::npos)
      msg += " (over 500 candidate helices: a larger -H or a smaller -LMAX narrows the search)";
    throw SweepError(msg);
  }
}

}  // namespace

std::vector<std::string> Plan::arguments(const Unit& u) const {
  std::vector<std::string> args = model;
  const Leader& l = leaders[u.leader];
  args.insert(args.end(), l.aaoptions.begin(), l.aaoptions.end());
  args.push_back("-C" + grid[u.conc].text);
  args.push_back("-Z" + std::to_string(u.runs));
  args.push_back("-SV" + std::to_string(u.seed));
  return args;
}

Plan makeplan(const std::vector<Record>& records, const SweepConfig& config) {
  Plan plan;
  if (config.runs < 1) throw SweepError("--runs must be at least 1", Problem::usage);
  if (config.block < 0)
    throw SweepError("--block must be at least 1 (or 0: a whole point)", Problem::usage);
  if (records.empty()) throw SweepError("no leader to simulate");
  plan.grid = config.grid.empty() ? parsegrid(kDefaultGrid) : config.grid;
  plan.runs = config.runs;
  plan.keepruns = config.keepruns;
  plan.model = config.model;

  // tolvane's options: each must be usable here and accepted by tolvane's
  // own parser, alone and together.
  for (const std::string& w : config.model) {
    const std::string why = refusal(w);
    if (!why.empty()) throw SweepError(why, Problem::usage);
    Params p;
    if (parsemodel(p, {w}, nullptr) != 0)
      throw SweepError("model option " + w + " is refused by tolvane's parser (see tolvane -H)",
                       Problem::usage);
  }
  if (!config.model.empty() && parsemodel(plan.base, config.model, nullptr) != 0)
    throw SweepError("the model options are refused by tolvane's parser together", Problem::usage);
  if (config.model.empty()) plan.base = Params{};
  if (plan.base.conc0 == 0 && plan.grid.front().value == 0)
    throw SweepError(
        "--conc 0 with -CZ0 leaves the ribosome's rate at a regulating codon "
        "undefined (0/0)",
        Problem::usage);

  std::vector<std::string> defaultaa = config.aa;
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
    for (size_t k = 0; k < l.aa.size(); ++k)
      l.aaoptions.push_back(std::string(k == 0 ? "-D" : k == 1 ? "-D2" : "-D3") + l.aa[k]);
    std::string message;
    if (!encodeleader(r.letters, l.seq, message))
      throw SweepError(r.file + ": record " + std::to_string(r.index) + " \"" + r.name +
                       "\": " + message);
    if (!hasregulatingcodon(r.letters, l.aa, plan.base.ribstart)) {
      std::string names;
      for (const std::string& a : l.aa) names += (names.empty() ? "" : " or ") + a;
      plan.warnings.push_back("leader " + r.name + " (" + r.file +
                              "): its peptide has no codon of " + names +
                              " before its stop codon: the ribosome cannot stall there");
    }
    plan.leaders.push_back(std::move(l));
  }

  checkmodels(plan, config.threads);

  const int block = config.block == 0 || config.block > config.runs ? config.runs : config.block;
  const int blocks = (config.runs + block - 1) / block;
  plan.unitsperpoint = static_cast<size_t>(blocks);
  for (size_t li = 0; li < plan.leaders.size(); ++li) {
    for (size_t ci = 0; ci < plan.grid.size(); ++ci) {
      for (int b = 0; b < blocks; ++b) {
        Unit u;
        u.leader = li;
        u.conc = ci;
        u.block = b;
        u.runs = std::min(block, config.runs - b * block);
        u.seed = unitseed(config.seed, plan.leaders[li].record.name, static_cast<int>(ci), b,
                          config.commonseed);
        plan.units.push_back(u);
      }
    }
  }
  return plan;
}

// ----------------------------------------------------------------- the pool

namespace {

using Clock = std::chrono::steady_clock;

// Everything the workers touch; shared, so that workers left running after
// an interruption never outlive what they read.
struct Pool {
  Plan plan;
  std::mutex m;
  std::condition_variable workcv;  // a worker may take the next unit
  std::condition_variable donecv;  // a unit is done
  size_t next = 0;                 // next unit to hand out
  size_t front = 0;                // first unit not yet gathered
  size_t window = 0;               // units that may run ahead of front
  std::vector<std::optional<UnitOutcome>> done;
  size_t ndone = 0;
  long long runsdone = 0;
  bool stop = false;
  std::optional<size_t> failed;  // the first unit that failed
  explicit Pool(const Plan& p) : plan(p), done(p.units.size()) {}
};

UnitOutcome compute(const Plan& plan, const Unit& u) {
  Params p;
  const std::vector<std::string> args = plan.arguments(u);
  if (parsemodel(p, args, nullptr) != 0) {
    UnitOutcome bad;
    bad.ok = false;
    bad.message = "tolvane's parser refuses the unit's options";
    return bad;
  }
  return simulateunit(p, plan.leaders[u.leader].seq, plan.keepruns, plan.limits);
}

void worker(std::shared_ptr<Pool> pool) {
  std::unique_lock lock(pool->m);
  while (true) {
    pool->workcv.wait(lock, [&] {
      return pool->stop || pool->next >= pool->plan.units.size() ||
             pool->next < pool->front + pool->window;
    });
    if (pool->stop || pool->next >= pool->plan.units.size()) return;
    if (pool->failed && pool->next > *pool->failed) return;  // nothing after it is written
    const size_t k = pool->next++;
    lock.unlock();
    UnitOutcome out = compute(pool->plan, pool->plan.units[k]);
    lock.lock();
    if (!out.ok && (!pool->failed || *pool->failed > k)) pool->failed = k;
    pool->runsdone += pool->plan.units[k].runs;
    pool->done[k] = std::move(out);
    ++pool->ndone;
    pool->donecv.notify_all();
  }
}

Row makerow(const Plan& plan, size_t first, std::vector<UnitOutcome>& outs) {
  const Unit& u0 = plan.units[first];
  const Leader& l = plan.leaders[u0.leader];
  Row row;
  row.leader = l.record.name;
  row.length = static_cast<int>(l.record.letters.size());
  for (const std::string& a : l.aa) row.aa += (row.aa.empty() ? "" : ",") + a;
  row.conc = plan.grid[u0.conc];
  row.conc0 = plan.base.conc0;
  row.generator = plan.base.generator;
  row.model = modeltext(plan.model);
  for (size_t k = 0; k < outs.size(); ++k) {
    const Unit& u = plan.units[first + k];
    UnitOutcome& o = outs[k];
    row.runs += u.runs;
    row.terminated += o.Y;
    row.R += o.R;
    row.S += o.S;
    row.X += o.X;
    row.iterations += o.I;
    row.seeds.push_back(u.seed);
    for (size_t r = 0; r < o.runs.size(); ++r)
      row.details.push_back(RunRow{u.seed, static_cast<int>(r), std::move(o.runs[r])});
  }
  return row;
}

std::string describe(const Plan& plan, const Unit& u, const std::string& message) {
  return "leader " + plan.leaders[u.leader].record.name + " at conc " + plan.grid[u.conc].text +
         " (seed " + std::to_string(u.seed) + "): the simulation failed: " + message;
}

}  // namespace

// ------------------------------------------------------------- run and sweep

SweepResult run(const Plan& plan, int threads, const SweepHooks& hooks) {
  SweepResult result;
  auto pool = std::make_shared<Pool>(plan);
  const size_t nunits = plan.units.size();
  const auto nthreads = static_cast<size_t>(threadcount(threads, nunits));
  // Finished units wait for the ones before them; this bounds how many.
  pool->window = std::max<size_t>(8 * nthreads, 2 * plan.unitsperpoint);

  long long runstotal = 0;
  for (const Unit& u : plan.units) runstotal += u.runs;
  const auto start = Clock::now();
  auto lastprogress = start;

  std::vector<std::thread> workers =
      startthreads(static_cast<int>(nthreads), [pool] { worker(pool); });

  auto finish = [&](bool detach) {
    {
      std::lock_guard g(pool->m);
      pool->stop = true;
    }
    pool->workcv.notify_all();
    for (std::thread& w : workers) {
      if (detach)
        w.detach();
      else
        w.join();
    }
  };

  std::unique_lock lock(pool->m);
  while (true) {
    // Gather the complete points at the front, in order.
    std::vector<Row> ready;
    std::optional<std::string> failure;
    while (pool->front < nunits) {
      const size_t n = plan.unitsperpoint;
      if (pool->failed && *pool->failed < pool->front + n) {
        // the point of the failed unit: its later units are never run
        const size_t k = *pool->failed;
        failure = describe(plan, plan.units[k], pool->done[k]->message);
        break;
      }
      bool complete = true;
      for (size_t k = pool->front; k < pool->front + n; ++k) complete = complete && pool->done[k];
      if (!complete) break;
      std::vector<UnitOutcome> outs;
      for (size_t k = pool->front; k < pool->front + n; ++k) {
        outs.push_back(std::move(*pool->done[k]));
        pool->done[k].reset();
      }
      ready.push_back(makerow(plan, pool->front, outs));
      pool->front += n;
    }
    const bool all = pool->front >= nunits;
    Progress pr{pool->ndone, nunits, pool->runsdone, runstotal, 0};
    lock.unlock();
    pool->workcv.notify_all();

    for (Row& row : ready) {
      ++result.rowsdone;
      if (hooks.onrow)
        hooks.onrow(std::move(row));
      else
        result.rows.push_back(std::move(row));
    }
    if (failure) {
      finish(false);
      throw SweepError(*failure, Problem::simulation);
    }
    const auto now = Clock::now();
    pr.seconds = std::chrono::duration<double>(now - start).count();
    if (hooks.onprogress &&
        (all || std::chrono::duration<double>(now - lastprogress).count() >= hooks.interval)) {
      hooks.onprogress(pr);
      lastprogress = now;
    }
    if (all) break;
    if (hooks.stop && hooks.stop()) {
      result.interrupted = true;
      finish(true);
      return result;
    }
    lock.lock();
    pool->donecv.wait_for(lock, std::chrono::milliseconds(100));
  }
  finish(false);
  return result;
}

SweepResult sweep(const std::vector<Record>& records, const SweepConfig& config,
                  const SweepHooks& hooks) {
  const Plan plan = makeplan(records, config);
  if (hooks.onwarning)
    for (const std::string& w : plan.warnings) hooks.onwarning(w);
  return run(plan, config.threads, hooks);
}

}  // namespace tolvane::sweep
