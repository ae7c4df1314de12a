// The library entry point: parseoptions and encodesequence as the program
// reads its input, and runsimulation's counts and run records against the
// program's own console lines, with and without sinks.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/commandline.h"
#include "driver/simulation.h"
#include "common/format.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// A clock that stands still. It goes to parseoptions, which takes the seed from it when no -SV is
// given, and into Sinks::now, so two runs that are compared byte for byte see the same time.
time_t frozen() { return 1234567890; }

TEST(ParseOptions, MatchesTheCommandLineAndItsMessages) {
  struct Case {
    std::vector<std::string> args;
    int result;
    std::string console;
  };
  // The result is minus the number of errors, and the last console line repeats that number: two
  // errors give -2 and "2 error(s)". A surplus name counts as one error and also gets a line of
  // its own before the total.
  const Case cases[] = {
      {{"-Z3", "-T300", "in.seq"}, 0, ""},
      {{"-Z3", "-Q", "-LAPO0", "in.seq"}, -1, "1 error(s) in command arguments\n"},
      {{"a", "b", "c"}, -1, "Extra name \"c\" in arguments\n\n1 error(s) in command arguments\n"},
      {{"-C0", "-CZ0", "-E9", "x"}, -2, "2 error(s) in command arguments\n"},
  };
  for (const Case& c : cases) {
    test::Capture console;
    Params p;
    p.minhelix = 9;  // overwritten: parsing starts from the defaults
    EXPECT_EQ(parseoptions(p, c.args, console.file(), frozen), c.result)
        << testing::PrintToString(c.args);
    EXPECT_EQ(console.text(), c.console) << testing::PrintToString(c.args);
    EXPECT_EQ(p.minhelix, 3);
  }
  Params p;
  // A null console is accepted, so callers that need only the record and the result can drop the
  // messages.
  ASSERT_EQ(parseoptions(p, {"-T300", "dir/in.seq"}, nullptr, frozen), 0);
  // Compared without a tolerance: the expected value has to be the same product, 300 * 0.001986,
  // down to the last bit.
  EXPECT_EQ(p.RT, 300 * 0.001986);
  EXPECT_EQ(p.outfile, "dir/in.out");
  EXPECT_EQ(p.htmlfile, "");
  EXPECT_EQ(p.seed, static_cast<int32_t>(1234567890));  // kNoSeed from the clock

  test::Capture help;
  // An empty argument list gives the help text and -1. The expected text is taken from printhelp
  // itself, so the wording can change without touching this test.
  EXPECT_EQ(parseoptions(p, {}, help.file()), -1);
  test::Capture want;
  printhelp(want.file());
  EXPECT_EQ(help.text(), want.text());
}

TEST(EncodeSequence, KeepsTheProgramsLettersAndMessages) {
  Sequence seq;
  std::string message;
  ASSERT_TRUE(encodesequence("AuGc", seq, message));
  EXPECT_EQ(seq.N, 4);
  EXPECT_EQ(std::string(seq.text + 1), "atgc");
  // The letters start at index 1, so codes[2] belongs to the u, stored as t with code 2, and
  // codes[3] to the g with code 3.
  EXPECT_EQ(seq.codes[2], 2);
  EXPECT_EQ(seq.codes[3], 3);

  // A refused sequence must leave the stored length alone: N is still 4 from "atgc" after "acgn"
  // fails at its last letter.
  const Sequence before = seq;
  EXPECT_FALSE(encodesequence("acgn", seq, message));
  EXPECT_EQ(message, "Invalid nucleotide 'n' at position 4");
  EXPECT_EQ(seq.N, before.N);
  EXPECT_FALSE(encodesequence(std::string(300, 'x'), seq, message));
  EXPECT_EQ(message, "Too long input sequence");  // the length is checked first
  // 299 letters is the longest accepted sequence, one less than the refused 300. The empty
  // sequence is accepted too and resets N to 0.
  EXPECT_TRUE(encodesequence(std::string(299, 'a'), seq, message));
  EXPECT_TRUE(encodesequence("", seq, message));
  EXPECT_EQ(seq.N, 0);
}

