// Reading and encoding the sequence, and the driver's equilibrium-mode
// overrides and U-run marking.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/nomemory.h"
#include "driver/program.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::TestSim;

struct Input {
  std::string content;
  std::string console;  // expected message, "" when accepted
  std::string letters;  // the stored sequence when accepted
  const char* what;
};

TEST(ReadSequence, LineEndsLimitsAndLetters) {
  const std::string g299(299, 'g'), g300(300, 'g');
  const std::string invalid = "Invalid nucleotide '";
  const std::vector<Input> cases = {
      {"AUGC\n", "", "atgc", "upper case and u"},
      {"acgt\r\n", "", "acgt", "CR-LF"},
      {"acgt", "", "acgt", "no line end"},
      {"acgt\r", "", "acgt", "a lone CR at the end of the file"},
      {"acgt\r\r", "", "acgt", "two CRs at the end of the file"},
      {"ac\ngu\nxx\n", "", "ac", "only the first line counts"},
      {"", "", "", "empty file"},
      {"\n", "", "", "empty line"},
      {"\r\n", "", "", "empty CR-LF line"},
      {g299 + "\n", "", g299, "299 letters"},
      {g299 + "\r\n", "", g299, "299 letters and CR-LF"},
      {g299, "", g299, "299 letters without a line end"},
      {g300 + "\n", "Too long input sequence\n", "", "300 letters"},
      {g300, "Too long input sequence\n", "", "300 letters without a line end"},
      {g300 + "\r\n", "Too long input sequence\n", "", "300 letters and CR-LF"},
      {std::string(100000, 'a'), "Too long input sequence\n", "", "a huge line"},
      {g300 + "x\n", "Too long input sequence\n", "", "length is checked first"},
      {"acgx\n", invalid + "x' at position 4\n", "", "a foreign letter"},
      {"N", invalid + "N' at position 1\n", "", "the letter as it stands"},
      {"ac gt\n", invalid + " ' at position 3\n", "", "a blank"},
      {"ac\tgt\n", invalid + "\t' at position 3\n", "", "a tab"},
      {"ac\r\r\n", invalid + "\r' at position 3\n", "", "only one CR goes before LF"},
      {std::string("AC\0G\n", 5), invalid + std::string("\0", 1) + "' at position 3\n", "",
       "a NUL byte"},
      {"\xff\xfe\n", invalid + "\xff' at position 1\n", "", "a high byte"},
  };
  const std::string dir = test::tempdir("readsequence");
  for (const Input& c : cases) {
    TestSim ts;
    ts->p.infile = dir + "/seq";
    test::writefile(ts->p.infile, c.content);
    int status = readsequence(*ts);
    EXPECT_EQ(ts.console.text(), c.console) << c.what;
    if (!c.console.empty()) {
      EXPECT_EQ(status, -1) << c.what;
      continue;
    }
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(ts->seq.N, static_cast<int>(c.letters.size())) << c.what;
    EXPECT_EQ(ts->seq.text[0], '*') << c.what;
    EXPECT_EQ(std::string(ts->seq.text + 1), c.letters) << c.what;
  }
}

TEST(ReadSequence, CodesFollowTheActgAlphabet) {
  TestSim ts;
  ts->p.infile = test::tempdir("codes") + "/seq";
  test::writefile(ts->p.infile, "aCgTu\n");
  ASSERT_EQ(readsequence(*ts), 0);
  const int8_t want[] = {0, 1, 3, 2, 2};  // a c g t u(=t)
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ts->seq.codes[k + 1], want[k]) << k;
  EXPECT_EQ(std::string(ts->seq.text + 1), "acgtt");
}

TEST(ReadSequence, UnopenableInputs) {
  const std::string dir = test::tempdir("unopenable");
  std::filesystem::create_directory(dir + "/folder.seq");
  for (const std::string& name : {dir + "/missing.seq", dir + "/folder.seq", std::string()}) {
    TestSim ts;
    ts->p.infile = name;
    EXPECT_EQ(readsequence(*ts), -1) << name;
    EXPECT_EQ(ts.console.text(), "Cannot open input file '" + name + "'\n\n");
  }
}

TEST(Encode, StoresLowerCaseWithUAsT) {
  TestSim ts;
  encode(*ts, 1, 'U');
  encode(*ts, 2, 'G');
  encode(*ts, 3, 'c');
  EXPECT_EQ(ts->seq.text[1], 't');
  EXPECT_EQ(ts->seq.codes[1], 2);
  EXPECT_EQ(ts->seq.text[2], 'g');
  EXPECT_EQ(ts->seq.codes[2], 3);
  EXPECT_EQ(ts->seq.text[3], 'c');
  EXPECT_EQ(ts->seq.codes[3], 1);
}

// Runs the program in-process on a sequence in a fresh folder.
int run(TestSim& ts, const std::string& name, const std::string& letters,
        std::vector<std::string> args) {
  return test::runon(ts, test::tempdir(name), letters, std::move(args));
}

