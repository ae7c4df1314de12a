// The option table as data: checkparams on records filled directly, the
// option a word selects, the -D look-up, and the help text it drives.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/params.h"
#include "driver/commandline.h"
#include "driver/program.h"
#include "driver/simulation.h"
#include "kinetics/ribosome.h"
#include "kinetics/runstate.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// Joins the problem keys with blanks in the order checkparams reports them, so the expected
// strings below also fix that order. A problem with an empty key, one tied to no single option,
// shows as "*".
std::string keys(const std::vector<ParamProblem>& problems) {
  std::string out;
  for (const ParamProblem& q : problems)
    out += (out.empty() ? "" : " ") + (q.key.empty() ? "*" : q.key);
  return out;
}

TEST(CheckParams, TheDefaultsPass) { EXPECT_EQ(keys(checkparams(Params{})), ""); }

TEST(CheckParams, EachFieldOutsideItsRangeNamesItsOption) {
  struct Case {
    std::function<void(Params&)> set;
    const char* keys;
    const char* message;  // of the first problem
  };
  // With kelvin at 37 two problems appear: the value is out of range, and RT still belongs to the
  // default temperature. At 300 the range is kept and just the RT mismatch, "*", remains.
  const std::vector<Case> cases = {
      {[](Params& p) { p.kelvin = 37; }, "T *", "temperature in kelvin, 100..400"},
      {[](Params& p) { p.generator = 4; }, "N", "random generator, one of 0 1 2 3 5"},
      {[](Params& p) { p.lapo = 0; }, "LAPO", "rate of the polymerase shift, above 0"},
      {[](Params& p) { p.minhelix = 0; }, "H", "minimum helix length, at least 1"},
      {[](Params& p) { p.r0 = 0; }, "FR", "constant r0 of the F formula, not 0"},
      {[](Params& p) { p.runs = -1; }, "Z", "number of runs, at least 0"},
      {[](Params& p) { p.out = 64; }, "O", "report output bits, 0..63"},
      {[](Params& p) { p.alpha = 1.0 / 0.0; }, "AL", "coefficient alpha"},
      {[](Params& p) { p.aacid = -2; }, "D", nullptr},
      {[](Params& p) { p.aacid = -1; }, "", nullptr},  // none
      {[](Params& p) { p.aacid2 = 20; }, "D2", nullptr},
      {[](Params& p) { p.aacid3 = 25; }, "D3", nullptr},
      {[](Params& p) { p.qf = 0; }, "Q", "probability weight factor, above 0"},
      {[](Params& p) { p.fsimple = 2; }, "FA", nullptr},
      {[](Params& p) {
         p.nex = 1;
         p.exstart[0] = 10;
         p.exend[0] = 300;
       },
       "X", nullptr},
      {[](Params& p) {
         // An end of 9 for a start of 10 amounts to a length of 0, since the end is start + length
         // - 1.
         p.nex = 1;
         p.exstart[0] = 10;
         p.exend[0] = 9;
       },
       "X", nullptr},
      {[](Params& p) { p.nex = 7; }, "X", nullptr},
      {[](Params& p) { p.conc = p.conc0 = 0; }, "*",
       "-C0 with -CZ0: the ribosome's rate at a regulating codon is undefined"},
      {[](Params& p) { p.kelvin = 300; }, "*", nullptr},  // RT not derived
      {[](Params& p) {
         // RT is set to match kelvin here, so no "*" joins the two range problems and the expected
         // string holds just JF and SP.
         p.kelvin = 300;
         p.RT = 300 * 0.001986;
         p.eqbyfreq = 3;
         p.polstart = 0;
       },
       "JF SP", nullptr},
  };
  for (const Case& c : cases) {
    Params p;
    c.set(p);
    const std::vector<ParamProblem> q = checkparams(p);
    EXPECT_EQ(keys(q), c.keys) << c.keys;
    // The key comparison above does not stop the test, and front() on an empty vector is
    // undefined, hence the empty() check.
    if (c.message && !q.empty()) {
      EXPECT_EQ(q.front().message, c.message);
    }
  }
}