// A simulation of the trp leader with the given options.
struct Simulation {
  // The captures are members so that they outlive the run and a test can still read their text
  // once the constructor has returned.
  test::Capture console, report;
  SimResult result;
  Simulation(std::vector<std::string> args, bool sinks) {
    // The name only satisfies the option parser. No file is opened for it here, as the letters
    // come from test::trpl() below.
    args.push_back("trpL.seq");
    Params p;
    EXPECT_EQ(parseoptions(p, args, nullptr, frozen), 0);
    Sequence seq;
    std::string message;
    EXPECT_TRUE(encodesequence(test::trpl(), seq, message));
    Sinks s;
    s.now = frozen;
    // Without sinks only the clock is set, and console and report keep their defaults. Both kinds
    // of run therefore differ in their outputs alone, not in the options, the letters or the time.
    if (sinks) {
      s.console = console.file();
      s.report = report.file();
    }
    result = runsimulation(p, seq, s);
  }
};

TEST(RunSimulation, CountsAndRecordsAreTheConsoleLines) {
  // The -SV option has to stay second in each list, because the seed check below cuts it out of
  // options[1]: "-SV11" without its first three characters gives 11.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-Z12", "-SV11", "-O0"}, {"-Z6", "-SV5", "-KN1", "-X60,4"},
        {"-Z5", "-SV2", "-N3", "-C0.05", "-SR20"}}) {
    Simulation sim(options, true);
    const SimResult& r = sim.result;
    ASSERT_EQ(r.status, Status::ok);
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(r.seed, std::stoi(options[1].substr(3)));
    size_t k = 0;
    bool summary = false;
    for (const std::string& line : test::completelines(sim.console.text())) {
      int num, x, y, it, ov, kn;
      char mark;
      double secs, tmod, frac;
      char what[20];
      // A line counts as a run line only when all 11 fields convert. %19s leaves room for the
      // terminating zero in what[20]. secs and frac are read to match the layout but are not
      // compared.
      if (std::sscanf(line.c_str(), "%d: %19s x=%d(%c) y=%d:%d iter (ov%d kn%d) %lf/%lf s [%lf]",
                      &num, what, &x, &mark, &y, &it, &ov, &kn, &secs, &tmod, &frac) == 11) {
        // Stops the test before r.runs[k] is read out of range if the console shows more runs than
        // there are records.
        ASSERT_LT(k, r.runs.size());
        const RunRecord& run = r.runs[k];
        EXPECT_EQ(num, static_cast<int>(k));
        EXPECT_EQ(run.terminated, std::string(what) == "Terminated") << line;
        EXPECT_EQ(run.xwin, x) << line;
        EXPECT_EQ(run.mark, mark) << line;
        EXPECT_EQ(run.ywin, y) << line;
        EXPECT_EQ(run.iterations, it) << line;
        EXPECT_EQ(run.overruns, ov) << line;
        EXPECT_EQ(run.knots, kn) << line;
        // The console shows one decimal, so both values are formatted that way before they are
        // compared. A record of 12.34 matches a printed 12.3.
        EXPECT_EQ(strf("%.1f", run.simtime), strf("%.1f", tmod)) << line;
        EXPECT_EQ(run.structure.size(), test::trpl().size());
        ++k;
        continue;
      }
      int Y, N, O, I, R, S, X;
      // %*f skips the probability without counting it, which leaves seven conversions, one for
      // each counter.
      if (std::sscanf(line.c_str(), "P(termination)=%*f (Y=%d N=%d O=%d I=%d R=%d S=%d X=%d)", &Y,
                      &N, &O, &I, &R, &S, &X) == 7) {
        summary = true;
        EXPECT_EQ(r.Y, Y);
        EXPECT_EQ(r.N, N);
        EXPECT_EQ(r.O, O);
        EXPECT_EQ(r.I, I);
        EXPECT_EQ(r.R, R);
        EXPECT_EQ(r.S, S);
        EXPECT_EQ(r.X, X);
      }
    }
    // The counter checks above run only if the summary line was recognised. Without this flag a
    // changed layout would skip them and the test would still pass. The check of k does the same
    // for the run lines.
    EXPECT_TRUE(summary);
    EXPECT_EQ(k, r.runs.size());
    // Y and N split the runs between them, so each run is counted in exactly one of the two.
    EXPECT_EQ(r.Y + r.N, static_cast<int>(r.runs.size()));
  }
}

