// The compiled part of the Python module `tolvane`: one simulation, the
// sweep, and the record reader, on the same library calls as the programs.
// The interpreter lock is released while a simulation or a sweep runs.
//
// Sections: helpers; simulate; records; sweep; the module.
#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/simulation.h"
#include "sweep/grid.h"
#include "sweep/records.h"
#include "sweep/stats.h"
#include "sweep/svg.h"
#include "sweep/sweep.h"

namespace py = pybind11;

namespace tolvane {
namespace {

// ----------------------------------------------------------------- helpers

// A memory stream for what the option parser prints.
class Capture {
 public:
  Capture() : f_(open_memstream(&buf_, &size_)) {}
  ~Capture() {
    if (f_) std::fclose(f_);
    std::free(buf_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  FILE* file() const { return f_; }
  // The printed lines joined into one line ("a\n\nb\n" gives "a; b").
  std::string oneline() {
    if (!f_) return "";
    std::fflush(f_);
    std::string out, line;
    for (size_t k = 0; k <= size_; ++k) {
      if (k == size_ || buf_[k] == '\n') {
        if (!line.empty()) out += (out.empty() ? "" : "; ") + line;
        line.clear();
      } else {
        line += buf_[k];
      }
    }
    return out;
  }

 private:
  char* buf_ = nullptr;
  size_t size_ = 0;
  FILE* f_ = nullptr;
};

// ---------------------------------------------------------------- simulate

// The result of one simulation: tolvane's summary counts and its runs.
struct Simulation {
  int terminated = 0, antiterminated = 0;  // Y, N
  int overruns = 0;                        // O
  long long iterations = 0;                // I
  int R = 0, S = 0, X = 0;                 // final ribosome mark
  double simtime = 0;
  int32_t seed = 0;
  std::vector<RunRecord> runs;

  int count() const { return terminated + antiterminated; }
  double p() const { return count() ? static_cast<double>(terminated) / count() : 0; }
  sweep::Interval ci() const { return sweep::wilson(terminated, count()); }
};

std::string summaryline(const Simulation& r) {
  char buf[256];
  const sweep::Interval ci = r.ci();
  std::snprintf(buf, sizeof buf,
                "P(termination)=%5.3f (Y=%d N=%d O=%d I=%lld R=%d S=%d X=%d) 95%% CI %.3f-%.3f "
                "runs=%d seed=%d",
                r.p(), r.terminated, r.antiterminated, r.overruns, r.iterations, r.R, r.S, r.X,
                ci.low, ci.high, r.count(), static_cast<int>(r.seed));
  return buf;
}

// Parses the option words (already checked by the Python side) and runs one
// simulation with no output. Bad options or a bad sequence raise ValueError
// with tolvane's own message, an internal error of the engine RuntimeError
// with its console line. maxplus lowers the engine's plus-neighbour
// capacity (for tests that force that error).
Simulation simulate(const std::string& letters, const std::vector<std::string>& args,
                    int maxplus) {
  Params p;
  {
    Capture console;
    if (parseoptions(p, args, console.file()) != 0) {
      std::string message = console.oneline();
      // Name the words the parser refuses on their own.
      std::string bad;
      for (const std::string& w : args) {
        Params alone;
        if (parseoptions(alone, {w}, nullptr) != 0) bad += (bad.empty() ? "" : " ") + w;
      }
      if (!bad.empty()) message += " (" + bad + ")";
      throw py::value_error(message);
    }
  }
  Sequence seq;
  std::string why;
  if (!encodesequence(letters, seq, why)) throw py::value_error(why);

  SimResult r;
  {
    py::gil_scoped_release unlocked;
    EngineLimits limits;
    limits.maxplus = maxplus;
    r = runsimulation(p, seq, Sinks{}, limits);
  }
  if (r.status == Status::nomemory) throw std::bad_alloc();
  if (r.status == Status::internal) throw std::runtime_error(r.message);
  if (r.status != Status::ok) throw py::value_error(r.message);

  Simulation s;
  s.terminated = r.Y;
  s.antiterminated = r.N;
  s.overruns = r.O;
  s.iterations = r.I;
  s.R = r.R;
  s.S = r.S;
  s.X = r.X;
  s.simtime = r.simtime;
  s.seed = r.seed;
  s.runs = std::move(r.runs);
  return s;
}

// ----------------------------------------------------------------- records

template <class F>
auto guarded(F&& f) {
  try {
    return f();
  } catch (const sweep::SweepError& e) {
    throw py::value_error(e.what());
  }
}

// ------------------------------------------------------------------- sweep

py::dict rowdict(const sweep::Row& r) {
  py::dict d;
  const sweep::Interval ci = r.ci();
  d["leader"] = r.leader;
  d["length"] = r.length;
  d["aa"] = r.aa;
  d["conc"] = r.conc.value;
  d["conc0"] = r.conc0;
  d["runs"] = r.runs;
  d["terminated"] = r.terminated;
  d["p_term"] = r.p();
  d["ci_low"] = ci.low;
  d["ci_high"] = ci.high;
  d["stall_regulating"] = r.R;
  d["stall_stop"] = r.S;
  d["stall_other"] = r.X;
  d["mean_iterations"] = r.runs ? static_cast<double>(r.iterations) / r.runs : 0.0;
  d["generator"] = r.generator;
  if (r.seeds.size() == 1)
    d["seed"] = r.seeds.front();
  else
    d["seed"] = r.seeds;
  d["model"] = r.model;
  d["version"] = kVersion;
  return d;
}

// tolvane-sweep's checks of a whole sweep, nothing simulated: raises
// ValueError with its message.
sweep::Plan makeplan(const std::vector<sweep::Record>& records, const std::string& grid, int runs,
                     int block, uint64_t seed, bool commonseed, const std::string& aa,
                     const std::vector<std::string>& model) {
  return guarded([&] {
    sweep::SweepConfig config;
    config.grid = sweep::parsegrid(grid.empty() ? sweep::kDefaultGrid : grid);
    if (!aa.empty()) config.aa = sweep::parseaminoacids(aa);
    config.runs = runs;
    config.block = block;
    config.seed = seed;
    config.commonseed = commonseed;
    config.model = model;
    return sweep::makeplan(records, config);
  });
}

py::list runsweep(const std::vector<sweep::Record>& records, const std::string& grid, int runs,
                  int block, uint64_t seed, bool commonseed, int threads, const std::string& aa,
                  const std::vector<std::string>& model) {
  const sweep::Plan plan = makeplan(records, grid, runs, block, seed, commonseed, aa, model);
  for (const std::string& w : plan.warnings)
    if (PyErr_WarnEx(PyExc_UserWarning, w.c_str(), 1) != 0) throw py::error_already_set();

  sweep::SweepHooks hooks;
  hooks.stop = [] {
    // Ctrl-C in the interpreter stops the sweep.
    py::gil_scoped_acquire locked;
    return PyErr_CheckSignals() != 0;
  };
  sweep::SweepResult result;
  {
    py::gil_scoped_release unlocked;
    result = guarded([&] { return sweep::run(plan, threads, hooks); });
  }
  if (result.interrupted) {
    if (!PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  py::list rows;
  for (const sweep::Row& r : result.rows) rows.append(rowdict(r));
  return rows;
}

// Table rows (dicts with the table's columns) by leader, as the program
// keeps them for its summary and plot.
std::vector<std::vector<sweep::Row>> byleader(const py::list& rows) {
  std::vector<std::vector<sweep::Row>> out;
  for (const py::handle& h : rows) {
    const py::dict d = py::reinterpret_borrow<py::dict>(h);
    sweep::Row r;
    r.leader = py::cast<std::string>(d["leader"]);
    r.length = py::cast<int>(d["length"]);
    r.aa = py::cast<std::string>(d["aa"]);
    r.conc.value = py::cast<double>(d["conc"]);
    r.conc.text = sweep::decimal(r.conc.value);
    r.conc0 = py::cast<double>(d["conc0"]);
    r.runs = py::cast<int>(d["runs"]);
    r.terminated = py::cast<int>(d["terminated"]);
    if (d.contains("model") && !d["model"].is_none()) r.model = py::cast<std::string>(d["model"]);
    if (out.empty() || out.back().front().leader != r.leader) out.emplace_back();
    out.back().push_back(std::move(r));
  }
  return out;
}

// The plot of tolvane-sweep --svg from table rows: the same document as the
// program draws for the same rows.
std::string plot(const py::list& rows, const std::string& title, double width, double height,
                 double alpha) {
  const std::vector<std::vector<sweep::Row>> leaders = byleader(rows);
  for (const auto& l : leaders)
    if (l.size() != leaders.front().size())
      throw py::value_error("every leader needs the same concentrations to be plotted");
  sweep::PlotOptions options;
  options.title = title;
  options.width = width;
  options.height = height;
  options.alpha = alpha;
  return guarded([&] { return sweep::plotsvg(leaders, options); });
}

// The summary of tolvane-sweep --summary from table rows.
std::string summary(const py::list& rows, double alpha) {
  const std::vector<std::vector<sweep::Row>> leaders = byleader(rows);
  const std::vector<sweep::Analysis> analyses = sweep::analyse(leaders, alpha);
  std::string out = sweep::summaryheader();
  for (size_t k = 0; k < leaders.size(); ++k) out += sweep::summaryrow(leaders[k], analyses[k]);
  return out;
}

}  // namespace
}  // namespace tolvane

// ------------------------------------------------------------------ the module

namespace tolvane {
void bindview(py::module_& m);  // _view.cpp: trajectory and view
}  // namespace tolvane

PYBIND11_MODULE(_tolvane, m) {
  using namespace tolvane;
  m.doc() = "Compiled core of the tolvane module (use the functions of `tolvane`).";
  m.attr("__version__") = kVersion;
  m.attr("DEFAULT_GRID") = sweep::kDefaultGrid;

  py::class_<RunRecord>(m, "Run", "One run: its outcome, the final positions and structure.")
      .def_property_readonly(
          "outcome", [](const RunRecord& r) { return r.terminated ? "T" : "A"; },
          "'T' terminated, 'A' anti-terminated")
      .def_readonly("terminated", &RunRecord::terminated)
      .def_readonly("mark", &RunRecord::mark,
                    "ribosome at the end: 'x' free codon, 'r' regulating codon, 's' stop codon")
      .def_readonly("x", &RunRecord::xwin, "ribosome edge X at the end")
      .def_readonly("y", &RunRecord::ywin, "polymerase position Y at the end")
      .def_readonly("iterations", &RunRecord::iterations)
      .def_readonly("overruns", &RunRecord::overruns)
      .def_readonly("knots", &RunRecord::knots)
      .def_readonly("time", &RunRecord::simtime, "model time of the run")
      .def_readonly("structure", &RunRecord::structure,
                    "final structure in dot-bracket notation ('[]' for pseudoknot stems)")
      .def("__repr__", [](const RunRecord& r) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "<tolvane.Run %s x=%d(%c) y=%d iterations=%d>",
                      r.terminated ? "Terminated" : "Anti-terminated", r.xwin, r.mark, r.ywin,
                      r.iterations);
        return std::string(buf);
      });

