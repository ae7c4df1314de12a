// Reading and encoding the sequence, and the driver's equilibrium-mode
// overrides and U-run marking.
#include "driver/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/guard.h"
#include "driver/morelines.h"
#include "driver/nomemory.h"
#include "driver/pipeline.h"
#include "kinetics/runloop.h"
#include "report/policy.h"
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
  int more = 0;         // the further non-empty lines the warning counts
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
      {"ac\ngu\nxx\n", "", "ac", "only the first line counts", 2},
      // A further line counts when it holds anything but line-end characters.
      {"ac\n\n\r\n\r\r\n  \n\tx", "", "ac", "blank and empty lines", 2},
      {"ac\r\n\r\n\n", "", "ac", "empty lines only"},
      {"ac\nzz", "", "ac", "a last line without a newline", 1},
      {std::string("ac\n\0\n", 5), "", "ac", "a NUL byte is a character", 1},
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
    ts->params.infile = dir + "/seq";
    test::writefile(ts->p.infile, c.content);
    const Outcome status = readsequence(ts->p.infile, ts->seq, ts.console.file(), ts.errout.file());
    EXPECT_EQ(ts.console.text(), c.console) << c.what;
    EXPECT_EQ(ts.errout.text(), c.more == 0 ? std::string()
                                      : "warning: " + ts->p.infile +
                                            ": only the first line is read (" +
                                            std::to_string(c.more) + " more lines)\n")
        << c.what;
    if (!c.console.empty()) {
      EXPECT_EQ(status.status, Status::badinput) << c.what;
      continue;
    }
    EXPECT_TRUE(status.ok()) << c.what;
    EXPECT_EQ(ts->seq.N, static_cast<int>(c.letters.size())) << c.what;
    EXPECT_EQ(ts->seq.text[0], '*') << c.what;
    EXPECT_EQ(std::string(ts->seq.text + 1), c.letters) << c.what;
  }
}

TEST(ReadSequence, CodesFollowTheActgAlphabet) {
  TestSim ts;
  ts->params.infile = test::tempdir("codes") + "/seq";
  test::writefile(ts->p.infile, "aCgTu\n");
  ASSERT_TRUE(readsequence(ts->p.infile, ts->seq, ts.console.file()).ok());
  const int8_t want[] = {0, 1, 3, 2, 2};  // a c g t u(=t)
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ts->seq.codes[k + 1], want[k]) << k;
  EXPECT_EQ(std::string(ts->seq.text + 1), "acgtt");
}

TEST(ReadSequence, NoWarningForARefusedLine) {
  const std::string dir = test::tempdir("nowarning");
  for (const std::string& content :
       {std::string("acgx\nacgt\n"), std::string(300, 'a') + "\nacgt\n"}) {
    TestSim ts;
    test::writefile(dir + "/seq", content);
    EXPECT_EQ(readsequence(dir + "/seq", ts->seq, ts.console.file(), ts.errout.file()).status,
              Status::badinput);
    EXPECT_EQ(ts.errout.text(), "");
  }
}

// Pipes and FIFOs are counted as they are read, up to the end of what the
// writer sends; a stream that goes on and on is counted up to a limit.
TEST(ReadSequence, PipesAndFifosWarnOfFurtherLinesToo) {
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  ASSERT_EQ(write(fd[1], "acgt\nacgt\n\ngg", 14), 14);
  close(fd[1]);
  TestSim ts;
  const std::string name = "/dev/fd/" + std::to_string(fd[0]);
  EXPECT_TRUE(readsequence(name, ts->seq, ts.console.file(), ts.errout.file()).ok());
  close(fd[0]);
  EXPECT_EQ(ts->seq.N, 4);
  EXPECT_EQ(ts.errout.text(),
            "warning: " + name + ": only the first line is read (2 more lines)\n");

  const std::string fifo = test::tempdir("fifo") + "/seq";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    FILE* w = std::fopen(fifo.c_str(), "w");
    if (!w) return;
    std::fputs("acgu\nacgu\n", w);
    std::fclose(w);
  });
  TestSim fromfifo;
  EXPECT_TRUE(
      readsequence(fifo, fromfifo->seq, fromfifo.console.file(), fromfifo.errout.file()).ok());
  writer.join();
  EXPECT_EQ(fromfifo.errout.text(),
            "warning: " + fifo + ": only the first line is read (1 more lines)\n");

  ASSERT_EQ(pipe(fd), 0);
  const std::string lines(8192, '\n');
  std::string many;
  for (int k = 0; k < 4; ++k) many += "a" + lines;
  ASSERT_EQ(write(fd[1], many.data(), many.size()), static_cast<ssize_t>(many.size()));
  FILE* f = fdopen(fd[0], "r");
  const MoreLines more = morelines(f, 10000);  // the writer stays open
  std::fclose(f);
  close(fd[1]);
  EXPECT_TRUE(more.atleast);
  EXPECT_EQ(more.count, 2);
}

TEST(ReadSequence, UnopenableInputs) {
  const std::string dir = test::tempdir("unopenable");
  std::filesystem::create_directory(dir + "/folder.seq");
  for (const std::string& name : {dir + "/missing.seq", dir + "/folder.seq", std::string()}) {
    TestSim ts;
    ts->params.infile = name;
    const Outcome o = readsequence(name, ts->seq, ts.console.file());
    EXPECT_EQ(o.status, Status::badinput) << name;
    EXPECT_EQ(o.message, "Cannot open input file '" + name + "'");
    EXPECT_EQ(ts.console.text(), "Cannot open input file '" + name + "'\n\n");
  }
}