TEST(RunSimulation, WithoutSinksTheRecordsAreTheSame) {
  const std::vector<std::string> options = {"-Z6", "-SV9", "-O33", "-OH7"};
  Simulation with(options, true), without(options, false);
  const SimResult &a = with.result, &b = without.result;
  EXPECT_FALSE(with.console.text().empty());
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.Y, b.Y);
  EXPECT_EQ(a.N, b.N);
  EXPECT_EQ(a.O, b.O);
  EXPECT_EQ(a.I, b.I);
  EXPECT_EQ(a.R, b.R);
  EXPECT_EQ(a.S, b.S);
  EXPECT_EQ(a.X, b.X);
  // Exact equality is meant here and for the times below: with the same seed, writing output must
  // not change the course of the simulation at all.
  EXPECT_EQ(a.simtime, b.simtime);
  // Six runs come from -Z6. Both sizes are asserted first because the loop indexes both lists with
  // the same k.
  ASSERT_EQ(a.runs.size(), 6u);
  ASSERT_EQ(b.runs.size(), 6u);
  for (size_t k = 0; k < a.runs.size(); ++k) {
    EXPECT_EQ(a.runs[k].terminated, b.runs[k].terminated);
    EXPECT_EQ(a.runs[k].mark, b.runs[k].mark);
    EXPECT_EQ(a.runs[k].xwin, b.runs[k].xwin);
    EXPECT_EQ(a.runs[k].ywin, b.runs[k].ywin);
    EXPECT_EQ(a.runs[k].iterations, b.runs[k].iterations);
    EXPECT_EQ(a.runs[k].simtime, b.runs[k].simtime);
    EXPECT_EQ(a.runs[k].structure, b.runs[k].structure);
  }
}

TEST(RunSimulation, TheProgramsFailuresComeBackAsStatusAndExitCode) {
  Params p;
  ASSERT_EQ(parseoptions(p, {"poly.seq"}, nullptr), 0);
  Sequence seq;
  std::string message;
  ASSERT_TRUE(encodesequence(std::string(40, 'a'), seq, message));
  test::Capture console;
  Sinks sinks;
  sinks.console = console.file();
  const SimResult r = runsimulation(p, seq, sinks);
  EXPECT_EQ(r.status, Status::nohelices);
  EXPECT_EQ(r.exitcode, 255);
  EXPECT_EQ(r.message, "No helices found");
  EXPECT_EQ(console.text(), "No helices found\n");
  EXPECT_TRUE(r.runs.empty());

  // A generator the command line refuses, set in the record directly.
  ASSERT_TRUE(encodesequence(test::trpl(), seq, message));
  p.generator = 4;
  // The sequence is now one that forms helices, so the run does not end with nohelices as above.
  // With empty sinks the message can be seen only in the result.
  const SimResult bad = runsimulation(p, seq, Sinks{});
  EXPECT_EQ(bad.status, Status::internal);
  EXPECT_EQ(bad.exitcode, 255);
  EXPECT_EQ(bad.message, "Unknown random number generator #4");
}

