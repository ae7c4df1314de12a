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

}  // namespace
}  // namespace tolvane::sweep