TEST(Driver, EquilibriumModeOverridesBeforeTheHelixSearch) {
  // Poly-A forms no helix, so the program stops right after the overrides.
  TestSim ts;
  EXPECT_EQ(run(ts, "eq", std::string(40, 'a'), {"-J5", "-Z4", "-LRIB3", "-LPOL2", "-OH0"}), -1);
  EXPECT_EQ(ts.console.text(), "No helices found\n");
  EXPECT_EQ(ts->p.ribolen, 0);
  EXPECT_EQ(ts->p.polylen, 0);
  EXPECT_EQ(ts->p.polstart, 40);
  EXPECT_EQ(ts->p.z, 0);
  EXPECT_EQ(ts->p.html, 3);
  EXPECT_NE(ts->html, nullptr);  // the HTML file is open without -OH

  TestSim kept;
  EXPECT_EQ(run(kept, "eqsp", std::string(60, 'a'), {"-J5", "-SP40"}), -1);
  EXPECT_EQ(kept->p.polstart, 40);
}

TEST(Driver, UrunsAreMarkedOnlyInKineticMode) {
  // Poly-T pairs with nothing but is one long U-run.
  const std::string t20(20, 't');
  TestSim kinetic;
  EXPECT_EQ(run(kinetic, "urun", t20, {}), -1);
  EXPECT_EQ(kinetic->urun[20], 1);
  EXPECT_EQ(kinetic->html, nullptr);

  TestSim eq;
  EXPECT_EQ(run(eq, "urun-eq", t20, {"-J2"}), -1);
  for (int k = 0; k < 300; ++k) EXPECT_EQ(eq->urun[static_cast<size_t>(k)], 0) << k;
}

TEST(Driver, WindowLinesWaitOnlyInAReportOfItsOwn) {
  // Poly-A stops the program after the files are opened. Only a regular
  // file written from its start, shared with no other stream, may keep its
  // window lines buffered until the next result line.
  const std::string a40(40, 'a');
  struct Case {
    const char* what;
    std::vector<std::string> args;  // the report's name is appended ("" = none)
    std::string report;
    bool shareconsole;
    bool alone;
  };
  const std::string dir = test::tempdir("alone");
  const std::vector<Case> cases = {
      {"a file of its own", {}, dir + "/r.out", false, true},
      {"appending: other writers may share it", {"-A"}, dir + "/r.out", false, false},
      {"a device", {}, "/dev/null", false, false},
      {"the HTML file's name", {"-OH1"}, dir + "/seq.html", false, false},
      {"the console's file", {}, dir + "/r.out", true, false},
  };
  for (const Case& c : cases) {
    TestSim ts;
    FILE* console = nullptr;
    if (c.shareconsole) {
      test::writefile(c.report, "");
      console = std::fopen(c.report.c_str(), "a");
      ts->console = console;
    }
    test::writefile(dir + "/seq", a40 + "\n");
    std::vector<const char*> argv{"tolvane"};
    for (const auto& a : c.args) argv.push_back(a.c_str());
    const std::string seq = dir + "/seq";
    argv.push_back(seq.c_str());
    argv.push_back(c.report.c_str());
    EXPECT_EQ(runprogram(*ts, static_cast<int>(argv.size()), argv.data()), -1) << c.what;
    EXPECT_EQ(ts->reportalone, c.alone) << c.what;
    if (console) {
      ts->console = stdout;
      std::fclose(console);
    }
  }
}

TEST(Driver, BufferedWindowLinesLeaveTheSameReport) {
  // The same run into a report of its own and into one opened for
  // appending (flushed after every window line) writes the same bytes.
  const std::string dir = test::tempdir("alonebytes");
  test::writefile(dir + "/trp", test::trpl() + "\n");
  std::string text[2];
  for (int k = 0; k < 2; ++k) {
    TestSim ts;
    ts->now = [] { return static_cast<time_t>(1000000000); };
    const std::string out = dir + (k == 0 ? "/w.out" : "/a.out");
    const std::string seq = dir + "/trp";
    std::vector<const char*> argv{"tolvane", "-Z3", "-SV5", "-O5"};
    if (k == 1) argv.push_back("-A");
    argv.push_back(seq.c_str());
    argv.push_back(out.c_str());
    ASSERT_EQ(runprogram(*ts, static_cast<int>(argv.size()), argv.data()), 0);
    EXPECT_EQ(ts->reportalone, k == 0);
    ts.sim.reset();  // closes the report
    text[k] = test::readfile(out);
  }
  EXPECT_GT(test::lines(text[0]).size(), 100u);
  EXPECT_EQ(text[0], text[1]);
}

TEST(NoMemoryDeathTest, ReportsOnConsoleAndReportAndExitsWithOne) {
  const std::string dir = test::tempdir("nomemory");
  TestSim ts;
  FILE* console = std::fopen((dir + "/console").c_str(), "w");
  FILE* report = std::fopen((dir + "/report").c_str(), "w");
  ASSERT_TRUE(console && report);
  ts->console = console;
  ts->report = report;
  EXPECT_EXIT(nomemory(*ts, "MAIN #1"), testing::ExitedWithCode(1), "");
  std::fclose(console);
  std::fclose(report);
  const std::string msg = "***** No memory at the point MAIN #1 *****\n\n";
  EXPECT_EQ(test::readfile(dir + "/console"), msg);
  EXPECT_EQ(test::readfile(dir + "/report"), msg);
}

}  // namespace
}  // namespace tolvane
