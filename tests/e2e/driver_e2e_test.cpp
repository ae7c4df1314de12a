// The program binary: the help text, and every exit status with its exact
// message, including the nasty inputs (empty, binary, directories, paths
// that cannot be written).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/program.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::completelines;
using test::readfile;
using test::runtolvane;
using test::tempdir;
using test::writefile;

// HelpText compares this text with the program's whole standard output, so the leading empty line,
// the column spacing and the final line end all count. A changed option or default in the printed
// help has to be changed here too.
const char* const kHelp =
    "\n"
    "Tolvane: Regulation of genes expression in bacteria  v.2.8.3\n"
    "\n"
    "Usage: tolvane [options] infile [outfile]\n"
    "\n"
    " infile   file containing a sequence (from leader peptide start to polyuracil)\n"
    " outfile  result file (infile.out default)\n"
    "\n"
    "Options (case insensitive):\n"
    " -A       output in append mode (overwrite default)\n"
    " -AL      coefficient alpha in helix energy calculation (0.000 default)\n"
    " -Bn      coefficient beta in transcendent equation (1.000 default)\n"
    " -Cn      concentration of the aminoacid (0.500 default)\n"
    " -CZn     reference concentration of the amino acid (1.000 default)\n"
    " -Dxxx    amino acid: ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU\n"
    "          LYS MET PHE PRO SER TRP THR TYR VAL (TRP default)\n"
    " -D2xxx   2nd amino acid (in case of furcated amino acids) (none default)\n"
    " -D3xxx   3rd amino acid (in case of furcated amino acids) (none default)\n"
    " -En      transition rate formula: 0=asymm 1=symm 2=qfactor (1 default)\n"
    " -FA      use another (simplified) F formula (not use by default)\n"
    " -FLn     constant L2 in F formula (27.100 default)\n"
    " -FPn     constant p0 in F formula (0.1826 default)\n"
    " -FRn     constant r0 in F formula (1.000 default)\n"
    " -FDn     constant delta in F formula (30.000 default)\n"
    " -FMn     F calculation mode (0=max, 1=sum)  (0 default)\n"
    " -GLBn    constant B in Gloop formula for loops (6.500 default)\n"
    " -GLPn    constant B in Gloop formula for bulges (4.000 default)\n"
    " -GLIn    constant B in Gloop formula for internal loops (0.000 default)\n"
    " -GLCn    constant C in Gloop formula (5.000 default)\n"
    " -H       display this help information\n"
    " -Hn      min length of helix (3 default)\n"
    " -HHn     min length of hypohelix (3 default)\n"
    " -In      limit of macrostate changes per window (50000 default)\n"
    " -Jn      EQ: Just find n equilibrium states for given sequence (0 default)\n"
    " -JFn     select most energy (0) or frequent (1) macrostates if EQ (0 default)\n"
    " -JIn     analyse only last n macrostates (0=all) in EQ mode (0 default)\n"
    " -Kn      constant of slow closure (1.000e+003 default)\n"
    " -KNn     pseudoknot allowed: 0=none 1=entropy factor (0.000 default)\n"
    " -LAPOn   rate constant of polymerase shift (40.00 default)\n"
    " -LARIn   rate constant of ribosome shift per codon (15.00 default)\n"
    " -LAURn   rate constant of polymerase disengage (10.00 default)\n"
    " -LMINn   min loop length of helix (3 default)\n"
    " -LMAXn   max loop length of helix (50 default)\n"
    " -LPOLn   length of polymerase from Y to Z (5 default)\n"
    " -LRIBn   length of ribosome from center to X (12 default)\n"
    " -LURAn   min length of T-rich segment (t...t) (aka U-run) (5 default)\n"
    " -MEn     energy to subtract from specified helix (0 default)\n"
    " -MHn     min length threshold for hypohelix of particular helix (5 default)\n"
    " -MLn     constant \"max length\" in helix energy calculation (10.00 default)\n"
    " -MNn     number of particular helix to control energy (none default)\n"
    " -Nn      random gen: 0=min_std 1=w/shuffle 2=l_period 3=Knuth 5=ANSI (1 deft)\n"
    " -On      output: 1=digest 2=helix 4=tlist 8=macro 16=micro 32=trans (1 deft)\n"
    " -OHn     html: 1=diagram 2=macro 4=unique 8=new 16=1micro 32=fin (0 default)\n"
    " -OIn     output index with helices: 0=no 1=yes (0 default)\n"
    " -OLn     max number of lines in html file (2000 default, 0=no limit)\n"
    " -ORn     output relations with helices: 0=no 1=sparse 2=full (0 default)\n"
    " -PRn     maximum bulge (one side) of hairpin (2 default)\n"
    " -PSn     maximum internal loop (two side bulge) of hairpin (2 default)\n"
    " -Qn      probability weight factor to reduce looping (100.0 default)\n"
    " -Rn      sort helices by: 0=bc 1=abcd 2=length 4=energy (0 default)\n"
    " -SPn     start position (1+Y) of polymerase (13 default)\n"
    " -SRn     start position (1+center) of ribosome (1 default)\n"
    " -SVn     initial seed value for random number generator (to debug)\n"
    " -Tn      thermodynamic temperature (310.0 default)\n"
    " -Un      min fraction of U's in U-run (# of U's if n>1) (0.800 default)\n"
    " -UGn     max non-U gap within U-run (3 default)\n"
    " -UNn     max number of terminating U-runs (1 default)\n"
    " -Xs      list of excluded segments: pos1,len1,... (up to 6, none default)\n"
    " -Zn      randomize execution n times (don't randomize by default)\n";

