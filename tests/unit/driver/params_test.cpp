// The command line: help requests, every option's value and check, the
// -X list, the amino-acid look-up, seeding and the derived file names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/params.h"
#include "driver/commandline.h"
#include "support/simfixture.h"
#include "driver/program.h"
#include "support/runfixture.h"

namespace tolvane {
namespace {

using test::parse;
using test::TestSim;

time_t fixedclock() { return 1234567; }
// 0x180000005 has bit 32 set; its low 32 bits, 0x80000005, are what the seed keeps.
time_t lateclock() { return static_cast<time_t>(0x180000005LL); }  // beyond 32 bits

std::string helptext() {
  TestSim ts;
  printhelp(ts.console.file());
  return ts.console.text();
}

TEST(Help, EveryHelpRequestPrintsTheHelpAndReturnsMinusOne) {
  const std::string help = helptext();
  ASSERT_EQ(help.rfind("\nTolvane: Regulation of genes expression in bacteria  v.2.8.3\n", 0), 0u);
  // No argument at all counts as a help request too. The first list names its type so that the
  // compiler can deduce the loop's element type. In the last row the -V after -h adds no error.
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"?"}, {"?x"}, {"-?"}, {"/?anything"}, {"-h"}, {"-H"}, {"/h"},
        {"/H"}, {"-h", "seq", "-V"}}) {
    TestSim ts;
    EXPECT_EQ(parse(*ts, args), -1) << testing::PrintToString(args);
    EXPECT_EQ(ts.console.text(), help) << testing::PrintToString(args);
  }
}

TEST(Help, ShowsTheBuiltInDefaultsNotTheCurrentValues) {
  TestSim ts;
  // These three values are ones the help must not show: it still prints 3, 1000 and TRP, since its
  // defaults do not come from the record altered here.
  ts->params.minhelix = 9;
  ts->params.slowclosure = 5;
  ts->params.aacid = 0;
  printhelp(ts.console.file());
  std::string t = ts.console.text();
  EXPECT_NE(t.find(" -Hn      min length of helix (3 default)\n"), std::string::npos);
  EXPECT_NE(t.find(" -Kn      constant of slow closure (1.000e+003 default)\n"), std::string::npos);
  EXPECT_NE(t.find("TYR VAL (TRP default)\n"), std::string::npos);
}

TEST(Help, OnlyTheFirstArgumentAsksForHelp) {
  TestSim ts;
  EXPECT_EQ(parse(*ts, {"seq", "-H"}), -1);  // -H alone sets H to 0: refused
  EXPECT_EQ(ts.console.text(), "1 error(s) in command arguments\n");
  EXPECT_EQ(ts->p.minhelix, 3);

  TestSim ok;
  // A number after -H makes it an option even in first place, so -H5 is not taken for a help
  // request.
  EXPECT_EQ(parse(*ok, {"-H5", "seq"}), 0);
  EXPECT_EQ(ok->p.minhelix, 5);
  EXPECT_EQ(ok.console.text(), "");
}

// Good options: every field lands where it belongs.
struct Good {
  std::vector<std::string> args;
  std::function<bool(const Params&)> check;
  const char* what;
};