TEST(RunSimulation, HtmlIsPostProcessedInPlaceWithoutAName) {
  // The same -OH7 trajectory through the program (by name) and through an
  // anonymous stream: the same bytes.
  const std::string dir = test::tempdir("inplace");
  test::TestSim ts;
  ts.w().now = frozen;
  ASSERT_EQ(test::runon(ts, dir, test::trpl(), {"-Z2", "-SV4", "-OH7", "-OL60"}), 0);
  const std::string byname = test::readfile(dir + "/seq.html");

  Params p;
  // The input name must be the path used by the program run, because the name is written into the
  // HTML header and the two outputs are compared byte for byte.
  ASSERT_EQ(parseoptions(p, {"-Z2", "-SV4", "-OH7", "-OL60", dir + "/seq"}, nullptr), 0);
  Sequence seq;
  std::string message;
  ASSERT_TRUE(encodesequence(test::trpl(), seq, message));
  Sinks sinks;
  sinks.html = std::tmpfile();
  sinks.now = frozen;
  ASSERT_NE(sinks.html, nullptr);
  ASSERT_EQ(runsimulation(p, seq, sinks).status, Status::ok);
  // runsimulation leaves the stream open, so the caller can go back to its start, read it and then
  // close it.
  std::rewind(sinks.html);
  std::string inplace;
  for (int c; (c = std::fgetc(sinks.html)) != EOF;) inplace += static_cast<char>(c);
  std::fclose(sinks.html);
  // Makes sure that the trajectory was long enough for parts to be left out, since otherwise equal
  // bytes would say little about the post-processing.
  EXPECT_NE(byname.find(" skipped</em>"), std::string::npos);
  EXPECT_EQ(inplace, byname);
}

TEST(RunSimulation, TheEquilibriumRankingIsPartOfTheResult) {
  // EQ mode's listed macrostates come back as data, whatever is written,
  // and the HTML listing shows the same ones in the same order.
  Params p;
  ASSERT_EQ(parseoptions(p, {"-J3", "-I2000", "-SV9", "trpL.seq"}, nullptr), 0);
  Sequence seq;
  std::string message;
  ASSERT_TRUE(encodesequence(test::trpl(), seq, message));
  const SimResult quiet = runsimulation(p, seq, Sinks{});
  ASSERT_EQ(quiet.status, Status::ok);
  ASSERT_EQ(quiet.equilibrium.size(), 3u);
  for (size_t k = 0; k < quiet.equilibrium.size(); ++k) {
    const EqState& e = quiet.equilibrium[k];
    if (k > 0) {
      EXPECT_LE(quiet.equilibrium[k - 1].G, e.G);  // by energy, most stable first
    }
    EXPECT_GT(e.eqvisits, 0);
    EXPECT_EQ(e.helices.size() % 2, 0u);
    EXPECT_EQ(e.structure.size(), static_cast<size_t>(seq.N));
    ASSERT_FALSE(e.microstates.empty());
    // The weights are shares within one macrostate, so they add up to 1 for each state separately.
    // The tolerance covers the rounding of the sum.
    double weights = 0;
    for (const EqMicrostate& q : e.microstates) {
      weights += q.weight;
      EXPECT_EQ(q.structure.size(), static_cast<size_t>(seq.N));
    }
    EXPECT_NEAR(weights, 1.0, 1e-9);
  }

  Sinks sinks;
  sinks.html = std::tmpfile();
  sinks.now = frozen;
  ASSERT_NE(sinks.html, nullptr);
  const SimResult written = runsimulation(p, seq, sinks);
  std::rewind(sinks.html);
  std::string html;
  for (int c; (c = std::fgetc(sinks.html)) != EOF;) html += static_cast<char>(c);
  std::fclose(sinks.html);
  ASSERT_EQ(written.equilibrium.size(), quiet.equilibrium.size());
  size_t at = 0;
  for (size_t k = 0; k < written.equilibrium.size(); ++k) {
    const EqState& e = written.equilibrium[k];
    EXPECT_EQ(e.G, quiet.equilibrium[k].G);
    EXPECT_EQ(e.helices, quiet.equilibrium[k].helices);
    // Rebuilds the start of the listing line from the record: states are numbered from 1, and the
    // entries of helices follow G, each after a blank.
    std::string line = strf("<span class=A>  %d: p=%5.3f G=%.3f", static_cast<int>(k + 1), e.p, e.G);
    for (int h : e.helices) line += strf(" %d", h);
    // Each search starts at the previous match, so the lines must appear in ranking order and not
    // merely somewhere in the file.
    at = html.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << html;
  }
}