// The match ignores case and prefers the longer key: -CZ2 is CZ with the value 2, not C with the
// value Z2. A word that fits no key, such as -LAX, gives a null pointer.
TEST(Options, AWordSelectsTheLongestKeyItBeginsWith) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"-lapo30", "LAPO"}, {"-L", nullptr}, {"-LAX", nullptr}, {"-AL1", "AL"},   {"-A", "A"},
      {"-Ax", "A"},        {"-CZ2", "CZ"},  {"-C2", "C"},      {"-D2HIS", "D2"}, {"-DLEU", "D"},
      {"/OH3", "OH"},      {"-OX", "O"},    {"-H", "H"},       {"-HH2", "HH"},   {"-V", nullptr},
      {"x.seq", nullptr},  {"", nullptr},   {"-", nullptr},    {"-SV5", "SV"},   {"-S", nullptr},
  };
  for (const auto& [word, key] : cases) {
    const OptionInfo* o = findoption(word);
    if (!key) {
      EXPECT_EQ(o, nullptr) << word;
    } else {
      ASSERT_NE(o, nullptr) << word;
      EXPECT_STREQ(o->key, key) << word;
    }
  }
  EXPECT_EQ(findoption("-C1")->use, OptionUse::conc);
  EXPECT_EQ(findoption("-JF1")->use, OptionUse::eqmode);
  EXPECT_EQ(findoption("-OL5")->use, OptionUse::html);
  EXPECT_EQ(findoption("-KN1")->use, OptionUse::model);
}

// Walks the table and the help text side by side. The search position moves just past each hit, so
// an option that is missing from the help or listed before its predecessor ends the test.
TEST(Options, EveryOptionHasItsHelpLineInTableOrder) {
  test::TestSim ts;
  printhelp(ts.console.file());
  const std::string help = ts.console.text();
  size_t at = 0;
  for (const OptionInfo& o : options()) {
    const size_t found = help.find("\n -" + std::string(o.key), at);
    ASSERT_NE(found, std::string::npos) << o.key;
    at = found + 1;
  }
}

