// tolvane-view end to end: the one-run view is tolvane's run for the same
// seed (outcome, positions, event count, final structure), its table is the
// data the page embeds, the many-runs view is the sweep's point, and bad
// command lines fail with a message and no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/simulation.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// Runs the view program in `dir`: the tests pass bare names such as run.html and read them back as
// `dir` + "/run.html", so relative outputs must land there.
test::Run view(const std::string& dir, const std::vector<std::string>& args) {
  return test::runbinary(TOLVANE_VIEW_BINARY, dir, args);
}

// Keeps empty fields, so a column's index holds even when a cell before it is blank. An empty
// string gives no items at all, not one empty item.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep)) out.push_back(item);
  // getline yields nothing after a final separator, so the last empty field is added here: "a\t"
  // gives "a" and "". Without it a row with a blank last column would come out one field short.
  if (!s.empty() && s.back() == sep) out.push_back("");
  return out;
}

// The text between `from` and the next `to` after it.
std::string between(const std::string& s, const std::string& from, const std::string& to) {
  // Both searches take the first match. A missing `from` gives an empty string; a missing `to`
  // leaves b at npos, and substr then cuts at the end of the text, so the rest of it is returned.
  const size_t a = s.find(from);
  if (a == std::string::npos) return "";
  const size_t b = s.find(to, a + from.size());
  return s.substr(a + from.size(), b - a - from.size());
}

// A flat JSON array of the page's frames, as its items' text.
std::vector<std::string> frames(const std::string& page, const std::string& key) {
  // The search starts at the frames object because short keys such as "n" or "s" may also occur
  // earlier in the page. A page without that object makes substr throw, which fails the test.
  const std::string f = page.substr(page.find("\"frames\":{"));
  return split(between(f, "\"" + key + "\":[", "]"), ',');
}

// An array of quoted strings, without the quotes. The markers passed to `between` already take the
// outermost two, so ["a","b"] arrives as a","b and splits into a" and "b; each item then loses
// whichever quote it still has. This holds only for strings without commas, and escapes are left
// as they are.
std::vector<std::string> strings(const std::string& page, const std::string& key) {
  std::vector<std::string> out;
  for (std::string& s : split(between(page, "\"" + key + "\":[\"", "\"]"), ',')) {
    if (!s.empty() && s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
    out.push_back(s);
  }
  return out;
}

// The ampersand entity comes last so that its result is not decoded again by the other three:
// "&amp;lt;" ends as "&lt;", not as "<". Each replacement shortens the string, so the inner loop
// ends.
std::string unescaped(std::string s) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
  return s;
}

// One input file with the options that follow the output names on the command line.
struct Case {
  std::string file;  // under the source folder
  std::vector<std::string> options;
};