  py::class_<Simulation>(m, "Simulation", "The result of tolvane.simulate.")
      .def_readonly("terminated", &Simulation::terminated, "terminated runs (Y)")
      .def_readonly("antiterminated", &Simulation::antiterminated, "anti-terminated runs (N)")
      .def_readonly("overruns", &Simulation::overruns, "overruns of the iteration limit (O)")
      .def_readonly("iterations", &Simulation::iterations, "steps of all runs (I)")
      .def_readonly("stall_regulating", &Simulation::R, "runs ending at a regulating codon (R)")
      .def_readonly("stall_stop", &Simulation::S, "runs ending at the stop codon (S)")
      .def_readonly("stall_other", &Simulation::X, "runs ending elsewhere (X)")
      .def_readonly("time", &Simulation::simtime, "model time of all runs")
      .def_readonly("seed", &Simulation::seed, "the seed used (-SV)")
      .def_readonly("runs", &Simulation::runs, "the per-run records")
      .def_property_readonly("p_term", &Simulation::p, "probability of termination")
      .def_property_readonly(
          "ci_low", [](const Simulation& s) { return s.ci().low; }, "95 % Wilson interval")
      .def_property_readonly(
          "ci_high", [](const Simulation& s) { return s.ci().high; }, "95 % Wilson interval")
      .def("__len__", &Simulation::count)
      .def("__str__", &summaryline)
      .def("__repr__", [](const Simulation& s) { return "<tolvane.Simulation " + summaryline(s) + ">"; });