// What the parser writes to standard error: a line per refused argument
// and the warnings; standard output and the result stay as they were.
TEST(Parser, RefusedArgumentsAndWarningsGoToStandardError) {
  struct Case {
    std::vector<std::string> args;
    int result;
    const char* err;
  };
  // The result is minus the number of refusals; a warning leaves it at 0. -DL selects ALA because
  // the first L among the names is there, and LE is met in ILE before LEU. Given as two arguments,
  // -D takes the empty name and LEU fills the place of the second file name.
  const std::vector<Case> cases = {
      {{"-T37"}, -1, "-T37: temperature in kelvin, 100..400\n"},
      {{"-Tabc"},
       -1,
       "-Tabc: temperature in kelvin, 100..400 (\"abc\" is not a number; read as 0)\n"},
      {{"-Cabc"}, 0, "warning: -Cabc: \"abc\" is not a number; read as 0\n"},
      {{"-i12abc"}, 0, "warning: -i12abc: \"12abc\" is not a number; read as 12\n"},
      {{"-I 12", "-C+0.5", "-X10,5"}, 0, ""},
      {{"-DL"}, 0, "warning: -DL selects ALA; give the three-letter name\n"},
      {{"-dle"}, 0, "warning: -dle selects ILE; give the three-letter name\n"},
      {{"-DTR", "-D2his", "-D3Leu"}, 0, ""},
      {{"-D", "LEU"},
       0,
       "warning: -D LEU: the value follows the option letters directly (-DLEU): \"LEU\" is read "
       "as a file name\n"},
      {{"-I", "20000"},
       0,
       "warning: -I 20000: the value follows the option letters directly (-I20000): \"20000\" "
       "is read as a file name\n"},
      {{"-DXYZ"},
       -1,
       "-DXYZ: no amino acid name holds \"XYZ\" (ALA ARG ASN ASP CYS GLN GLU GLY "
       "HIS ILE LEU LYS MET PHE PRO SER TRP THR TYR VAL)\n"},
      {{"-V", "-Ax"}, -2, "-V: no such option (tolvane -h lists them)\n-Ax: -A takes no value\n"},
      {{"-N4", "-I99999999999"},
       -2,
       "-N4: random generator, one of 0 1 2 3 5\n"
       "-I99999999999: macrostate changes per window: the number does not fit 32 bits\n"},
      {{"-X10"}, -1, "-X10: excluded segments are pos1,len1,...: a comma follows each start\n"},
      {{"-X10,5x"}, 0, "warning: -X10,5x: the list ends before \"x\", which is ignored\n"},
      {{"-H"},
       -1,
       "-H: minimum helix length, at least 1 (\"\" is not a number; read as 0); -h asks for the "
       "help text only as the first argument\n"},
      {{"-C0", "-CZ0"},
       -1,
       "-C0 with -CZ0: the ribosome's rate at a regulating codon is undefined\n"},
      {{"out.txt", "third"}, -1, "third: a third file name (tolvane takes infile and outfile)\n"},
  };
  for (const Case& c : cases) {
    test::Capture console, errout;
    // in.seq stands first, so -H is not in the place where it asks for help. It also takes the
    // first of the two name places: out.txt then fills the second, and third is one too many.
    std::vector<const char*> argv{"tolvane", "in.seq"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    Params p;
    const int r = parseargs(
        p, static_cast<int>(argv.size()), argv.data(), console.file(), [] { return time_t{5}; },
        errout.file());
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(r, c.result) << what;
    EXPECT_EQ(errout.text(), c.err) << what;
    // Standard output holds only the prescribed lines.
    const std::string out = console.text();
    EXPECT_TRUE(out.empty() || out.find("error(s) in command arguments") != std::string::npos)
        << what;
  }
}

TEST(Parser, HelpAndVersionAsTheFirstArgumentEndWithStatusZero) {
  test::Capture help;
  printhelp(help.file());
  struct Case {
    std::vector<const char*> argv;
    int status;
    std::string out;
  };
  // For -h the status is 255, the value -1 has in the low eight bits, while --help prints the same
  // text and ends with 0. A name after --version does not change the outcome.
  const std::vector<Case> cases = {
      {{"tolvane", "--version"}, 0, "tolvane 2.8.3\n"},
      {{"tolvane", "--help"}, 0, help.text()},
      {{"tolvane", "-h"}, 255, help.text()},  // as prescribed
      {{"tolvane", "--version", "x.seq"}, 0, "tolvane 2.8.3\n"},
  };
  for (const Case& c : cases) {
    test::Capture out, err;
    ProgramIO io;
    io.console = out.file();
    io.errout = err.file();
    EXPECT_EQ(runprogram(static_cast<int>(c.argv.size()), c.argv.data(), io), c.status)
        << c.argv[1];
    EXPECT_EQ(out.text(), c.out) << c.argv[1];
    EXPECT_EQ(err.text(), "") << c.argv[1];
  }
  // Elsewhere they are options like any other: "-" + "-HELP" is refused.
  test::Capture out, err;
  ProgramIO io;
  io.console = out.file();
  io.errout = err.file();
  const char* argv[] = {"tolvane", "x.seq", "--version"};
  EXPECT_EQ(runprogram(3, argv, io), 255);
  EXPECT_EQ(out.text(), "1 error(s) in command arguments\n");
}

// The leader peptide with the ribosome's codon check: in frame from -SR up
// to the first stop codon.
TEST(LeaderPeptide, RegulatingCodonsBeforeTheStopCodon) {
  // aa fills the slots from the first on, ribstart is the 1-based position of the first codon, and
  // the two flags are the expected result.
  struct Case {
    std::string letters;
    std::vector<int> aa;  // -D, -D2, -D3
    int ribstart;
    bool regulating, stopped;
  };
  // Traced by hand: aatggc from 1 reads aat ggc and finds no tgg, but from 3 it reads tgg and then
  // a lone c. In atgtaatgg the codons are atg, taa and tgg, so the stop comes first and regulating
  // stays false.
  const std::vector<Case> cases = {
      {test::trpl(), {16}, 1, true, true},    // TRP
      {test::trpl(), {8}, 1, false, true},    // HIS
      {test::trpl(), {8, 9}, 1, true, true},  // HIS or ILE: MKAIF...
      {"atgtaatgg", {16}, 1, false, true},    // after the stop codon
      {"aatggc", {16}, 1, false, false},      // out of frame, no stop
      {"aatggc", {16}, 3, true, false},       // -SR3 reads tgg
      {"auguggug", {16}, 1, true, false},     // u is t; the last codon is cut
  };
  for (const Case& c : cases) {
    Params p;
    // Maps an index in aa to its slot field. aa may hold at most three values, and a slot without
    // one keeps its default.
    int* const fields[] = {&p.aacid, &p.aacid2, &p.aacid3};
    for (size_t k = 0; k < c.aa.size(); ++k) *fields[k] = c.aa[k];
    p.ribstart = c.ribstart;
    Sequence seq;
    std::string why;
    ASSERT_TRUE(encodesequence(c.letters, seq, why)) << why;
    const LeaderPeptide l = leaderpeptide(p, seq);
    EXPECT_EQ(l.regulating, c.regulating) << c.letters << " " << c.ribstart;
    EXPECT_EQ(l.stopped, c.stopped) << c.letters << " " << c.ribstart;
  }
}

// The report of tolvane -R1 <options> on trpL (the header and no run),
// written in a folder of its own; empty when the program fails.
std::string listing(const std::string& folder, std::vector<const char*> options) {
  const std::string dir = test::tempdir(folder);
  const std::string seq = dir + "/x.seq";
  test::writefile(seq, test::trpl() + "\n");
  options.insert(options.begin(), {"tolvane", "-R1"});
  options.push_back(seq.c_str());
  test::Capture out, err;
  ProgramIO io;
  io.console = out.file();
  io.errout = err.file();
  // The callers search the result for a piece of the header, which an empty string cannot hold, so
  // a failed run shows up as a failed search.
  if (runprogram(static_cast<int>(options.size()), options.data(), io) != 0) return "";
  return test::readfile(dir + "/x.out");
}

// -DNONE empties the first slot (the header says so); -D2NONE and -D3NONE
// are as if not given.
TEST(AminoAcids, NoneEmptiesASlot) {
  Params p;
  std::vector<const char*> argv{"tolvane", "-DNONE", "-d2trp", "-D3none", "-D3NONE", "x.seq"};
  ASSERT_EQ(
      parseargs(p, static_cast<int>(argv.size()), argv.data(), nullptr, [] { return time_t{5}; }),
      0);
  EXPECT_EQ(p.aacid, -1);
  EXPECT_EQ(p.aacid2, 16);
  EXPECT_EQ(p.aacid3, -1);
  // Amino-acid names may be shortened, as in -DTR, but NONE may not, and it takes no concentration
  // or further letters.
  for (const char* bad : {"-DNON", "-DNONE:2", "-DNONEX"}) {
    Params q;
    const char* args[] = {"tolvane", bad, "x.seq"};
    EXPECT_EQ(parseargs(q, 3, args, nullptr, [] { return time_t{5}; }), -1) << bad;
  }
  EXPECT_NE(listing("aanone", {"-DNONE", "-D2TRP"}).find("  aacid=none,TRP  F={"),
            std::string::npos);
}

// -D<name>:<conc>: the slot's own concentration, in the rate of the codons
// that slot matched and in the header; without it every slot goes at -C.
TEST(AminoAcids, EachSlotMayHaveItsOwnConcentration) {
  auto parse = [](std::vector<const char*> args, Params& p) {
    args.insert(args.begin(), "tolvane");
    args.push_back("x.seq");
    return parseargs(p, static_cast<int>(args.size()), args.data(), nullptr,
                     [] { return time_t{5}; });
  };
  Params p;
  ASSERT_EQ(parse({"-dthr:0.1", "-D2ILE:2", "-D3LEU"}, p), 0);
  EXPECT_EQ(p.aacid, 17);
  // aaconc runs parallel to the slots: index 0 belongs to -D, 1 to -D2 and 2 to -D3. A negative
  // entry means no concentration of its own.
  EXPECT_EQ(p.aaconc[0], 0.1);
  EXPECT_EQ(p.aacid2, 9);
  EXPECT_EQ(p.aaconc[1], 2);
  EXPECT_EQ(p.aacid3, 10);
  EXPECT_LT(p.aaconc[2], 0);
  Params again;
  ASSERT_EQ(parse({"-DTHR:0.1", "-DHIS"}, again), 0);  // a later -D takes the slot whole
  EXPECT_LT(again.aaconc[0], 0);
  // A missing, partly read, negative or infinite number is refused, and so is NONE or an unknown
  // name with a concentration. In the last row the rate would be 0 / (0 + 0); -C1 does not help,
  // because the slot's own 0 is used.
  for (std::vector<const char*> bad : {std::vector<const char*>{"-DTHR:"},
                                       {"-DTHR:x"},
                                       {"-DTHR:1x"},
                                       {"-DTHR:-1"},
                                       {"-DTHR:inf"},
                                       {"-DNONE:1"},
                                       {"-DXYZ:1"},
                                       {"-DTHR:0", "-CZ0", "-C1"}}) {
    Params q;
    EXPECT_EQ(parse(bad, q), -1) << bad.front();
  }

  // The rate of a regulating codon: lari * c / (c + conc0) with its slot's c.
  Params r;
  // lari is 15 and conc0 is 1 by default. TRP with its own 2 gives 15 * 2 / (2 + 1) = 10; MET
  // falls back to conc, 0.5, and gives 15 * 0.5 / (0.5 + 1) = 5.
  r.aacid = 16;  // TRP tgg, own 2
  r.aaconc[0] = 2;
  r.aacid2 = 12;  // MET atg, at conc 0.5
  Sequence seq;
  std::string why;
  ASSERT_TRUE(encodesequence("tggatg", seq, why));
  RunState run;
  // Positions count from 1, so 1 reads tgg and 4 reads atg. A match returns 1 and leaves the rate
  // in run.ribrate, which the second call overwrites, so it is checked in between.
  EXPECT_EQ(checkcodon(r, seq, run, 1), 1);
  EXPECT_EQ(run.ribrate, 15.0 * 2 / 3);
  EXPECT_EQ(checkcodon(r, seq, run, 4), 1);
  EXPECT_EQ(run.ribrate, 15.0 * 0.5 / 1.5);

  EXPECT_NE(listing("aaconc", {"-DTHR:0.1", "-D2ILE:2"}).find("  aacid=THR:0.1,ILE:2  F={"),
            std::string::npos);
}

// With the names written out in table order, the first R is in ARG, index 1, and the first E in
// ILE, index 9. The empty text is found at the very start, which gives ALA, 0. Lower case finds
// nothing here, so -dleu needs its letters raised before this look-up.
TEST(AminoAcids, TheLookUpOfMinusD) {
  EXPECT_EQ(aminoacid("LEU"), 10);
  EXPECT_EQ(aminoacid("TRP"), 16);
  EXPECT_EQ(aminoacid("R"), 1);  // in ARG
  EXPECT_EQ(aminoacid("E"), 9);  // first E is in ILE
  EXPECT_EQ(aminoacid(""), 0);
  EXPECT_EQ(aminoacid("XYZ"), -1);
  EXPECT_EQ(aminoacid("leu"), -1);  // upper case only
  EXPECT_EQ(aminoacidname(16), "TRP");
  EXPECT_EQ(aminoacidname(20), "");
}

}  // namespace
}  // namespace tolvane