TEST(Options, GoodValuesAreStored) {
  // The longest leading decimal number counts and the rest is dropped: 12abc gives 12, 0x10 gives
  // 0 and 3e gives 3. -Q and -E share rateformula, so their order matters: -Q50 adds 2 to the
  // default 1 and gives 3, -E1 after it writes the whole value back to 1, and -E0 before it leads
  // to 0 + 2 = 2.
  const std::vector<Good> cases = {
      {{"-lari7.5", "-dLeu"},
       [](const Params& p) { return p.lari == 7.5 && p.aacid == 10; },
       "case-insensitive letters and values"},
      {{"-LAPO25.5"}, [](const Params& p) { return p.lapo == 25.5; }, "value right after -LAPO"},
      {{"-A"}, [](const Params& p) { return p.append == 1; }, "-A"},
      {{"-AL0.5"}, [](const Params& p) { return p.alpha == 0.5 && p.append == 0; }, "-AL"},
      {{"-B2"}, [](const Params& p) { return p.beta == 2; }, "-B"},
      {{"-CZ2", "-C0"}, [](const Params& p) { return p.conc0 == 2 && p.conc == 0; }, "-CZ -C"},
      {{"-C0.25"}, [](const Params& p) { return p.conc == 0.25 && p.conc0 == 1; }, "-C"},
      {{"-D"}, [](const Params& p) { return p.aacid == 0; }, "empty name: ALA"},
      {{"-DR"}, [](const Params& p) { return p.aacid == 1; }, "R: ARG"},
      {{"-DE"}, [](const Params& p) { return p.aacid == 9; }, "first E is in ILE"},
      {{"-DU G"}, [](const Params& p) { return p.aacid == 6; }, "text across a blank: GLU"},
      {{"-D2his", "-D3Val"},
       [](const Params& p) { return p.aacid2 == 8 && p.aacid3 == 19; },
       "-D2 -D3"},
      {{"-E0"}, [](const Params& p) { return p.rateformula == 0; }, "-E"},
      {{"-FA"}, [](const Params& p) { return p.fsimple == 1; }, "-FA"},
      {{"-FAxyz"}, [](const Params& p) { return p.fsimple == 1; }, "-FA ignores the rest"},
      {{"-FL1", "-FP.2", "-FR-2", "-FD3", "-FM1"},
       [](const Params& p) {
         // The five F options land in five separate fields. A fraction such as .2 needs no digit
         // before the point, and r0 may be negative, though not 0.
         return p.L1 == 1 && p.p0 == 0.2 && p.r0 == -2 && p.delta == 3 && p.fmode == 1;
       },
       "F constants"},
      {{"-GLB1", "-GLP2", "-GLI3", "-GLC4"},
       [](const Params& p) {
         return p.loopb == 1 && p.bulgeb == 2 && p.internalb == 3 && p.loopc == 4;
       },
       "Gloop constants"},
      {{"-HH4", "-H2"},
       [](const Params& p) { return p.minhypo == 4 && p.minhelix == 2; },
       "-HH -H"},
      {{"-I"}, [](const Params& p) { return p.maxiter == 0; }, "no number reads as 0"},
      {{"-I12abc"}, [](const Params& p) { return p.maxiter == 12; }, "reading stops at a letter"},
      {{"-I 12"}, [](const Params& p) { return p.maxiter == 12; }, "leading blanks"},
      {{"-I+12"}, [](const Params& p) { return p.maxiter == 12; }, "a plus sign"},
      {{"-I0x10"}, [](const Params& p) { return p.maxiter == 0; }, "no hexadecimal"},
      {{"-JI5", "-JF1", "-J2"},
       [](const Params& p) { return p.eqlast == 5 && p.eqbyfreq == 1 && p.eqstates == 2; },
       "-JI -JF -J"},
      {{"-KN0.5", "-K5"},
       [](const Params& p) { return p.knot == 0.5 && p.slowclosure == 5; },
       "-KN -K"},
      {{"-Kinf"}, [](const Params& p) { return p.slowclosure == 0; }, "no inf: reads as 0"},
      {{"-K-2.5e-1"},
       [](const Params& p) { return p.slowclosure == -0.25; },
       "sign, fraction, exponent"},
      {{"-K3e"},
       [](const Params& p) { return p.slowclosure == 3; },
       "an exponent without digits stops"},
      {{"-LMIN1", "-LMAX0", "-LPOL0", "-LRIB0", "-LURA0", "-LARI0", "-LAUR0"},
       [](const Params& p) {
         // 0 is the lowest value for these options except -LMIN, which needs at least 1. -LAPO is
         // not among them: its rate must be above 0.
         return p.minloop == 1 && p.maxloop == 0 && p.polylen == 0 && p.ribolen == 0 &&
                p.uralen == 0 && p.lari == 0 && p.laur == 0;
       },
       "-L keywords at their lowest values"},
      {{"-ME1.5", "-MH0", "-ML12", "-MN7"},
       [](const Params& p) {
         return p.manenergy == 1.5 && p.manhh == 0 && p.maxlength == 12 && p.manhelix == 7;
       },
       "-M keywords"},
      {{"-N5"}, [](const Params& p) { return p.generator == 5; }, "-N5"},
      {{"-N0"}, [](const Params& p) { return p.generator == 0; }, "-N0"},
      {{"-OI1", "-OR2", "-OH63", "-OL0", "-O63"},
       [](const Params& p) {
         // 63 sets all six bits of the mask and is the highest value for -OH and -O; 64 is refused
         // in the next table.
         return p.outindex == 1 && p.outrel == 2 && p.html == 63 && p.htmllines == 0 && p.out == 63;
       },
       "-O keywords"},
      {{"-OX"}, [](const Params& p) { return p.out == 0; }, "other text after O is -O's value"},
      {{"-PR0", "-PS0"},
       [](const Params& p) { return p.maxbulge == 0 && p.maxinternal == 0; },
       "-PR -PS"},
      {{"-Q0"},
       [](const Params& p) { return p.qf == 100 && p.rateformula == 1; },
       "-Q0 changes nothing"},
      {{"-Q50"},
       [](const Params& p) { return p.qf == 50 && p.rateformula == 3; },
       "-Q sets the q bit"},
      {{"-Q50", "-E1"},
       [](const Params& p) { return p.qf == 50 && p.rateformula == 1; },
       "-E after -Q"},
      {{"-E0", "-Q50"}, [](const Params& p) { return p.rateformula == 2; }, "-Q after -E"},
      {{"-R7"}, [](const Params& p) { return p.sort == 7; }, "-R"},
      {{"-SP1", "-SR1"},
       [](const Params& p) { return p.polstart == 1 && p.ribstart == 1; },
       "-SP -SR"},
      {{"-SP10000", "-SR10000", "-LPOL10000", "-LRIB10000"},
       [](const Params& p) {
         // 10000 is accepted here and 10001 refused in the next table, so the limit itself belongs
         // to the range.
         return p.polstart == 10000 && p.ribstart == 10000 && p.polylen == 10000 &&
                p.ribolen == 10000;
       },
       "start positions and machine lengths up to 10000"},
      {{"-T100"},
       [](const Params& p) { return p.kelvin == 100 && p.RT == 100 * 0.001986; },
       "-T100 and RT"},
      {{"-T400"}, [](const Params& p) { return p.kelvin == 400; }, "-T400"},
      {{"-T3.1e2X"}, [](const Params& p) { return p.kelvin == 310; }, "exponent then junk"},
      {{"-UN2", "-UG-1", "-U2"},
       [](const Params& p) { return p.maxurun == 2 && p.ugap == -1 && p.ufrac == 2; },
       "-UN -UG -U"},
      {{"-Z5"}, [](const Params& p) { return p.runs == 5; }, "-Z"},
      {{"/Z10"}, [](const Params& p) { return p.runs == 10; }, "a slash starts an option"},
      {{"-SV-2147483648"}, [](const Params& p) { return p.seed == INT32_MIN; }, "lowest seed"},
  };
  for (const Good& c : cases) {
    TestSim ts;
    std::vector<std::string> args = c.args;
    // The name goes last, so the first option of a row stands in first place and must still be
    // read as an option.
    args.push_back("seq.txt");
    EXPECT_EQ(parse(*ts, args), 0) << c.what << ": " << ts.console.text();
    EXPECT_TRUE(c.check(ts->p)) << c.what;
    // Rows with leftover text, such as -I12abc, must leave the console empty too; the parser's
    // warnings go to the separate error stream.
    EXPECT_EQ(ts.console.text(), "") << c.what;
  }
}