// Checks each case three ways: the page's printed command is run through the tolvane binary, the
// same arguments are simulated in-process for the structure, and the embedded frames are compared
// with the table row by row.
TEST(OneRunView, IsTolvanesRunForTheSameSeed) {
  const std::string src = test::sourcedir();
  const Case cases[] = {
      {"examples/trpL.seq", {"--seed", "7"}},
      {"examples/trpL.seq", {"--seed", "2024", "--conc", "0.05"}},
      {"examples/trpL.seq", {"--seed", "11", "--conc", "20", "--", "-N3", "-LAPO30"}},
      {"examples/trpL.seq", {"--seed", "5", "--", "-KN1", "-X60,4"}},
      {"tests/regress/leaders/pheL.seq", {"--seed", "3", "--aa", "PHE", "--", "-KN1"}},
      {"examples/leaders.fa", {"--leader", "hisL", "--seed", "9", "--conc", "0.1"}},
      {"examples/leaders.fa", {"--leader", "thrL", "--seed", "4", "--", "-KN1", "-H4"}},
  };
  // Gathered over all the cases, since a single one with a pseudoknot is enough.
  bool knotted = false;
  int k = 0;
  for (const Case& c : cases) {
    const std::string dir = test::tempdir("onerun" + std::to_string(k++));
    std::vector<std::string> args = {src + "/" + c.file, "-o", "run.html", "--tsv", "run.tsv"};
    // The case's options go last because some contain "--", and what follows that is passed on to
    // tolvane; -o and --tsv have to stand before it.
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const test::Run v = view(dir, args);
    ASSERT_EQ(v.status, 0) << v.err;
    const std::string page = test::readfile(dir + "/run.html");
    const std::vector<std::string> rows = test::lines(test::readfile(dir + "/run.tsv"));
    // The header and at least two events; the checks below rely on rows.back() being an event.
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0], "event\ttime\tkind\tlength\tribosome\tpolymerase\tstructure\tG\tF");

    // The command the page prints, run as it stands (a FASTA record as its own file).
    std::vector<std::string> command =
        split(unescaped(between(page, "<code class=\"cmd\" id=\"command\">", "</code>")), ' ');
    // The program, at least one option and the input, which is the last word. The command is split
    // at every space, so the path of the source folder must not contain one.
    ASSERT_GE(command.size(), 3u);
    ASSERT_EQ(command[0], "tolvane");
    command.erase(command.begin());
    // For a FASTA record the printed command names a file that does not exist yet. It is written
    // here from the sequence in the page, under the command's last word, so that the command can
    // run in `dir`.
    if (c.file.ends_with(".fa")) {
      const std::string name = command.back();
      const std::string letters = between(page, "\"seq\":\"", "\"");
      test::writefile(dir + "/" + name, letters + "\n");
    }
    const test::Run t = test::runtolvane(dir, command);
    ASSERT_EQ(t.status, 0) << t.out;
    // The line of run 0, up to its newline. If it is absent, `result` is empty and sscanf does not
    // return the five conversions asked for. The width 19 leaves room in `what` for the
    // terminating null.
    const std::string result = between(t.out, "   0: ", "\n");
    int x = 0, y = 0, iterations = 0;
    char mark = '?', what[20] = "";
    ASSERT_EQ(std::sscanf(result.c_str(), "%19s x=%d(%c) y=%d:%d", what, &x, &mark, &y, &iterations),
              5)
        << result;
    const bool terminated = std::string(what) == "Terminated";
    EXPECT_EQ(rows.size() - 1, static_cast<size_t>(iterations));  // one row per event
    // `between` stops at the first match in the page, so these checks need the end record's "x",
    // "y" and "mark" to come before any other use of those keys.
    EXPECT_EQ(between(page, "\"end\":{\"terminated\":", ","), terminated ? "true" : "false");
    EXPECT_EQ(between(page, "\"x\":", ","), std::to_string(x));
    EXPECT_EQ(between(page, "\"y\":", ","), std::to_string(y));
    EXPECT_EQ(between(page, "\"mark\":\"", "\""), std::string(1, mark));
    EXPECT_EQ(split(rows.back(), '\t')[2] == "terminate", terminated);

    // The final structure: the run record of the same simulation in-process.
    Params p;
    // `command` still holds the arguments given to the binary, so both simulations start from the
    // same options and seed. The sequence comes from the page, which lets plain and FASTA inputs
    // share this path.
    ASSERT_EQ(parseoptions(p, command, nullptr), 0);
    Sequence seq;
    std::string message;
    ASSERT_TRUE(encodesequence(between(page, "\"seq\":\"", "\""), seq, message));
    const SimResult r = runsimulation(p, seq, Sinks{});
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_EQ(r.runs[0].iterations, iterations);
    EXPECT_EQ(between(page, "\"structure\":\"", "\""), r.runs[0].structure);
    // Column 6, counted from zero, is the structure; the last event's must be the one the run
    // ended with.
    EXPECT_EQ(split(rows.back(), '\t')[6], r.runs[0].structure);

    // Every frame the page embeds is the table's row of the same event.
    const std::vector<std::string> n = frames(page, "n"), t0 = frames(page, "t"),
                                   kind = frames(page, "k"), len = frames(page, "len"),
                                   rib = frames(page, "rib"), pol = frames(page, "pol"),
                                   s = frames(page, "s"), G = frames(page, "G"),
                                   F = frames(page, "F");
    // A frame stores its kind and its structure as indices into these two lists, which hold each
    // text once for the frames to share.
    const std::vector<std::string> kinds = strings(page, "kinds"),
                                   structures = strings(page, "structures");
    ASSERT_EQ(n.size(), rows.size() - 1);  // short enough: every event is a frame
    for (size_t f = 0; f < n.size(); ++f) {
      // Event numbers start at 1 and row 0 is the header, so an event's number is also its row
      // index: the frame with n = 1 is compared with rows[1].
      const std::vector<std::string> row = split(rows[static_cast<size_t>(std::stoi(n[f]))], '\t');
      ASSERT_EQ(row.size(), 9u);
      // Joined in the header's column order and compared as text, so the page and the table must
      // also format their numbers alike: 0.5 against 0.50 would fail.
      const std::string joined = n[f] + "\t" + t0[f] + "\t" + kinds[std::stoul(kind[f])] + "\t" +
                                 len[f] + "\t" + rib[f] + "\t" + pol[f] + "\t" +
                                 structures[std::stoul(s[f])] + "\t" + G[f] + "\t" + F[f];
      ASSERT_EQ(joined, rows[static_cast<size_t>(std::stoi(n[f]))]) << "frame " << f;
      knotted = knotted || row[6].find('[') != std::string::npos;
    }
  }
  // Without this the comparisons above could all pass while no structure with a second kind of
  // bracket was ever compared.
  EXPECT_TRUE(knotted) << "no case showed a pseudoknot";
}