// Four ways to ask for the help: no arguments, -?, /h, and -H followed by a file name. Each must
// answer with status 255, not 0. seq.txt is not created, so the last case also shows that the help
// wins over opening the input: a "Cannot open" message would break the exact match.
TEST(DriverE2E, HelpText) {
  const std::string dir = tempdir("e2e-help");
  // The first element spells out its type because a nested braced list gives the loop nothing to
  // deduce from; the other three are then converted to that type.
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"-?"}, {"/h"}, {"-H", "seq.txt"}}) {
    test::Run r = runtolvane(dir, args);
    EXPECT_EQ(r.status, 255) << testing::PrintToString(args);
    EXPECT_EQ(r.out, kHelp) << testing::PrintToString(args);
    EXPECT_EQ(r.err, "");
  }
  // The four runs share one folder, so a single check after the loop covers them together.
  EXPECT_TRUE(fs::is_empty(dir));  // nothing is written
}

// One row of the exit-status table: the files the folder starts with, the
// arguments, and what the program must answer.
struct Row {
  // Label added to each failed check, since the rows share the same EXPECT lines.
  const char* what;
  // A name may contain a slash: "seq.out/keep" is how a row gets a folder called seq.out.
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  std::vector<std::string> args;
  int status;
  std::string out;
  // Rows that leave this out still check standard error: it must then be empty.
  std::string err = "";  // standard error: why each refused argument is refused
};