// Refused options: one error each, the field unchanged (except -Z).
struct Bad {
  std::vector<std::string> args;
  int errors;
  std::function<bool(const Params&)> check;
};

TEST(Options, RefusedValuesCountOneErrorEach) {
  // Compares the record with a newly built one, field by field. A field outside this list is not
  // looked at, so the refusal of an option that writes elsewhere is checked by its count alone.
  auto unchanged = [](const Params& p) {
    const Params d{};
    return p.kelvin == d.kelvin && p.generator == d.generator && p.rateformula == d.rateformula &&
           p.minhelix == d.minhelix && p.minloop == d.minloop && p.r0 == d.r0 &&
           p.maxiter == d.maxiter && p.aacid == d.aacid && p.aacid2 == d.aacid2 &&
           p.lapo == d.lapo && p.qf == d.qf && p.conc == d.conc && p.polstart == d.polstart &&
           p.ribstart == d.ribstart && p.polylen == d.polylen && p.ribolen == d.ribolen;
  };
  // Many rows sit just outside a limit: 99.9 and 400.1 around 100..400, or 2147483648, one above
  // the largest seed. 4294967297 is 2^32 + 1, which would pass as 1 if it were cut to 32 bits.
  // With -C0 and -CZ0 both values are stored, since each is valid alone and the pair is what is
  // refused. -I7 before a refused -V keeps its 7: an error does not undo what was read earlier.
  const std::vector<Bad> cases = {
      {{"-N4"}, 1, unchanged},
      {{"-N6"}, 1, unchanged},
      {{"-N-1"}, 1, unchanged},
      {{"-T99.9"}, 1, unchanged},
      {{"-T400.1"}, 1, unchanged},
      {{"-Tinf"}, 1, unchanged},
      {{"-Tnan"}, 1, unchanged},
      {{"-T1e999"}, 1, unchanged},
      {{"-E4"}, 1, unchanged},
      {{"-E-1"}, 1, unchanged},
      {{"-H0"}, 1, unchanged},
      {{"-HH0"}, 1, unchanged},
      {{"-I-1"}, 1, unchanged},
      {{"-I4294967297"}, 1, unchanged},
      {{"-SV2147483648"}, 1, unchanged},
      {{"-SV-2147483649"}, 1, unchanged},
      {{"-JI-1"}, 1, unchanged},
      {{"-JF2"}, 1, unchanged},
      {{"-J-1"}, 1, unchanged},
      {{"-KN-1"}, 1, unchanged},
      {{"-LAPO0"}, 1, unchanged},
      {{"-LARI-1"}, 1, unchanged},
      {{"-LAUR-1"}, 1, unchanged},
      {{"-LMIN0"}, 1, unchanged},
      {{"-LMAX-1"}, 1, unchanged},
      {{"-LPOL-1"}, 1, unchanged},
      {{"-LRIB-1"}, 1, unchanged},
      {{"-LURA-1"}, 1, unchanged},
      {{"-LXYZ5"}, 1, unchanged},
      {{"-L"}, 1, unchanged},
      {{"-MH-1"}, 1, unchanged},
      {{"-MN-1"}, 1, unchanged},
      {{"-M"}, 1, unchanged},
      {{"-MX"}, 1, unchanged},
      {{"-OI2"}, 1, unchanged},
      {{"-OR3"}, 1, unchanged},
      {{"-OH64"}, 1, unchanged},
      {{"-OL-1"}, 1, unchanged},
      {{"-O64"}, 1, unchanged},
      {{"-O-1"}, 1, unchanged},
      {{"-PR-1"}, 1, unchanged},
      {{"-PS-1"}, 1, unchanged},
      {{"-P"}, 1, unchanged},
      {{"-Q-1"}, 1, unchanged},
      {{"-R8"}, 1, unchanged},
      {{"-SP0"}, 1, unchanged},
      {{"-SR0"}, 1, unchanged},
      {{"-S"}, 1, unchanged},
      {{"-SX"}, 1, unchanged},
      {{"-UN0"}, 1, unchanged},
      {{"-C-1"}, 1, unchanged},
      {{"-CZ-1"}, 1, unchanged},
      {{"-DXYZ"}, 1, unchanged},
      {{"-D2XYZ"}, 1, unchanged},
      {{"-D3Q"}, 1, unchanged},
      {{"-FR0"}, 1, unchanged},
      {{"-FR"}, 1, unchanged},
      {{"-F"}, 1, unchanged},
      {{"-FX"}, 1, unchanged},
      {{"-G"}, 1, unchanged},
      {{"-GL"}, 1, unchanged},
      {{"-GLX1"}, 1, unchanged},
      {{"-AX"}, 1, unchanged},
      {{"-V"}, 1, unchanged},
      {{"-W"}, 1, unchanged},
      {{"-Y"}, 1, unchanged},
      {{"-"}, 1, unchanged},
      {{"/"}, 1, unchanged},
      {{"-1"}, 1, unchanged},
      {{"-?"}, 1, unchanged},
      {{"/seq"}, 1, unchanged},
      // Beyond 10000 the window sums would leave an int.
      {{"-SP10001"}, 1, unchanged},
      {{"-SR10001"}, 1, unchanged},
      {{"-LPOL10001"}, 1, unchanged},
      {{"-LRIB10001"}, 1, unchanged},
      {{"-SP2147483647", "-SR2147483647", "-LPOL2147483647", "-LRIB2147483647"}, 4, unchanged},
      {{"-C0", "-CZ0"}, 1, [](const Params& p) { return p.conc == 0 && p.conc0 == 0; }},
      {{"-Z-3"}, 1, [](const Params& p) { return p.runs == -3; }},
      {{"-V", "-W", "-Y"}, 3, unchanged},
      {{"-I7", "-V"}, 1, [](const Params& p) { return p.maxiter == 7; }},
      {{"-H" + std::string(254, '5')}, 1, unchanged},  // 256 characters
  };
  for (const Bad& c : cases) {
    TestSim ts;
    ts.w().now = fixedclock;
    std::vector<std::string> args = c.args;
    // With a name in first place, -? is an unknown option and not a help request, so it is refused
    // and counted.
    args.insert(args.begin(), "seq.txt");
    std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(parse(*ts, args), -c.errors) << what;
    // The console gets just the count; the reason for each refusal goes to the error stream.
    EXPECT_EQ(ts.console.text(), std::to_string(c.errors) + " error(s) in command arguments\n")
        << what;
    EXPECT_TRUE(c.check(ts->p)) << what;
  }
}