  py::class_<sweep::Record>(m, "Record", "A leader record: name, sequence, amino acids.")
      .def_readonly("name", &sweep::Record::name)
      .def_readonly("sequence", &sweep::Record::letters)
      .def_readonly("aa", &sweep::Record::aa, "amino acids of the aa= tag (empty: none)")
      .def_readonly("file", &sweep::Record::file)
      .def_readonly("index", &sweep::Record::index, "1-based record number in its file")
      .def("__len__", [](const sweep::Record& r) { return r.letters.size(); })
      .def("__repr__", [](const sweep::Record& r) {
        std::string aa;
        for (const std::string& a : r.aa) aa += (aa.empty() ? " aa=" : ",") + a;
        return "<tolvane.Record " + r.name + aa + " " + std::to_string(r.letters.size()) + " nt>";
      });

  m.def("simulate", &simulate, py::arg("letters"), py::arg("args"),
        py::arg("maxplus") = kMaxPlus);
  m.def(
      "read_inputs",
      [](const std::vector<std::string>& paths) {
        return guarded([&] { return sweep::readinputs(paths); });
      },
      py::arg("paths"));
  m.def("plot_svg", &plot, py::arg("rows"), py::arg("title"), py::arg("width"), py::arg("height"),
        py::arg("alpha"));
  m.def("summary", &summary, py::arg("rows"), py::arg("alpha"));
  m.def("parse_size", [](const std::string& text) {
    double w = 0, h = 0;
    if (!sweep::parsesize(text, w, h))
      throw py::value_error("size " + text + ": give the width and height in pixels, e.g. 1000x800");
    return std::make_pair(w, h);
  });
  m.attr("DEFAULT_ALPHA") = sweep::kDefaultAlpha;
  m.def(
      "check",
      [](const std::vector<sweep::Record>& records, const std::string& grid, int runs, int block,
         uint64_t seed, bool commonseed, const std::string& aa,
         const std::vector<std::string>& model) {
        return makeplan(records, grid, runs, block, seed, commonseed, aa, model).warnings;
      },
      py::arg("records"), py::arg("grid"), py::arg("runs"), py::arg("block"), py::arg("seed"),
      py::arg("common_seed"), py::arg("aa"), py::arg("model"));
  m.def("decimal", &sweep::decimal, py::arg("value"));
  m.def(
      "grid",
      [](const std::string& text) {
        std::vector<double> values;
        for (const sweep::Concentration& c : guarded([&] { return sweep::parsegrid(text); }))
          values.push_back(c.value);
        return values;
      },
      py::arg("text"));
  m.def(
      "read_text",
      [](const std::string& text, const std::string& file) {
        return guarded([&] { return sweep::readrecords(text, file); });
      },
      py::arg("text"), py::arg("file"));
  m.def("sweep", &runsweep, py::arg("records"), py::arg("grid"), py::arg("runs"),
        py::arg("block"), py::arg("seed"), py::arg("common_seed"), py::arg("threads"),
        py::arg("aa"), py::arg("model"));
  bindview(m);
}