// Each row is a complete run of the binary, with status, standard output and standard error
// compared exactly.
TEST(DriverE2E, ExitStatusesAndMessages) {
  // Valid letters that cannot pair with each other, so the sequence is accepted and the program
  // goes on to open its outputs before it ends with "No helices found". The parentheses matter:
  // with braces, 50 would be taken as a character and the string would have two letters.
  const std::string polya(50, 'a');
  const std::string nohelix = "No helices found\n";
  // A run of a's holds no stop codon.
  const std::string nostop =
      "warning: seq: the leader peptide has no stop codon inside the leader: the ribosome runs "
      "to the end\n";
  // For a few argument errors the status is the low byte of the negated count: one error gives 256
  // - 1 = 255, two give 254. An extra file name counts as an error too. The length limit is pinned
  // from both sides, 299 letters accepted and 300 refused, and letter positions count from 1, so
  // the n of "acgtn" is at 5. The binary row passes its length, 3, because the zero byte would
  // otherwise end the string after one character.
  const std::vector<Row> rows = {
      {"command-line errors",
       {},
       {"-V", "-W", "seq"},
       254,
       "2 error(s) in command arguments\n",
       "-V: no such option (tolvane -h lists them)\n-W: no such option (tolvane -h lists them)\n"},
      {"-Z-3",
       {},
       {"-Z-3", "seq"},
       255,
       "1 error(s) in command arguments\n",
       "-Z-3: number of runs, at least 0\n"},
      {"extra name",
       {},
       {"a", "b", "c"},
       255,
       "Extra name \"c\" in arguments\n\n1 error(s) in command arguments\n",
       "c: a third file name (tolvane takes infile and outfile)\n"},
      {"missing input", {}, {"missing.seq"}, 255, "Cannot open input file 'missing.seq'\n\n"},
      {"no input named", {}, {"-I5"}, 255, "Cannot open input file ''\n\n"},
      {"too long",
       {{"seq", std::string(300, 'c') + "\n"}},
       {"seq"},
       255,
       "Too long input sequence\n"},
      {"invalid letter",
       {{"seq", "acgtn\n"}},
       {"seq"},
       255,
       "Invalid nucleotide 'n' at position 5\n"},
      {"binary bytes",
       {{"seq", std::string("\x01\x00\x80", 3)}},
       {"seq"},
       255,
       "Invalid nucleotide '\x01' at position 1\n"},
      {"empty file", {{"seq", ""}}, {"seq"}, 255, nohelix, nostop},
      {"no line end", {{"seq", polya}}, {"seq"}, 255, nohelix, nostop},
      {"CR-LF", {{"seq", polya + "\r\n"}}, {"seq"}, 255, nohelix, nostop},
      {"299 letters", {{"seq", std::string(299, 'a') + "\n"}}, {"seq"}, 255, nohelix, nostop},
      {"report in a missing folder",
       {{"seq", polya}},
       {"seq", "nodir/x.out"},
       255,
       "Cannot open output file \"nodir/x.out\"\n\n",
       nostop},
      {"report is a folder",
       {{"seq", polya}, {"seq.out/keep", ""}},
       {"seq"},
       255,
       "Cannot open output file \"seq.out\"\n\n",
       nostop},
      {"html is a folder",
       {{"seq", polya}, {"seq.html/keep", ""}},
       {"-OH1", "seq"},
       255,
       "Cannot open html output file \"seq.html\"\n\n",
       nostop},
  };
  // The rows ask for the same folder name and rely on getting it empty. A seq.out file left by an
  // earlier row would stop the row that needs seq.out to be a folder.
  for (const Row& row : rows) {
    const std::string dir = tempdir("e2e-status");
    for (const auto& [name, content] : row.files) {
      // For a plain name the parent is the test folder, which already exists, and the call changes
      // nothing; for "seq.html/keep" it makes the folder seq.html.
      fs::create_directories(fs::path(dir + "/" + name).parent_path());
      writefile(dir + "/" + name, content);
    }
    test::Run r = runtolvane(dir, row.args);
    // EXPECT rather than ASSERT, so one wrong row does not hide the results of the rows after it.
    EXPECT_EQ(r.status, row.status) << row.what;
    EXPECT_EQ(r.out, row.out) << row.what;
    EXPECT_EQ(r.err, row.err) << row.what;
  }
}