TEST(Options, ArgumentsUpTo255CharactersAreRead) {
  TestSim ts;
  // 2 characters for -I, 252 blanks and 1 digit make 255; the 256 characters in the last row above
  // are refused.
  std::string arg = "-I" + std::string(252, ' ') + "7";  // 255 characters
  EXPECT_EQ(parse(*ts, {arg, "seq"}), 0);
  EXPECT_EQ(ts->p.maxiter, 7);
}

struct Exclusion {
  // segments holds the expected pairs as first and last position, both included, whereas arg gives
  // start and length.
  std::string arg;
  int errors;
  std::vector<std::pair<int, int>> segments;
};

TEST(Options, ExcludedSegments) {
  // The end is start + length - 1: 10,5 gives 10..14 and 298,2 gives 298..299. The highest end is
  // 299, so 299,2, which would reach 300, is refused. In 1,2147483647 the sum of start and length
  // no longer fits 32 bits, and the row must be refused all the same.
  const std::vector<Exclusion> cases = {
      {"-X10,5", 0, {{10, 14}}},
      {"-X299,1", 0, {{299, 299}}},
      {"-X298,2", 0, {{298, 299}}},
      {"-X1,1,20,2", 0, {{1, 1}, {20, 21}}},
      {"-X10,5x", 0, {{10, 14}}},      // no comma after a length ends the list
      {"-X10,5,0,3", 0, {{10, 14}}},   // a start of 0 ends it
      {"-X10,5,abc", 0, {{10, 14}}},   // so does a start without a number
      {"-X0", 0, {}},
      {"-X", 0, {}},
      {"-X1,1,3,1,5,1,7,1,9,1,11,1,13,1,300,300", 0,
       {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}, {11, 11}}},  // six pairs, the rest ignored
      {"-X299,2", 1, {}},
      {"-X300,1", 1, {}},
      {"-X10", 1, {}},
      {"-X-1,5", 1, {}},
      {"-X10,0", 1, {}},
      {"-X10,-1", 1, {}},
      {"-X10,a", 1, {}},
      {"-X1,2147483647", 1, {}},
      {"-X99999999999,1", 1, {}},
      {"-X10,5,300,1", 1, {{10, 14}}},  // an error keeps the pairs before it
  };
  for (const Exclusion& c : cases) {
    TestSim ts;
    EXPECT_EQ(parse(*ts, {c.arg, "seq"}), -c.errors) << c.arg;
    // ASSERT on the count, because the loop below uses the size of segments to index the arrays,
    // and entries from nex on do not belong to the list.
    ASSERT_EQ(ts->p.nex, static_cast<int>(c.segments.size())) << c.arg;
    for (size_t k = 0; k < c.segments.size(); ++k) {
      EXPECT_EQ(ts->p.exstart[k], c.segments[k].first) << c.arg;
      EXPECT_EQ(ts->p.exend[k], c.segments[k].second) << c.arg;
    }
  }
}