// The limit applies to the page alone. The run has 965 events: the page shows 100 of them, with
// the first and the last kept, while the table has all 965 and its header, 966 lines.
TEST(OneRunView, ThinsALongRunAndSaysSo) {
  const std::string dir = test::tempdir("thin");
  const test::Run v = view(dir, {test::sourcedir() + "/examples/trpL.seq", "--seed", "7", "-o",
                                 "run.html", "--tsv", "run.tsv", "--max-frames", "100"});
  ASSERT_EQ(v.status, 0) << v.err;
  const std::string page = test::readfile(dir + "/run.html");
  const std::vector<std::string> n = frames(page, "n");
  EXPECT_EQ(n.size(), 100u);
  EXPECT_EQ(n.front(), "1");
  EXPECT_EQ(n.back(), "965");
  EXPECT_NE(page.find("965 events, thinned for display (--max-frames 100)"), std::string::npos);
  EXPECT_EQ(test::lines(test::readfile(dir + "/run.tsv")).size(), 966u);
  EXPECT_LT(page.size(), 1000000u);
}

// Runs the view for one concentration and the sweep for its whole list, then compares the counts
// of terminated runs with the sweep's row for that concentration.
TEST(PointView, IsTheSweepsPoint) {
  const std::string src = test::sourcedir();
  // `conc` is matched as text against the sweep's concentration column, so it must be written as
  // the sweep prints it.
  struct Point {
    std::vector<std::string> view, sweep;
    std::string conc;
  };
  // Where the sweep has its own list of concentrations, the view gets the same list through --grid
  // and picks its point with --conc. In the second case the list is that one concentration, so no
  // --grid is given.
  const Point points[] = {
      {{"--conc", "0.1", "--runs", "30"}, {"--runs", "30"}, "0.1"},  // in the default grid
      {{"--conc", "0.3", "--runs", "25", "--seed", "9"}, {"--conc", "0.3", "--runs", "25", "--seed", "9"},
       "0.3"},
      {{"--conc", "2", "--runs", "20", "--grid", "0,2,5", "--", "-KN1"},
       {"--conc", "0,2,5", "--runs", "20", "--", "-KN1"}, "2"},
      // without an amino acid the sweep runs one point, the grid's first
      {{"--conc", "0.5", "--runs", "12", "--aa", "none"}, {"--runs", "12", "--aa", "none"}, "0"},
  };
  int k = 0;
  for (const Point& pt : points) {
    const std::string dir = test::tempdir("point" + std::to_string(k++));
    std::vector<std::string> args = {src + "/examples/trpL.seq", "-o", "point.html", "--tsv",
                                     "point.tsv"};
    args.insert(args.end(), pt.view.begin(), pt.view.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const test::Run v = view(dir, args);
    ASSERT_EQ(v.status, 0) << v.err;
    std::vector<std::string> sweepargs = {src + "/examples/trpL.seq", "--quiet"};
    sweepargs.insert(sweepargs.end(), pt.sweep.begin(), pt.sweep.end());
    const test::Run s = test::runbinary(TOLVANE_SWEEP_BINARY, dir, sweepargs);
    ASSERT_EQ(s.status, 0) << s.err;
    // Stays empty if no row has the concentration, which the assertion after the loop reports.
    // Lines with fewer than seven fields are passed over, since cols[6] is read below.
    std::string row;
    for (const std::string& line : test::lines(s.out))
      if (split(line, '\t').size() > 6 && split(line, '\t')[3] == pt.conc) row = line;
    ASSERT_FALSE(row.empty()) << s.out;
    const std::vector<std::string> cols = split(row, '\t');
    const std::string page = test::readfile(dir + "/point.html");
    // Column 5 is the number of runs and column 6 how many terminated: 30 and 12 there must read
    // "12 of 30" in the page.
    EXPECT_EQ(between(page, "id=\"share\">", " runs terminated"), cols[6] + " of " + cols[5]);
    // The occupancy table: each row's share is its counts'.
    const std::vector<std::string> occ = test::lines(test::readfile(dir + "/point.tsv"));
    ASSERT_GT(occ.size(), 1u);
    EXPECT_EQ(occ[0], "helix\ta\tb\tc\td\tposition\tpresent\truns\toccupancy");
    for (size_t r = 1; r < occ.size(); ++r) {
      const std::vector<std::string> c = split(occ[r], '\t');
      ASSERT_EQ(c.size(), 9u);
      // The counts nest: runs with the helix present, within the runs counted at that position,
      // within all the runs of the point.
      EXPECT_LE(std::stoi(c[6]), std::stoi(c[7]));
      EXPECT_LE(std::stoi(c[7]), std::stoi(cols[5]));
      char want[32];
      // The share is compared as printed, with four decimals: 3 present of 8 runs must read
      // 0.3750.
      std::snprintf(want, sizeof want, "%.4f", std::stod(c[6]) / std::stod(c[7]));
      EXPECT_EQ(c[8], want);
    }
  }
}

// A point of a sweep over two amino acids: --conc names each one's
// concentration, --grid each one's list; one run is its tolvane command with
// the second at its own concentration.
TEST(PointView, OfASweepOverTwoAminoAcids) {
  const std::string dir = test::tempdir("point-two");
  const std::string trp = test::sourcedir() + "/examples/trpL.seq";
  const test::Run v = view(dir, {trp, "--grid", "TRP=0,0.5", "--grid", "HIS=0.1,3", "--conc",
                                 "TRP=0.5,HIS=3", "--runs", "8", "-o", "point.html"});
  ASSERT_EQ(v.status, 0) << v.err;
  const test::Run s = test::runbinary(TOLVANE_SWEEP_BINARY, dir,
                                      {trp, "--grid", "TRP=0,0.5", "--grid", "HIS=0.1,3", "--aa",
                                       "TRP,HIS", "--runs", "8", "--quiet"});
  ASSERT_EQ(s.status, 0) << s.err;
  const std::vector<std::string> rows = test::lines(s.out);
  // The header and the 2 x 2 grid. Both wanted concentrations are the last of their lists, so
  // their point is the last row.
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::string> cols = split(rows[4], '\t');  // TRP 0.5, HIS 3
  ASSERT_EQ(cols[3] + " " + cols[4], "0.5 3");
  const std::string page = test::readfile(dir + "/point.html");
  // The second amino acid adds a concentration column, so the counts sit one place further right
  // than in a sweep over one.
  EXPECT_EQ(between(page, "id=\"share\">", " runs terminated"), cols[7] + " of " + cols[6]);
  EXPECT_NE(page.find("trpL at TRP 0.5, HIS 3, 8 runs"), std::string::npos);
  EXPECT_NE(page.find("tolvane-sweep " + trp + " --grid TRP=0,0.5 --grid HIS=0.1,3 --runs 8"),
            std::string::npos);

  // Without --runs the same --conc gives the one-run view. The space that ends the text sought
  // below keeps a concentration such as 30 from passing for 3.
  const test::Run one = view(dir, {trp, "--conc", "TRP=0.5,HIS=3", "--seed", "77", "-o", "run.html"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(test::readfile(dir + "/run.html").find("tolvane -Z1 -SV77 -C0.5 -DTRP -D2HIS:3 "),
            std::string::npos);
}

// The first pass keeps its page and table, and the later ones must match them byte for byte.
// Results therefore may not depend on the order in which threads finish, nor may the page mention
// the thread count.
TEST(PointView, IsTheSameForAnyNumberOfThreads) {
  const std::string dir = test::tempdir("threads");
  std::string page, table;
  for (const char* threads : {"1", "3", "8"}) {
    const test::Run v = view(dir, {test::sourcedir() + "/examples/trpL.seq", "--conc", "0.1",
                                   "--runs", "40", "--replay", "5", "--threads", threads, "-o",
                                   "point.html", "--tsv", "point.tsv", "--", "-KN1"});
    ASSERT_EQ(v.status, 0) << v.err;
    if (page.empty()) {
      page = test::readfile(dir + "/point.html");
      table = test::readfile(dir + "/point.tsv");
      continue;
    }
    EXPECT_EQ(test::readfile(dir + "/point.html"), page) << threads;
    EXPECT_EQ(test::readfile(dir + "/point.tsv"), table) << threads;
  }
}

TEST(PointView, ARunOfTheSweepsRunTableOpensByItsSeed) {
  const std::string src = test::sourcedir(), dir = test::tempdir("fromsweep");
  const test::Run s = test::runbinary(
      TOLVANE_SWEEP_BINARY, dir,
      {src + "/examples/leaders.fa", "--runs", "3", "--conc", "0.2", "--runs-tsv", "runs.tsv", "--quiet"});
  ASSERT_EQ(s.status, 0) << s.err;
  // Counted so that a run table whose rows were all passed over cannot let the test succeed.
  int checked = 0;
  for (const std::string& line : test::lines(test::readfile(dir + "/runs.tsv"))) {
    const std::vector<std::string> c = split(line, '\t');
    if (c[0] == "leader" || c.size() < 13) continue;
    // The leader, concentration and seed of a table row are enough to repeat that run alone; its
    // event count, final structure and outcome must then agree with the row.
    const test::Run v = view(dir, {src + "/examples/leaders.fa", "--leader", c[0], "--conc", c[1],
                                   "--seed", c[2], "-o", "run.html", "--tsv", "run.tsv"});
    ASSERT_EQ(v.status, 0) << v.err;
    const std::vector<std::string> rows = test::lines(test::readfile(dir + "/run.tsv"));
    SCOPED_TRACE(line);
    EXPECT_EQ(std::to_string(rows.size() - 1), c[8]);  // iterations
    EXPECT_EQ(split(rows.back(), '\t')[6], c[12]);     // the final structure
    EXPECT_EQ(split(rows.back(), '\t')[2] == "terminate", c[4] == "T");
    ++checked;
  }
  EXPECT_EQ(checked, 12);  // four leaders, three runs each
}

TEST(ViewCommandLine, RefusesWhatItCannotShowAndWritesNothing) {
  const std::string trp = test::sourcedir() + "/examples/trpL.seq";
  const std::string fa = test::sourcedir() + "/examples/leaders.fa";
  // Status 2 is for a command line that is refused, 1 for a file that cannot be read or written.
  // `message` need only be a part of what is printed.
  struct Bad {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // /dev/full is a Linux device that opens normally and fails on writing, so it reaches an error
  // that the missing folder, which already fails on opening, does not.
  const Bad cases[] = {
      {{trp}, 2, "tolvane-view: --output is required"},
      {{fa, "-o", "x.html"}, 2, "tolvane-view: " + fa + " holds 4 records: name one with --leader"},
      {{fa, "--leader", "lacZ", "-o", "x.html"}, 2, "has no record named \"lacZ\""},
      {{trp, "-o", "x.html", "--conc", "0,1"}, 2, "--conc takes one concentration, not a list"},
      {{trp, "-o", "x.html", "--seed", "0"}, 2, "--seed must be 1..2147483647"},
      {{trp, "-o", "x.html", "--grid", "0,1"}, 2, "--grid belongs to many runs"},
      {{trp, "-o", "x.html", "--runs", "5", "--conc", "0.7", "--grid", "0,1"}, 2,
       "--conc 0.7 is not in the --grid list"},
      {{trp, "-o", "x.html", "--runs", "5", "--conc", "TRP=0.5,HIS=2"}, 2,
       "need its --grid AA=LIST of each"},
      {{trp, "-o", "x.html", "--runs", "5", "--conc", "TRP=0.5,HIS=2", "--grid", "HIS=2",
        "--grid", "TRP=0.5"}, 2, "--conc names TRP, HIS, --grid HIS, TRP: the same amino acids"},
      {{trp, "-o", "x.html", "--runs", "5", "--conc", "TRP=0.5,HIS=2", "--grid", "TRP=0.5",
        "--grid", "HIS=1,3"}, 2, "--conc HIS=2 is not in the --grid HIS list"},
      {{trp, "-o", "x.html", "--runs", "5", "--grid", "TRP=0.5"}, 2,
       "--grid AA=LIST goes with --conc AA=C,AA=C"},
      {{trp, "-o", "x.html", "--conc", "TRP=0.5,HIS"}, 2, "--conc HIS: give AA=C for each amino acid"},
      {{trp, "-o", "x.html", "--conc", "TRP=0.5,HIS=x"}, 2, "--conc HIS: \"x\" is not a number"},
      {{trp, "-o", "x.html", "--", "-Z5"}, 2, "-Z is set by --runs"},
      {{trp, "-o", "x.html", "--", "-J3"}, 2, "-J (equilibrium mode) is not a sweep"},
      {{trp, "-o", "x.html", "--", "-LAPOx"}, 2, "refused by tolvane's parser"},
      {{trp, "-o", "x.html", "--tsv", "x.html"}, 2, "-o and --tsv name the same file"},
      {{trp, "-o", trp}, 2, "would overwrite the input file"},
      {{"missing.seq", "-o", "x.html"}, 1, "missing.seq"},
      {{trp, "-o", "no/such/dir/x.html"}, 1, "cannot open for writing"},
      {{trp, "-o", "/dev/full"}, 1, "/dev/full: write failed"},
  };
  int k = 0;
  for (const Bad& b : cases) {
    const std::string dir = test::tempdir("bad" + std::to_string(k++));
    const test::Run v = view(dir, b.args);
    SCOPED_TRACE(testing::PrintToString(b.args));
    EXPECT_EQ(v.status, b.status) << v.err;
    EXPECT_NE(v.err.find(b.message), std::string::npos) << v.err;
    // One newline means one line of message, with no usage text after it.
    EXPECT_EQ(std::count(v.err.begin(), v.err.end(), '\n'), 1) << v.err;
    // Relative output names land in `dir`, so a page or table left behind by a failed command
    // would show up here.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
  }
  // Standard input in, the page to standard output.
  {
    // A shell is needed for the input redirection. The program's path goes into the command
    // unquoted, so it must contain no spaces.
    const std::string dir = test::tempdir("stdio");
    test::writefile(dir + "/in.seq", test::trpl() + "\n");
    const test::Run v = test::runbinary("/bin/sh", dir,
                                        {"-c", std::string(TOLVANE_VIEW_BINARY) + " - -o - < in.seq"});
    EXPECT_EQ(v.status, 0) << v.err;
    // The closing tag shows that the page was written to its end.
    EXPECT_NE(v.out.find("</html>"), std::string::npos);
  }
  const std::string dir = test::tempdir("help");
  const test::Run help = view(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--max-frames"), std::string::npos);
  const test::Run version = view(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("tolvane-view ") + kVersion + "\n");
}

}  // namespace
}  // namespace tolvane