// On Linux a folder can be opened for reading with fopen, and the error comes with the first read.
// The message must still be the one for an input that cannot be opened, and no report may appear.
TEST(DriverE2E, DirectoryAsInput) {
  const std::string dir = tempdir("e2e-dirinput");
  fs::create_directory(dir + "/trp.seq");
  test::Run r = runtolvane(dir, {"trp.seq"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Cannot open input file 'trp.seq'\n\n");
  EXPECT_FALSE(fs::exists(dir + "/trp.out"));
}

// A refused sequence must leave no output behind: 300 letters are too many, and the x of "acgx" is
// not a nucleotide. -OH1 asks for the HTML file as well, so both names are checked. The default
// names replace the input's extension: seq.txt gives seq.out and seq.html.
TEST(DriverE2E, NoReportBeforeTheSequenceIsGood) {
  for (const std::string& content : {std::string(300, 'g'), std::string("acgx")}) {
    const std::string dir = tempdir("e2e-noreport");
    writefile(dir + "/seq.txt", content);
    test::Run r = runtolvane(dir, {"-OH1", "seq.txt"});
    EXPECT_EQ(r.status, 255);
    EXPECT_FALSE(fs::exists(dir + "/seq.out")) << content;
    EXPECT_FALSE(fs::exists(dir + "/seq.html")) << content;
  }
  const std::string dir = tempdir("e2e-noinput");
  runtolvane(dir, {"missing.seq"});
  EXPECT_FALSE(fs::exists(dir + "/missing.out"));
}

// A leading slash can also start an option, as /h does in HelpText, so a full path must not be
// read as one. The report exists although no helix is found, because it is opened before that
// message.
TEST(DriverE2E, AbsolutePathsAreFileNames) {
  const std::string dir = tempdir("e2e-absolute");
  writefile(dir + "/in.seq", std::string(20, 'a'));
  test::Run r = runtolvane(dir, {dir + "/in.seq", dir + "/res.txt"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "No helices found\n");
  EXPECT_TRUE(fs::exists(dir + "/res.txt"));
}

// The order of the two runs matters: the append run has to find the old text, and the overwriting
// run then empties the same file. Done the other way round, the first check would find nothing
// left to keep.
TEST(DriverE2E, AppendKeepsTheOldReportOverwriteDropsIt) {
  const std::string dir = tempdir("e2e-append");
  writefile(dir + "/seq", std::string(20, 'a'));
  writefile(dir + "/seq.out", "OLD\n");
  EXPECT_EQ(runtolvane(dir, {"-A", "seq"}).status, 255);  // no helices: report opened, empty
  EXPECT_EQ(readfile(dir + "/seq.out"), "OLD\n");
  EXPECT_EQ(runtolvane(dir, {"seq"}).status, 255);
  EXPECT_EQ(readfile(dir + "/seq.out"), "");
}

// No -OH option is given, so it is -J5 that makes the program open seq.html. The file stays empty
// because the program ends at the missing helices.
TEST(DriverE2E, EquilibriumModeOpensTheHtmlFile) {
  const std::string dir = tempdir("e2e-eqhtml");
  writefile(dir + "/seq", std::string(20, 'a'));
  test::Run r = runtolvane(dir, {"-J5", "seq"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "No helices found\n");
  EXPECT_TRUE(fs::exists(dir + "/seq.html"));
  EXPECT_EQ(readfile(dir + "/seq.html"), "");
}

// The rows below need the helix finder and the report.

TEST(DriverE2E, TooManyHelices) {
  // With single-pair helices every g of the first half pairs with every c of
  // the second, closing a loop that starts and ends with a: 40 * 40 helices.
  std::string seq;
  // The two loops build 80 + 80 = 160 letters, below the length limit, so the run gets past the
  // input checks and reaches the helix search.
  for (int k = 0; k < 40; ++k) seq += "ga";
  for (int k = 0; k < 40; ++k) seq += "ca";
  const std::string dir = tempdir("e2e-toomany");
  writefile(dir + "/seq", seq + "\n");
  // -H1 lets a single pair count as a helix. -LMAX300 is more than the 160 letters, so no loop is
  // too long; the default of 50 would drop the distant pairs, such as the first g with the last c,
  // which enclose 157 letters.
  test::Run r = runtolvane(dir, {"-H1", "-LMAX300", "seq"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Internal error - too many helices\n");
}

// With -R1 the program ends successfully after listing the helices: the console stays empty, with
// none of the run lines that NormalEndRunsThenClosesThenPostProcesses expects.
TEST(DriverE2E, SortEndsAfterTheHelixReport) {
  const std::string dir = tempdir("e2e-sort");
  fs::copy_file(test::sourcedir() + "/examples/trpL.seq", dir + "/trpL.seq");
  test::Run r = runtolvane(dir, {"-R1", "-O2", "-SV7", "trpL.seq"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  const std::string report = readfile(dir + "/trpL.out");
  // rfind with position 0 can match only at the very start, which makes this a prefix test; the
  // other tests here use it the same way.
  EXPECT_EQ(report.rfind("\ntrpL.seq  c=0.5  c0=1  aacid=TRP", 0), 0u);
  EXPECT_NE(report.find("HELICES"), std::string::npos);
  EXPECT_EQ(report.find("Resolve miss"), std::string::npos);  // no run
}


// The size check has to come first: for a tail longer than the text the unsigned subtraction would
// wrap round, and compare would throw for a position past the end. An empty tail matches.
bool endswith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Works on a copy of the example, so the outputs land beside the copy and not in the source tree.
// copy_file throws if the target exists, so the folder must not already hold trpL.seq.
std::string trpfolder(const std::string& name) {
  const std::string dir = test::tempdir(name);
  fs::copy_file(test::sourcedir() + "/examples/trpL.seq", dir + "/trpL.seq");
  return dir;
}

// The order of the console lines shows the order of the steps: one line per run, numbered from 0
// (-Z2 gives 0 and 1), then the two summary lines, then the count from the HTML post-processing.
TEST(DriverE2E, NormalEndRunsThenClosesThenPostProcesses) {
  const std::string dir = trpfolder("e2e-normal");
  test::Run r = runtolvane(dir, {"-Z2", "-SV7", "-OH5", "trpL.seq"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines = completelines(r.out);
  // ASSERT, because the checks below index up to lines[4] and a shorter list would be read out of
  // bounds.
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[0].rfind("   0: ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("   1: ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("P(termination)=", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Resolve miss: ", 0), 0u);
  EXPECT_TRUE(endswith(lines[4], " lines written in HTML file")) << lines[4];

  const std::string plain = trpfolder("e2e-closing");
  EXPECT_EQ(runtolvane(plain, {"-SV7", "-OH1", "-OL0", "trpL.seq"}).status, 0);
  // Nothing may follow the closing tag, not even a line end.
  EXPECT_TRUE(endswith(readfile(plain + "/trpL.html"), "</body>\n</html>"));
}

// -OL5 sets a line limit far below a normal trajectory, yet the post-processing line must be
// missing and "Resolve miss" must be the last one on the console. The HTML file must still be
// closed properly.
TEST(DriverE2E, EquilibriumModeSkipsThePostProcessing) {
  const std::string dir = trpfolder("e2e-eqend");
  test::Run r = runtolvane(dir, {"-J3", "-I300", "-SV7", "-OL5", "trpL.seq"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("lines written in HTML file"), std::string::npos) << r.out;
  std::vector<std::string> lines = completelines(r.out);
  // Guards lines.back(), which is undefined on an empty list.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Resolve miss: ", 0), 0u);
  EXPECT_TRUE(endswith(readfile(dir + "/trpL.html"), "</body>\n</html>"));
}

// An internal error, forced by a plus-neighbour list of three: its lines on
// the console, the program's end with its number (-2 ends with 254), and
// nothing more in the report (no result line, no summary).
TEST(DriverE2E, AnInternalErrorEndsWithItsNumber) {
  const std::string dir = tempdir("e2e-internal");
  fs::copy_file(test::sourcedir() + "/examples/trpL.seq", dir + "/trpL.seq");
  // The program is called inside the test process, which does not change its folder here, so the
  // input needs its full path; the report is then expected beside it.
  const std::string seq = dir + "/trpL.seq", out = dir + "/trpL.out";
  // Declared before io, which holds their file handles, so they outlive it.
  test::Capture console, errout;
  // The clock is a function that returns zero, so nothing in this run depends on the real time.
  ProgramIO io{console.file(), errout.file(), [] { return time_t{0}; }, {}};
  io.limits.maxplus = 3;
  // The closing nullptr is not counted: the program name, two options and the file make the 4
  // passed below.
  const char* argv[] = {"tolvane", "-Z3", "-SV7", seq.c_str(), nullptr};
  EXPECT_EQ(runprogram(4, argv, io), 254);
  // The line from the place that failed comes first, then the one from its caller. Three runs were
  // asked for with -Z3, but the error is printed once: it ends the program, not just the run.
  EXPECT_EQ(console.text(), "Error -2 in TRYPLUS#1\nError -2 in NEIGHBORHOOD [7]\n");
  EXPECT_EQ(errout.text(), "");
  // Read in the same process, so the text is complete only if runprogram has flushed or closed the
  // report before returning.
  const std::string report = readfile(out);
  // The digest lines up to the failing window, then nothing.
  EXPECT_TRUE(report.ends_with(" 55   70  16    2     3     3    1    0     7     4      0.0     1.521\n"))
      << report;
  // The first letter is left out so that one search covers both "Terminated" and
  // "Anti-terminated".
  EXPECT_EQ(report.find("erminated"), std::string::npos);
  EXPECT_EQ(report.find("Resolve miss"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