TEST(Options, ASecondExclusionListReplacesTheFirst) {
  TestSim ts;
  // The second list starts again at index 0 and resets the count, so 10..14 and 40..41 are both
  // gone and not merged.
  EXPECT_EQ(parse(*ts, {"-X10,5,40,2", "-X20,2", "seq"}), 0);
  ASSERT_EQ(ts->p.nex, 1);
  EXPECT_EQ(ts->p.exstart[0], 20);
  EXPECT_EQ(ts->p.exend[0], 21);
}

TEST(Names, ExtraNamesAreReportedOneByOne) {
  TestSim ts;
  // a and b fill the two places, c and d are extra, and -V between them is a refused option: 2 + 1
  // = 3. The refusal of -V is part of the count but has no line of its own on the console.
  EXPECT_EQ(parse(*ts, {"a", "b", "c", "-V", "d"}), -3);
  EXPECT_EQ(ts.console.text(),
            "Extra name \"c\" in arguments\n\n"
            "Extra name \"d\" in arguments\n\n"
            "3 error(s) in command arguments\n");
  EXPECT_EQ(ts->p.infile, "a");
  EXPECT_EQ(ts->p.outfile, "b");
}

struct Stem {
  std::string infile, outfile, htmlfile;
};

TEST(Names, OutputNamesComeFromTheInputStem) {
  // The extension is cut at the last dot, not counting up to two dots at the front. ..seq has no
  // dot left and gets .out appended, while in ...x the third dot counts, which leaves .. and gives
  // ...out. /tmp/a/b.seq is read as a name although a slash can also start an option, as in /Z10.
  const std::vector<Stem> cases = {
      {"trp.seq", "trp.out", "trp.html"},
      {"../leader.txt", "../leader.out", "../leader.html"},
      {"lead", "lead.out", "lead.html"},
      {"x.y.seq", "x.y.out", "x.y.html"},
      {".hidden", ".hidden.out", ".hidden.html"},  // leading dots are no extension
      {"..seq", "..seq.out", "..seq.html"},
      {"...x", "...out", "...html"},  // only two dots are skipped
      {"dir.d/file", "dir.out", "dir.html"},  // a dot in a directory counts
      {"/tmp/a/b.seq", "/tmp/a/b.out", "/tmp/a/b.html"},  // an absolute path is a name
      {"Case.SEQ", "Case.out", "Case.html"},  // names keep their case
  };
  for (const Stem& c : cases) {
    TestSim ts;
    EXPECT_EQ(parse(*ts, {"-OH1", c.infile}), 0) << c.infile;
    EXPECT_EQ(ts->p.infile, c.infile);
    EXPECT_EQ(ts->p.outfile, c.outfile);
    EXPECT_EQ(ts->p.htmlfile, c.htmlfile);
  }
}

