// The reader of an interrupted sweep's table (--resume): a row it wrote is
// taken back with its counts; a row whose mean cannot be one it wrote is
// refused, never read into an integer it does not fit.
#include <gtest/gtest.h>

#include <string>

#include "sweep/resume.h"
#include "sweep/sweep.h"
#include "sweep/tables.h"

namespace tolvane::sweep {
namespace {

const char* kTrpL =
    "atgaaagcaattttcgtactgaaaggttggtggcgcacttcctgaaacgggcagtgtattcaccatgcgtaaagcaatcagatacccag"
    "cccgcctaatgagcgggctttttttt";

Plan trplplan() {
  SweepConfig c;
  c.grid = parsegrid("0,0.5");
  c.runs = 3;
  c.threads = 1;
  return makeplan(readrecords(std::string(">trpL\n") + kTrpL + "\n", "t.fa"), c);
}

std::string row(const std::string& mean) {
  return "trpL\t115\tTRP\t0\t1\t3\t1\t0.3333\t0.0615\t0.7923\t3\t0\t0\t" + mean +
         "\t1\t2024\t\t" + kVersion + "\n";
}

TEST(Resume, ARowIsTakenBackWithItsIterations) {
  const Plan plan = trplplan();
  const Resumed got = resumefrom(plan, pointheader() + row("1646.33"), nullptr, "t.tsv");
  ASSERT_EQ(got.rows.size(), 1u);
  EXPECT_EQ(got.rows[0].runs, 3);
  EXPECT_EQ(got.rows[0].terminated, 1);
  EXPECT_EQ(got.rows[0].iterations, 4939);  // 1646.33 x 3, rounded
}

TEST(Resume, AMeanThatNoSweepWroteIsRefused) {
  const Plan plan = trplplan();
  for (const char* mean : {"1" "6461111111111111111111111111111111111111111111111111111111111111111111111111"
                           "1111111111111111111111111111111111111111111111.3",  // found by fuzzing
                           "1e300", "-5", "nan", "inf", "12x", ""}) {
    try {
      (void)resumefrom(plan, pointheader() + row(mean), nullptr, "t.tsv");
      ADD_FAILURE() << "accepted mean '" << mean << "'";
    } catch (const SweepError& e) {
      EXPECT_NE(std::string(e.what()).find("is not this sweep's (its counts)"), std::string::npos)
          << e.what();
    }
  }
}

// A sweep over two amino acids resumes its rows (both tables) and refuses a
// row at other concentrations, or a table of another set of grids.
TEST(Resume, TheGridsOfSeveralAminoAcidsAreCompared) {
  SweepConfig c;
  c.grids = {parseaxis("TRP=0,0.5"), parseaxis("THR=1,2")};
  c.runs = 2;
  c.threads = 1;
  c.keepruns = true;
  const Plan plan = makeplan(readrecords(std::string(">trpL\n") + kTrpL + "\n", "t.fa"), c);
  std::string table = pointheader(plan.varied()), runs = runheader(plan.varied());
  SweepHooks hooks;
  hooks.onrow = [&](Row&& r) { table += pointrow(r); };
  hooks.onruns = [&](const Row& r, std::vector<RunRow>&& rr) { runs += runrows(r, rr); };
  (void)run(plan, 1, hooks);
  const Resumed got = resumefrom(plan, table, &runs, "t.tsv");
  ASSERT_EQ(got.rows.size(), 4u);
  EXPECT_EQ(got.tablebytes, table.size());
  EXPECT_EQ(got.runsbytes, runs.size());
  EXPECT_EQ(got.rows[3].concs[1].text, "2");
  std::string pointrows;
  for (const Row& r : got.rows) pointrows += pointrow(r);
  EXPECT_EQ(pointheader(plan.varied()) + pointrows, table);

  // the third row (TRP 0, THR 2) said to be at THR 3
  std::string other = table;
  const size_t third = other.find("\ntrpL", other.find("\ntrpL", other.find("\ntrpL") + 1) + 1);
  const size_t at = other.find("\t0\t2\t", third);
  ASSERT_NE(at, std::string::npos);
  other.replace(at, 5, "\t0\t3\t");
  try {
    (void)resumefrom(plan, other, nullptr, "t.tsv");
    ADD_FAILURE() << "accepted";
  } catch (const SweepError& e) {
    EXPECT_EQ(std::string(e.what()),
              "t.tsv.partial: row 3 is not this sweep's (leader and concentration): remove it or "
              "leave out --resume");
  }
  // a table of one grid is not this one's
  EXPECT_THROW((void)resumefrom(trplplan(), table, nullptr, "t.tsv"), SweepError);
  EXPECT_THROW((void)resumefrom(plan, pointheader() + row("1646.33"), nullptr, "t.tsv"),
               SweepError);
}

}  // namespace
}  // namespace tolvane::sweep
