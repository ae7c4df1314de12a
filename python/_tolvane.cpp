// The compiled part of the Python module `tolvane`: one simulation, the
// sweep, and the record reader, on the same library calls as the programs.
// The interpreter lock is released while a simulation or a sweep runs.
//
// Sections: simulate; records; sweep; the module.
#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/simulation.h"
#include "sweep/grid.h"
#include "sweep/records.h"
#include "sweep/stats.h"
#include "sweep/svg.h"
#include "sweep/sweep.h"
#include "sweep/tables.h"

namespace py = pybind11;

namespace tolvane {
namespace {

// ---------------------------------------------------------------- simulate

// The result of one simulation is the engine's own record (SimResult):
// tolvane's summary counts, its runs, and the seed used.
int64_t count(const SimResult& r) { return int64_t{r.Y} + r.N; }
double pterm(const SimResult& r) {
  return count(r) ? static_cast<double>(r.Y) / static_cast<double>(count(r)) : 0;
}
sweep::Interval interval(const SimResult& r) {
  return sweep::wilson(r.Y, static_cast<int>(count(r)));
}

std::string summaryline(const SimResult& r) {
  char buf[256];
  const sweep::Interval ci = interval(r);
  std::snprintf(buf, sizeof buf,
                "P(termination)=%5.3f (Y=%d N=%d O=%lld I=%lld R=%d S=%d X=%d) 95%% CI %.3f-%.3f "
                "runs=%lld seed=%d",
                pterm(r), r.Y, r.N, static_cast<long long>(r.O), static_cast<long long>(r.I), r.R,
                r.S, r.X, ci.low, ci.high, static_cast<long long>(count(r)),
                static_cast<int>(r.seed));
  return buf;
}

// What an option word is to simulate: the use of the option it selects
// ("model", "conc", ...), None for a word that selects none.
std::optional<std::string> optionuse(const std::string& word) {
  const OptionInfo* o = findoption(word);
  if (!o) return std::nullopt;
  switch (o->use) {
    case OptionUse::model:
      return "model";
    case OptionUse::conc:
      return "conc";
    case OptionUse::aminoacid:
      return "aminoacid";
    case OptionUse::runs:
      return "runs";
    case OptionUse::seed:
      return "seed";
    case OptionUse::append:
      return "append";
    case OptionUse::report:
      return "report";
    case OptionUse::html:
      return "html";
    case OptionUse::eqmode:
      return "eqmode";
    case OptionUse::listing:
      return "listing";
  }
  return std::nullopt;
}

// The result of simulate: the engine's record and what it was run with
// (the regulating amino acids as tolvane's report header names them, the
// concentration, the model options as the sweep's tables record them).
struct Simulated : SimResult {
  std::vector<std::string> aa;                      // "THR", "ILE"; empty: -DNONE
  double conc = 0;                                  // -C
  std::vector<std::pair<std::string, double>> concs;  // with own ones: each amino acid's
  std::string model;
};

// One simulation with no output: tolvane's model option words (already
// checked by the Python side to be model options), then the record's
// amino acids (with their own concentrations, own[k] when given, as tolvane's
// -D<name>:<conc>; "NONE" leaves a slot empty, as -DNONE), concentration
// (none: the record's), runs and seed set directly and the whole record checked. A refused
// option, amino acid or concentration raises ValueError with tolvane's
// count of errors and the refused items as tolvane would be given them
// ("1 error(s) in command arguments (-DXYZ)"); a bad sequence raises it with
// tolvane's message; an internal error of the engine raises RuntimeError
// with its console line. maxplus lowers the engine's plus-neighbour
// capacity (for tests that force that error).
Simulated simulate(const std::string& letters, const std::vector<std::string>& options,
                   const std::vector<std::string>& aa,
                   const std::vector<std::optional<double>>& own, std::optional<double> conc,
                   int runs, std::optional<int32_t> seed, int maxplus) {
  Params p;
  int errors = 0;
  std::vector<std::string> refused;
  if (!options.empty()) {
    errors = -parseoptions(p, options, nullptr);
    // Name the words the parser refuses on their own.
    if (errors != 0)
      for (const std::string& w : options) {
        Params alone;
        if (parseoptions(alone, {w}, nullptr) != 0) refused.push_back(w);
      }
  }
  if (aa.empty() || aa.size() > 3) throw py::value_error("aa: one to three amino acids");
  if (!own.empty() && own.size() != aa.size())
    throw py::value_error("aa: one own concentration per amino acid");
  Simulated result;
  int* const fields[] = {&p.aacid, &p.aacid2, &p.aacid3};
  for (size_t k = 0; k < aa.size(); ++k) {
    const std::string option = (k == 0 ? "-D" : k == 1 ? "-D2" : "-D3") + aa[k];
    const int index = aa[k] == "NONE" ? -1 : aminoacid(aa[k]);
    if (index < 0 && aa[k] != "NONE") {
      ++errors;
      refused.push_back(option);
      continue;
    }
    *fields[k] = index;
    if (index >= 0) result.aa.push_back(aminoacidname(index));
    if (own.empty() || !own[k]) continue;
    // The slot's own concentration, refused as the parser refuses -D<name>:<conc>.
    const double c = *own[k];
    Params withown = p;
    withown.aaconc[k] = c;
    if (index < 0 || !(c >= 0) || checkparams(withown).size() > checkparams(p).size()) {
      ++errors;
      refused.push_back(option + ":" + py::cast<std::string>(py::repr(py::float_(c))));
    } else {
      p.aaconc[k] = c;
    }
  }
  // A refused concentration leaves the record's, as the parser's -C would
  // (none given: the record's, as without -C).
  Params withconc = p;
  withconc.conc = conc.value_or(p.conc);
  bool concgood = true;
  for (const ParamProblem& q : checkparams(withconc)) concgood = concgood && q.key != "C";
  if (concgood) {
    p.conc = withconc.conc;
  } else {
    ++errors;
    refused.push_back("-C" + py::cast<std::string>(py::repr(py::float_(withconc.conc))));
  }
  p.runs = runs;
  p.seed = seed ? *seed : kNoSeed;
  errors += static_cast<int>(checkparams(p).size());
  if (errors != 0) {
    std::string message = std::to_string(errors) + " error(s) in command arguments";
    std::string words;
    for (const std::string& w : refused) words += (words.empty() ? "" : " ") + w;
    if (!words.empty()) message += " (" + words + ")";
    throw py::value_error(message);
  }
  Sequence seq;
  std::string why;
  if (!encodesequence(letters, seq, why)) throw py::value_error(why);
  // tolvane's warning, and tolvane-sweep's for a peptide its amino acids
  // cannot reach, as UserWarning.
  const LeaderPeptide peptide = leaderpeptide(p, seq);
  std::vector<std::string> warnings;
  if (!peptide.stopped)
    warnings.push_back(
        "the leader peptide has no stop codon inside the leader: the ribosome runs to the end");
  if (!result.aa.empty() && !peptide.regulating) {
    std::string names;
    for (const std::string& a : result.aa) names += (names.empty() ? "" : " or ") + a;
    warnings.push_back("the leader peptide has no codon of " + names +
                       " before its stop codon: the ribosome cannot stall there");
  }
  for (const std::string& w : warnings)  // at the caller of tolvane.simulate
    if (PyErr_WarnEx(PyExc_UserWarning, w.c_str(), 2) != 0) throw py::error_already_set();

  SimResult r;
  {
    py::gil_scoped_release unlocked;
    EngineLimits limits;
    limits.maxplus = maxplus;
    Sinks sinks;
    // Ctrl-C in the interpreter ends the runs after the one under way.
    sinks.interrupt = [] {
      py::gil_scoped_acquire locked;
      return PyErr_CheckSignals() != 0;
    };
    r = runsimulation(p, seq, sinks, limits);
  }
  if (r.interrupted) {
    if (!PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  if (r.status == Status::nomemory) throw std::bad_alloc();
  if (r.status == Status::internal) throw std::runtime_error(r.message);
  if (r.status != Status::ok) throw py::value_error(r.message);
  static_cast<SimResult&>(result) = std::move(r);
  result.conc = p.conc;
  // With any own concentration, each amino acid's: its own, or -C.
  const int slots[] = {p.aacid, p.aacid2, p.aacid3};
  if (p.aaconc[0] >= 0 || p.aaconc[1] >= 0 || p.aaconc[2] >= 0)
    for (int k = 0; k < 3; ++k)
      if (slots[k] >= 0)
        result.concs.emplace_back(aminoacidname(slots[k]),
                                    p.aaconc[k] >= 0 ? p.aaconc[k] : p.conc);
  result.model = sweep::modeltext(options);
  return result;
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

// A point row as a dict of the table's columns, in the table's order, with
// the exact values the table prints rounded. varied: the plan's varied
// amino acids (conc_<AA> for conc when there are several).
py::dict rowdict(const sweep::Row& r, const std::vector<std::string>& varied) {
  py::dict all;
  const sweep::Interval ci = r.ci();
  all["leader"] = r.leader;
  all["length"] = r.length;
  all["aa"] = r.aa;
  all["conc"] = r.conc.value;
  for (size_t k = 0; k < r.concs.size() && k < varied.size(); ++k)
    all[py::str("conc_" + varied[k])] = r.concs[k].value;
  all["conc0"] = r.conc0;
  all["runs"] = r.runs;
  all["terminated"] = r.terminated;
  all["p_term"] = r.p();
  all["ci_low"] = ci.low;
  all["ci_high"] = ci.high;
  all["stall_regulating"] = r.R;
  all["stall_stop"] = r.S;
  all["stall_other"] = r.X;
  all["mean_iterations"] =
      r.runs ? static_cast<double>(r.iterations) / static_cast<double>(r.runs) : 0.0;
  all["generator"] = r.generator;
  all["seed"] = r.seed;
  all["model"] = r.model;
  all["version"] = kVersion;
  py::dict d;
  for (const std::string& c : sweep::pointcolumns(varied)) d[py::str(c)] = all[py::str(c)];
  return d;
}

// What the module's sweep arguments make of a sweep: tolvane-sweep's
// configuration. grids: (amino acid, list text) pairs, --grid AA=LIST each,
// in place of grid (the --conc text).
struct SweepArguments {
  std::string grid;
  std::vector<std::pair<std::string, std::string>> grids;
  int64_t runs = 0, block = 0;
  uint64_t seed = 0;
  bool commonseed = false;
  std::string aa;
  std::vector<std::string> model;
};

// tolvane-sweep's checks of a whole sweep, nothing simulated: raises
// ValueError with its message.
sweep::Plan makeplan(const std::vector<sweep::Record>& records, const SweepArguments& a) {
  return guarded([&] {
    sweep::SweepConfig config;
    if (a.grids.empty())
      config.grid = sweep::parsegrid(a.grid.empty() ? sweep::kDefaultGrid : a.grid);
    for (const auto& [name, list] : a.grids)
      config.grids.push_back(sweep::parseaxis(name + "=" + list));
    if (!a.aa.empty()) config.aa = sweep::parseaminoacids(a.aa);
    config.runs = a.runs;
    config.block = a.block;
    config.seed = a.seed;
    config.commonseed = a.commonseed;
    config.model = a.model;
    return sweep::makeplan(records, config);
  });
}

// The sweep's columns and rows (dicts, as rowdict).
py::tuple runsweep(const std::vector<sweep::Record>& records, const SweepArguments& a,
                   int threads) {
  const sweep::Plan plan = makeplan(records, a);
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
  const std::vector<std::string> varied = plan.varied();
  py::list rows;
  for (const sweep::Row& r : result.rows) rows.append(rowdict(r, varied));
  const py::list columns = py::cast(sweep::pointcolumns(varied));
  if (result.interrupted) {
    // KeyboardInterrupt with the complete rows attached (its `rows`, and
    // their `columns`).
    PyErr_Clear();
    py::object error = py::module_::import("builtins").attr("KeyboardInterrupt")(
        "interrupted: " + std::to_string(result.rowsdone) + " of " +
        std::to_string(plan.points()) + " rows complete (in the exception's rows)");
    error.attr("rows") = rows;
    error.attr("columns") = columns;
    PyErr_SetObject(PyExc_KeyboardInterrupt, error.ptr());
    throw py::error_already_set();
  }
  return py::make_tuple(columns, rows);
}

// The varied amino acids of table rows: the names of their conc_<AA>
// columns (empty: one, in conc).
std::vector<std::string> variedof(const py::list& rows) {
  std::vector<std::string> out;
  if (rows.empty()) return out;
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(rows[0])) {
    const std::string k = py::cast<std::string>(key);
    if (k.rfind("conc_", 0) == 0 && k != "conc_min" && k != "conc_max") out.push_back(k.substr(5));
  }
  return out;
}

// A column of a table row; a row without it raises ValueError naming it.
template <class T>
T field(const py::dict& d, const std::string& column, size_t row) {
  if (!d.contains(column))
    throw py::value_error("rows: row " + std::to_string(row + 1) + " has no column " + column +
                          " (every row needs the columns of the first)");
  return py::cast<T>(d[py::str(column)]);
}

// Table rows (dicts with the table's columns) by leader, as the program
// keeps them for its summary and plot.
std::vector<std::vector<sweep::Row>> byleader(const py::list& rows,
                                              const std::vector<std::string>& varied) {
  std::vector<std::vector<sweep::Row>> out;
  for (size_t k = 0; k < rows.size(); ++k) {
    const py::dict d = py::reinterpret_borrow<py::dict>(rows[k]);
    sweep::Row r;
    r.leader = field<std::string>(d, "leader", k);
    r.length = field<int>(d, "length", k);
    r.aa = field<std::string>(d, "aa", k);
    for (const std::string& a : varied) {
      const double v = field<double>(d, "conc_" + a, k);
      r.concs.push_back({v, sweep::decimal(v)});
    }
    if (varied.empty())
      r.conc.value = field<double>(d, "conc", k);
    else
      r.conc = r.concs[0];
    r.conc.text = sweep::decimal(r.conc.value);
    r.conc0 = field<double>(d, "conc0", k);
    r.runs = field<int64_t>(d, "runs", k);
    r.terminated = field<int64_t>(d, "terminated", k);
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
  const std::vector<std::vector<sweep::Row>> curves =
      sweep::splitcurves(byleader(rows, variedof(rows)));
  sweep::PlotOptions options;
  options.title = title;
  options.width = width;
  options.height = height;
  options.alpha = alpha;
  return guarded([&] { return sweep::plotsvg(curves, options); });
}

// The summary of tolvane-sweep --summary from table rows.
std::string summary(const py::list& rows, double alpha) {
  const std::vector<std::string> varied = variedof(rows);
  const std::vector<std::vector<sweep::Row>> curves = sweep::splitcurves(byleader(rows, varied));
  const std::vector<sweep::Analysis> analyses = sweep::analyse(curves, alpha);
  std::string out = sweep::summaryheader(varied);
  for (size_t k = 0; k < curves.size(); ++k) out += sweep::summaryrow(curves[k], analyses[k]);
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

  py::class_<Simulated>(m, "Simulation", "The result of tolvane.simulate.")
      .def_readonly("terminated", &SimResult::Y, "terminated runs (Y)")
      .def_readonly("antiterminated", &SimResult::N, "anti-terminated runs (N)")
      .def_readonly("overruns", &SimResult::O, "overruns of the iteration limit (O)")
      .def_readonly("iterations", &SimResult::I, "steps of all runs (I)")
      .def_readonly("stall_regulating", &SimResult::R, "runs ending at a regulating codon (R)")
      .def_readonly("stall_stop", &SimResult::S, "runs ending at the stop codon (S)")
      .def_readonly("stall_other", &SimResult::X, "runs ending elsewhere (X)")
      .def_readonly("time", &SimResult::simtime, "model time of all runs")
      .def_readonly("seed", &SimResult::seed, "the seed used (-SV)")
      .def_readonly("runs", &SimResult::runs, "the per-run records")
      .def_readonly("aa", &Simulated::aa,
                    "the regulating amino acids, in tolvane's slot order (-D, -D2, -D3); "
                    "empty for aa=\"NONE\"")
      .def_property_readonly(
          "conc",
          [](const Simulated& r) -> py::object {
            if (r.concs.empty()) return py::float_(r.conc);
            py::dict d;
            for (const auto& [name, c] : r.concs) d[py::str(name)] = c;
            return d;
          },
          "the concentration (-C); where an amino acid has its own (-D<name>:<conc>), each "
          "amino acid's as a dict")
      .def_readonly(
          "model", &Simulated::model,
          "the model options, as tolvane-sweep's tables record them (empty: the defaults)")
      .def_property_readonly(
          "version", [](const Simulated&) { return std::string(kVersion); },
          "the version of tolvane that simulated")
      .def_property_readonly(
          "p_term", [](const Simulated& r) { return pterm(r); }, "probability of termination")
      .def_property_readonly(
          "ci_low", [](const Simulated& r) { return interval(r).low; }, "95 % Wilson interval")
      .def_property_readonly(
          "ci_high", [](const Simulated& r) { return interval(r).high; }, "95 % Wilson interval")
      .def("__len__", [](const Simulated& r) { return count(r); })
      .def("__str__", [](const Simulated& r) { return summaryline(r); })
      .def("__repr__",
           [](const Simulated& r) { return "<tolvane.Simulation " + summaryline(r) + ">"; });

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

  m.def("simulate", &simulate, py::arg("letters"), py::arg("options"), py::arg("aa"),
        py::arg("own"), py::arg("conc"), py::arg("runs"), py::arg("seed"),
        py::arg("maxplus") = kMaxPlus);
  m.def("option_use", &optionuse, py::arg("word"));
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
      throw py::value_error("size " + text +
                            ": give the width and height in pixels, e.g. 1000x800");
    return std::make_pair(w, h);
  });
  m.attr("DEFAULT_ALPHA") = sweep::kDefaultAlpha;
  m.def(
      "check",
      [](const std::vector<sweep::Record>& records, const std::string& grid,
         const std::vector<std::pair<std::string, std::string>>& grids, int64_t runs, int64_t block,
         uint64_t seed, bool commonseed, const std::string& aa,
         const std::vector<std::string>& model) {
        return makeplan(records, {grid, grids, runs, block, seed, commonseed, aa, model}).warnings;
      },
      py::arg("records"), py::arg("grid"), py::arg("grids"), py::arg("runs"), py::arg("block"),
      py::arg("seed"), py::arg("common_seed"), py::arg("aa"), py::arg("model"));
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
      "records",
      [](const std::vector<std::pair<std::string, std::string>>& pairs) {
        return guarded([&] {
          std::vector<sweep::Record> out;
          for (size_t k = 0; k < pairs.size(); ++k) {
            out.push_back(sweep::makerecord(pairs[k].first, pairs[k].second, "<records>",
                                            static_cast<int>(k) + 1));
            for (size_t j = 0; j < k; ++j)
              if (out[j].name == out[k].name)
                throw sweep::SweepError("<records>: record " + std::to_string(k + 1) + " \"" +
                                        out[k].name + "\": duplicate record name (also record " +
                                        std::to_string(j + 1) + ")");
          }
          return out;
        });
      },
      py::arg("pairs"));
  m.def(
      "read_text",
      [](const std::string& text, const std::string& file) {
        return guarded([&] { return sweep::readrecords(text, file); });
      },
      py::arg("text"), py::arg("file"));
  m.def(
      "sweep",
      [](const std::vector<sweep::Record>& records, const std::string& grid,
         const std::vector<std::pair<std::string, std::string>>& grids, int64_t runs, int64_t block,
         uint64_t seed, bool commonseed, int threads, const std::string& aa,
         const std::vector<std::string>& model) {
        return runsweep(records, {grid, grids, runs, block, seed, commonseed, aa, model}, threads);
      },
      py::arg("records"), py::arg("grid"), py::arg("grids"), py::arg("runs"), py::arg("block"),
      py::arg("seed"), py::arg("common_seed"), py::arg("threads"), py::arg("aa"), py::arg("model"));
  bindview(m);
}
