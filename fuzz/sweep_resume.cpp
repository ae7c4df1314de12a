// The reader of an interrupted sweep's .partial tables (--resume): the
// input is a table and a runs table, split at the first byte 0. It is
// either refused with a one-line SweepError or yields rows of the plan's
// points in order, cut at line ends inside both texts; likewise for a plan
// over two amino acids' grids and an aa=none leader of one point.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common.h"
#include "sweep/resume.h"
#include "sweep/tables.h"

using namespace tolvane::sweep;
using tolvane::fuzz::require;
using tolvane::fuzz::requireoneline;

namespace {

const char* kTrpL =
    "atgaaagcaattttcgtactgaaaggttggtggcgcacttcctgaaacgggcagtgtattcaccatgcgtaaagcaatcagatacccag"
    "cccgcctaatgagcgggctttttttt";

// One leader at two concentrations, 3 runs each; built once.
const Plan& plan() {
  static const Plan p = [] {
    SweepConfig c;
    c.grid = parsegrid("0,0.5");
    c.runs = 3;
    c.threads = 1;
    c.keepruns = true;
    return makeplan(readrecords(std::string(">trpL\n") + kTrpL + "\n", "t.fa"), c);
  }();
  return p;
}

// trpL over TRP x HIS (2 x 2 points), then a leader without an amino acid.
const Plan& twoplan() {
  static const Plan p = [] {
    SweepConfig c;
    c.grids = {parseaxis("TRP=0,0.5"), parseaxis("HIS=1,2")};
    c.runs = 3;
    c.threads = 1;
    c.keepruns = true;
    return makeplan(readrecords(std::string(">trpL aa=TRP,HIS\n") + kTrpL + "\n>free aa=none\n" +
                                    kTrpL + "\n",
                                "t.fa"),
                    c);
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  const std::string table = all.substr(0, cut);
  const std::string runs = cut == std::string::npos ? "" : all.substr(cut + 1);
  for (const std::string* r : {static_cast<const std::string*>(nullptr), &runs}) {
    Resumed got;
    try {
      got = resumefrom(twoplan(), table, r, "t.tsv");
      require(got.rows.size() <= twoplan().points());
      for (size_t k = 0; k < got.rows.size(); ++k) {
        const Plan::Where w = twoplan().locate(k);
        const std::vector<size_t> at = twoplan().coordinates(w.index);
        require(got.rows[k].leader == twoplan().leaders[w.leader].record.name);
        require(got.rows[k].concs.size() == 2 &&
                got.rows[k].concs[1].text == twoplan().axes[1].values[at[1]].text);
      }
    } catch (const SweepError& e) {
      requireoneline(e.what());
    }
    try {
      got = resumefrom(plan(), table, r, "t.tsv");
    } catch (const SweepError& e) {
      requireoneline(e.what());
      continue;
    }
    require(got.rows.size() <= plan().points());
    require(got.tablebytes <= table.size());
    require(got.tablebytes == 0 || table[got.tablebytes - 1] == '\n');
    if (r) require(got.runsbytes <= runs.size() && (got.runsbytes == 0 || runs[got.runsbytes - 1] == '\n'));
    for (size_t k = 0; k < got.rows.size(); ++k) {
      require(got.rows[k].leader == "trpL");
      require(got.rows[k].conc.text == plan().grid[k].text);
      require(got.rows[k].runs == 3 && got.rows[k].terminated <= 3);
    }
  }
  return 0;
}