// A write stream that takes `room` bytes and fails every write after them,
// as a full disk does.
struct FailingSink {
  size_t room, taken = 0;
  FILE* file = nullptr;
  // The stream keeps a pointer to this object as its cookie, so the object must stay where it is
  // for as long as the file is open.
  explicit FailingSink(size_t bytes) : room(bytes) {
    cookie_io_functions_t io{};
    io.write = [](void* c, const char*, size_t n) -> ssize_t {
      auto& f = *static_cast<FailingSink*>(c);
      // A chunk that does not fit is refused whole. With room for 20000 bytes and chunks of 512,
      // 39 chunks (19968 bytes) pass and the 40th is refused.
      if (f.taken + n > f.room) {
        errno = ENOSPC;
        return -1;
      }
      f.taken += n;
      return static_cast<ssize_t>(n);
    };
    file = fopencookie(this, "w", io);
    // The small buffer hands data on after at most 512 buffered bytes, so a refused write shows up
    // while the runs are still going and not only at the close. It has to be set before anything
    // is written.
    setvbuf(file, nullptr, _IOFBF, 512);
  }
  // Closing flushes what is still buffered and may call the write function once more. The fields
  // it uses are still alive at this point.
  ~FailingSink() { std::fclose(file); }
};

TEST(RunSimulation, AnOutputThatCannotBeWrittenStopsTheRuns) {
  Params p;
  ASSERT_EQ(parseoptions(p, {"-Z20", "-SV4", "-O1", "trpL.seq"}, nullptr), 0);
  Sequence seq;
  std::string message;
  ASSERT_TRUE(encodesequence(test::trpl(), seq, message));
  struct Case {
    bool html;
    size_t room;
    const char* name;
  };
  for (const Case c : {Case{false, 0, "r.out"}, Case{false, 20000, "r.out"},
                       Case{true, 20000, "r.html"}}) {
    FailingSink sink(c.room);
    test::Capture console, other, html;
    Sinks sinks;
    sinks.console = console.file();
    sinks.now = frozen;
    sinks.reportpath = "r.out";
    sinks.htmlpath = "r.html";
    // Works on a copy, so that html = 7 does not carry over into another case.
    Params q = p;
    if (c.html) {
      q.html = 7;
      // The report gets a working stream here, which leaves the HTML file as the only output that
      // can fail and be named in the message.
      sinks.report = other.file();
      sinks.html = sink.file;
    } else {
      sinks.report = sink.file;
    }
    const SimResult r = runsimulation(q, seq, sinks);
    EXPECT_EQ(r.status, Status::io) << c.name << " " << c.room;
    EXPECT_EQ(r.exitcode, 255) << c.name << " " << c.room;
    EXPECT_EQ(r.message, std::string("Cannot write output file \"") + c.name + "\"");
    const std::string out = console.text();
    const std::string end = r.message + "\n\n";
    // Keeps the subtraction below from wrapping around when the console text is shorter than the
    // message. Only the tail is compared, as run lines may come before it.
    ASSERT_GE(out.size(), end.size());
    EXPECT_EQ(out.substr(out.size() - end.size()), end) << c.name << " " << c.room;
    // The runs stop at the failure: not all twenty are made.
    EXPECT_LT(r.runs.size(), 20u) << c.name << " " << c.room;
  }
}

}  // namespace
}  // namespace tolvane
