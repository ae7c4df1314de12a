// The compiled part of tolvane.trajectory and tolvane.view: one run's
// events, and tolvane-view's page, on the library calls of tolvane-view.
// The interpreter lock is released while the runs are simulated.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <tuple>
#include <vector>

#include "sweep/records.h"
#include "view/runs.h"

namespace py = pybind11;

namespace tolvane {
namespace {

using Event = std::tuple<int, double, std::string, int, int, int, std::string, double, double>;

// Called with the interpreter lock held and before any run starts, so a refused request raises
// ValueError without simulating. Other exceptions pass through unchanged.
view::Prepared prepared(const view::Request& r) {
  try {
    return view::prepare(r);
  } catch (const sweep::SweepError& e) {
    throw py::value_error(e.what());
  }
}

// The lock is released only inside the try block: the guard is destroyed during unwinding, so a
// handler already holds the lock again. The result of f is built while the lock is still released,
// so f must neither touch nor return Python objects.
template <class F>
auto simulated(F&& f) {
  try {
    py::gil_scoped_release free;
    return f();
  } catch (const sweep::SweepError& e) {
    // A failure of the simulation itself becomes RuntimeError; every other SweepError is put down
    // to the arguments and becomes ValueError.
    if (e.problem == sweep::Problem::simulation) throw std::runtime_error(e.what());
    throw py::value_error(e.what());
  }
}

view::Request request(const std::vector<sweep::Record>& records, const std::string& leader,
                      const std::string& conc, const std::vector<std::string>& aa,
                      const std::vector<std::string>& model) {
  view::Request r;
  // The first record's file stands for the whole list, even if later records come from other
  // files.
  r.file = records.empty() ? "<records>" : records.front().file;
  r.records = records;
  r.leader = leader;
  r.conc = conc;
  r.aa = aa;
  r.model = model;
  return r;
}

}  // namespace

void bindview(py::module_& m) {
  m.def(
      "trajectory",
      [](const std::vector<sweep::Record>& records, const std::string& leader,
         const std::string& conc, int32_t seed, const std::vector<std::string>& aa,
         const std::vector<std::string>& model) {
        // request() fills only the fields both functions share; the rest must be set before
        // prepared() reads the request.
        view::Request r = request(records, leader, conc, aa, model);
        r.seed = seed;
        const view::Prepared p = prepared(r);
        const Trajectory t = simulated([&] { return view::onerun(p, seed); });
        // Plain C++ tuples, turned into Python ones on return, when the lock is held. Python sees
        // the fields by position, so their order is part of the interface.
        std::vector<Event> rows;
        rows.reserve(t.events.size());
        for (const TrajectoryEvent& e : t.events)
          rows.emplace_back(e.number, e.time, stepkindname(e.kind), e.length, e.ribosome,
                            e.polymerase, e.structure, e.G, e.F);
        return std::make_pair(rows, p.command);
      },
      py::arg("records"), py::arg("leader"), py::arg("conc"), py::arg("seed"), py::arg("aa"),
      py::arg("model"));
  m.def(
      "view",
      [](const std::vector<sweep::Record>& records, const std::string& leader,
         const std::string& conc, int32_t seed, int runs, uint64_t base, const std::string& grid,
         const std::vector<std::string>& aa, const std::vector<std::string>& model, int replay,
         size_t maxframes) {
        view::Request r = request(records, leader, conc, aa, model);
        r.seed = seed;
        r.runs = runs;
        r.base = base;
        r.grid = grid;
        r.replay = replay;
        r.maxframes = maxframes;
        const view::Prepared p = prepared(r);
        // render takes the request as well as what was prepared from it, so r must stay unchanged
        // between the two calls.
        const view::Rendered out = simulated([&] { return view::render(p, r); });
        return std::make_pair(out.page, out.table);
      },
      py::arg("records"), py::arg("leader"), py::arg("conc"), py::arg("seed"), py::arg("runs"),
      py::arg("base"), py::arg("grid"), py::arg("aa"), py::arg("model"), py::arg("replay"),
      py::arg("max_frames"));
}

}  // namespace tolvane