TEST(Names, TheHtmlNameIsDerivedOnlyForHtmlOrEquilibrium) {
  TestSim plain, eq, given;
  EXPECT_EQ(parse(*plain, {"trp.seq"}), 0);
  EXPECT_EQ(plain->p.htmlfile, "");
  EXPECT_EQ(parse(*eq, {"-J3", "trp.seq"}), 0);
  EXPECT_EQ(eq->p.htmlfile, "trp.html");
  // The HTML name follows the input, trp.seq, even when the report is given another name, res.txt.
  EXPECT_EQ(parse(*given, {"-OH2", "trp.seq", "res.txt"}), 0);
  EXPECT_EQ(given->p.outfile, "res.txt");
  EXPECT_EQ(given->p.htmlfile, "trp.html");
}

TEST(Names, NamesLongerThan127CharactersAreRefused) {
  // The limit applies to derived names as well: the stem has 123 characters, so .out gives 127 and
  // passes, while .html gives 128 and counts as an error.
  const std::string name127 = std::string(123, 'n') + ".seq";  // stem + ".out" is 127 long
  TestSim ok;
  EXPECT_EQ(parse(*ok, {name127}), 0);
  EXPECT_EQ(ok->p.outfile, std::string(123, 'n') + ".out");

  TestSim html;  // stem + ".html" is 128 long
  EXPECT_EQ(parse(*html, {"-OH1", name127}), -1);
  EXPECT_EQ(html.console.text(), "1 error(s) in command arguments\n");

  TestSim given;
  EXPECT_EQ(parse(*given, {"seq", std::string(128, 'o')}), -1);
  EXPECT_EQ(given->p.outfile, "seq.out");

  TestSim huge;
  EXPECT_EQ(parse(*huge, {std::string(1000, 'i')}), -1);
  EXPECT_EQ(huge->p.infile, "");
}