TEST(Encode, StoresLowerCaseWithUAsT) {
  TestSim ts;
  encode(ts->seq, 1, 'U');
  encode(ts->seq, 2, 'G');
  encode(ts->seq, 3, 'c');
  EXPECT_EQ(ts->seq.text[1], 't');
  EXPECT_EQ(ts->seq.codes[1], 2);
  EXPECT_EQ(ts->seq.text[2], 'g');
  EXPECT_EQ(ts->seq.codes[2], 3);
  EXPECT_EQ(ts->seq.text[3], 'c');
  EXPECT_EQ(ts->seq.codes[3], 1);
}

// The stages up to the helix model, on letters with the given options.
Outcome model(TestSim& ts, const std::string& letters, const std::vector<std::string>& args) {
  Params p;
  std::vector<std::string> words = args;
  words.push_back("seq");
  EXPECT_EQ(parseoptions(p, words, nullptr), 0);
  Sequence q;
  std::string message;
  EXPECT_TRUE(encodesequence(letters, q, message)) << message;
  Sinks sinks;
  sinks.console = ts.console.file();
  setup(*ts, p, q, sinks);
  return buildmodel(*ts, sinks.console);
}

// Runs the program in-process on a sequence in a fresh folder.
int run(TestSim& ts, const std::string& dir, const std::string& letters,
        std::vector<std::string> args) {
  return test::runon(ts, dir, letters, std::move(args));
}

TEST(Driver, EquilibriumModeOverridesBeforeTheHelixSearch) {
  // Poly-A forms no helix, so the stages stop right after the overrides.
  TestSim ts;
  const Outcome o = model(ts, std::string(40, 'a'), {"-J5", "-Z4", "-LRIB3", "-LPOL2", "-OH0"});
  EXPECT_EQ(o.status, Status::nohelices);
  EXPECT_EQ(o.message, "No helices found");
  EXPECT_EQ(ts.console.text(), "No helices found\n");
  EXPECT_EQ(ts->p.ribolen, 0);
  EXPECT_EQ(ts->p.polylen, 0);
  EXPECT_EQ(ts->p.polstart, 40);
  // One run and labelled diagrams, derived from the record it leaves as given.
  EXPECT_EQ(ts->p.runs, 4);
  EXPECT_EQ(ts->p.html, 0);
  EXPECT_EQ(runsof(ts->p), 0);
  EXPECT_EQ(htmlbits(ts->p), htmlbit::labels | htmlbit::diagram);

  TestSim kept;
  (void)model(kept, std::string(60, 'a'), {"-J5", "-SP40"});
  EXPECT_EQ(kept->p.polstart, 40);

  // The program opens the HTML file in EQ mode even without -OH.
  TestSim prog;
  const std::string dir = test::tempdir("eq");
  EXPECT_EQ(run(prog, dir, std::string(40, 'a'), {"-J5", "-OH0"}), 255);
  EXPECT_EQ(prog.console.text(), "No helices found\n");
  EXPECT_TRUE(std::filesystem::exists(dir + "/seq.html"));
}

TEST(Driver, UrunsAreMarkedOnlyInKineticMode) {
  // Poly-T pairs with nothing but is one long U-run.
  const std::string t20(20, 't');
  TestSim kinetic;
  EXPECT_EQ(model(kinetic, t20, {}).status, Status::nohelices);
  EXPECT_EQ(kinetic->urun[20], 1);

  TestSim eq;
  EXPECT_EQ(model(eq, t20, {"-J2"}).status, Status::nohelices);
  for (int k = 0; k < 300; ++k) EXPECT_EQ(eq->urun[static_cast<size_t>(k)], 0) << k;

  // Without -J or -OH the program writes no HTML file.
  TestSim prog;
  const std::string dir = test::tempdir("urun");
  EXPECT_EQ(run(prog, dir, t20, {}), 255);
  EXPECT_FALSE(std::filesystem::exists(dir + "/seq.html"));
}

TEST(NoMemory, AllocationFailureCarriesItsLabelToTheReportOnConsoleAndReport) {
  try {
    guarded("MAIN #1", [] { throw std::bad_alloc(); });
    ADD_FAILURE() << "no NoMemory";
  } catch (const NoMemory& e) {
    EXPECT_STREQ(e.label, "MAIN #1");
  }
  test::Capture console, report;
  nomemory(console.file(), report.file(), "MAIN #1");
  const std::string msg = "***** No memory at the point MAIN #1 *****\n\n";
  EXPECT_EQ(console.text(), msg);
  EXPECT_EQ(report.text(), msg);

  // The stages end with status nomemory and the exit status 1, also when
  // the HTML post-processing ran out ("Cannot allocate memory for
  // trajectory"); an output that could not be written ends with 255.
  EXPECT_EQ(exitcodeof(failure(Status::nomemory, "x")), 1);
  EXPECT_EQ(exitcodeof(failure(Status::nomemory, "Cannot allocate memory for trajectory")), 1);
  EXPECT_EQ(exitcodeof(failure(Status::io, "I/O error")), 255);
}

}  // namespace
}  // namespace tolvane