TEST(Seeding, DefaultSeedComesFromTheClock) {
  // -SV20061954 behaves like no -SV at all: that one value stands for an unset seed, so the clock
  // supplies it.
  for (std::vector<std::string> args : {std::vector<std::string>{"seq"}, {"-SV20061954", "seq"}}) {
    TestSim ts;
    ts.w().now = fixedclock;
    EXPECT_EQ(parse(*ts, args), 0);
    EXPECT_EQ(ts->p.seed, 1234567);
    EXPECT_EQ(ts->rng.etastate, -1234567);
    EXPECT_EQ(ts->rng.xistate, -1234567);
  }
}

TEST(Seeding, ClockIsTruncatedTo32Bits) {
  TestSim ts;
  ts.w().now = lateclock;
  EXPECT_EQ(parse(*ts, {"seq"}), 0);
  // 0x80000005 as a signed 32-bit number is -2147483643, and the stream starts at its negation,
  // 2147483643.
  EXPECT_EQ(ts->p.seed, static_cast<int32_t>(0x80000005u));
  EXPECT_EQ(ts->rng.etastate, 2147483643);
}

TEST(Seeding, GivenSeedSetsBothStreamsAndTheAnsiGenerator) {
  TestSim a, b;
  // The clock is set as well, so a seed of 42 shows that -SV wins over it.
  a.w().now = fixedclock;
  EXPECT_EQ(parse(*a, {"-SV42", "seq"}), 0);
  EXPECT_EQ(a->p.seed, 42);
  EXPECT_EQ(a->rng.etastate, -42);
  EXPECT_EQ(a->rng.xistate, -42);
  // Seeding a second generator directly with 42 gives the expected state, so the test does not
  // depend on the constants in ansiseed.
  ansiseed(b->rng, 42);
  EXPECT_EQ(a->rng.ansinext, b->rng.ansinext);

  TestSim low;
  EXPECT_EQ(parse(*low, {"-SV-2147483648", "seq"}), 0);
  EXPECT_EQ(low->rng.etastate, INT32_MIN);  // negation wraps
}

TEST(Defaults, ParsingStartsFromTheDefaultsAndASimulationFromAFreshRecord) {
  TestSim ts;
  // Sets a value that parse must not carry over: minhelix comes out as the default 3.
  ts->params.minhelix = 9;
  EXPECT_EQ(parse(*ts, {"seq"}), 0);
  EXPECT_EQ(ts->p.minhelix, 3);
  EXPECT_EQ(ts->p.infile, "seq");

  // Every simulation runs on a fresh Sim: each field at its start value,
  // told to no observer until one is wired.
  const Sim fresh;
  EXPECT_EQ(fresh.p.minhelix, 3);
  EXPECT_EQ(fresh.p.seed, kNoSeed);
  EXPECT_EQ(fresh.run.mark, 'x');
  EXPECT_EQ(fresh.counters.resolvehits, 0);
  EXPECT_EQ(fresh.helices.count(), 0);
  EXPECT_FALSE(fresh.froots.built);
  EXPECT_EQ(fresh.store.head, nullptr);
  EXPECT_EQ(fresh.observer, &fresh.quiet);
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// A refused name keeps its place among the names.
namespace tolvane {
namespace {

TEST(Names, ATooLongNameStillTakesItsPlace) {
  // The refused first name is still the first name: the next one is the
  // report, and a third one is an extra name.
  const std::string longname(128, 'n');
  TestSim ts;
  // The long name and c both count, which makes 2 errors. The console has a line for the extra
  // name alone; the long one shows in the count, and infile stays empty.
  EXPECT_EQ(parse(*ts, {longname, "b", "c"}), -2);
  EXPECT_EQ(ts.console.text(),
            "Extra name \"c\" in arguments\n\n"
            "2 error(s) in command arguments\n");
  EXPECT_EQ(ts->p.infile, "");
  EXPECT_EQ(ts->p.outfile, "b");

  TestSim second;  // a refused second name leaves the report to be derived
  // The place of the report is taken although its name was refused, so c is still extra; outfile
  // is then filled from a.seq.
  EXPECT_EQ(parse(*second, {"a.seq", longname, "c"}), -2);
  EXPECT_EQ(second->p.infile, "a.seq");
  EXPECT_EQ(second->p.outfile, "a.out");
}

}  // namespace
}  // namespace tolvane
