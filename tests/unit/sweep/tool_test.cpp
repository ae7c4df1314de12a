// tolvane-sweep end to end: exact output text on a tiny case, the same bytes
// whatever the threads, rows equal to the classic program's runs, bad input
// with nothing simulated, interruption.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/simulation.h"
#include "support/simfixture.h"
#include "sweep/records.h"
#include "sweeptool.h"

namespace tolvane::test {
namespace {

// Runs the built sweep binary in a folder per test and checks its exit status, streams and files
// against fixed text, against other sweeps, or against tolvane itself. Tables are cut into lines,
// and byname turns a header and a row into a map, so most checks name a column rather than count
// to it. For the comparisons with tolvane, the seed and concentrations of a runs-table row are put
// into a tolvane command, which classic runs and whose counts it returns. The interruption, pipe
// and lock tests also depend on process order: when a signal is sent, which pipe ends are open,
// and which sweep started first.
std::string leaders() { return sourcedir() + "/examples/leaders.fa"; }

// Splits at tabs and keeps empty fields, which the tables use for absent values. getline delivers
// nothing after a final tab, so that last empty field is added by hand: "a", tab, tab gives "a",
// "", "". An empty line gives no fields.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string f;
  while (std::getline(ss, f, '\t')) out.push_back(f);
  if (!line.empty() && line.back() == '\t') out.push_back("");
  return out;
}

// The header's columns mapped to one row's fields.
std::map<std::string, std::string> byname(const std::string& header, const std::string& row) {
  const auto h = fields(header), r = fields(row);
  std::map<std::string, std::string> out;
  // Stops at the shorter of the two, so a row cut short simply lacks its last columns; at() on one
  // of them then throws and fails the test.
  for (size_t k = 0; k < h.size() && k < r.size(); ++k) out[h[k]] = r[k];
  return out;
}

// Worked out by hand from the classic runs of these seeds (tolvane -Z1 -SV<seed> -C0 and
// -C1 on trpL.seq, one per line of r.tsv: at -C0 one of five terminates, I = 1637 + 2147 +
// 1155 + 1891 + 2538, all at a regulating codon; at -C1 three, I = 1405 + 1290 + 1053 + 998
// + 938, all at the stop codon), Wilson 1/5 = [0.0362, 0.6245] and 3/5 = [0.2307, 0.8824].
TEST(SweepTool, TinyCaseExactText) {
  const std::string dir = tempdir("sweep-tiny");
  // copy_file throws when the target exists, so the folder must not hold a trpL.seq yet.
  std::filesystem::copy_file(sourcedir() + "/examples/trpL.seq", dir + "/trpL.seq");
  // Without --tsv the point table comes on standard output, and without --seed its rows carry seed
  // 2024.
  const ToolRun r = runsweep(dir, {"trpL.seq", "--runs", "5", "--conc", "0,1", "--summary", "s.tsv",
                                   "--runs-tsv", "r.tsv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      "leader\tlength\taa\tconc\tconc0\truns\tterminated\tp_term\tci_low\tci_high\t"
      "stall_regulating\tstall_stop\tstall_other\tmean_iterations\tgenerator\tseed\tmodel\t"
      "version\n"
      "trpL\t115\tTRP\t0\t1\t5\t1\t0.2000\t0.0362\t0.6245\t5\t0\t0\t1873.60\t1\t2024\t\t"
      "2.8.3\n"
      "trpL\t115\tTRP\t1\t1\t5\t3\t0.6000\t0.2307\t0.8824\t0\t5\t0\t1136.80\t1\t2024\t\t"
      "2.8.3\n");
  // 1/5 against 3/5: q = 0.4, X^2 = 2 (1^2) / (5 0.4 0.6) = 1.67; expected counts of 2, so
  // the exact test: of the tables with 4 terminated in 10, those no likelier than the one
  // seen (1 and 3) hold C(5,0)C(5,4) + C(5,1)C(5,3) + C(5,3)C(5,1) + C(5,4)C(5,0) = 110 of
  // C(10,4) = 210: p = 0.524, no response, no switch
  EXPECT_EQ(readfile(dir + "/s.tsv"),
            "leader\taa\tpoints\tp_min\tconc_min\tp_max\tconc_max\tresponse\ttest\tchisq\tdf\t"
            "p_response\tp_holm\tresponds\tswitch_conc\tswitch_low\tswitch_high\tmodel\tversion\n"
            "trpL\tTRP\t2\t0.2000\t0\t0.6000\t1\t0.4000\texact\t1.67\t1\t0.524\t0.524\tno\t\t\t\t\t"
            "2.8.3\n");
  const std::vector<std::string> runs = lines(readfile(dir + "/r.tsv"));
  ASSERT_EQ(runs.size(), 11u);
  EXPECT_EQ(runs[0],
            "leader\tconc\tseed\trun\toutcome\tmark\tx\ty\titerations\toverruns\tknots\ttime\t"
            "structure\tmodel\tversion");
  // The seed is the value seeds_test.cpp expects of runseed for base 2024, trpL, concentration
  // index 0 and run 0, so a change of the mixing function shows up in both tests.
  EXPECT_EQ(runs[1],
            "trpL\t0\t2033235920\t0\tT\tr\t40\t107\t1637\t0\t0\t2.3681\t"
            "........................................((((...))))..((((........(((.....))).....)))"
            ")...((((((.......))))))........\t\t2.8.3");
  // the fields before the structure
  auto head = [](const std::string& row) {
    const auto f = fields(row);
    std::string out;
    // structure is column 12 counted from 0, so the copy ends with time; structure, model and
    // version are left out.
    for (size_t k = 0; k < 12 && k < f.size(); ++k) out += (k ? "\t" : "") + f[k];
    return out;
  };
  EXPECT_EQ(head(runs[2]), "trpL\t0\t813131128\t1\tA\tr\t40\t111\t2147\t0\t0\t2.8221");
  EXPECT_EQ(head(runs[10]), "trpL\t1\t1138953779\t4\tT\ts\t55\t107\t938\t0\t0\t2.7554");
}

TEST(SweepTool, ThreadsAndChunksChangeNoOutputByte) {
  auto sweep = [](const std::string& name, const std::string& threads, const std::string& block) {
    const std::string dir = tempdir(name);
    // Threads and block size are the only arguments that differ between the calls; all four
    // outputs go to files, so each can be compared.
    const ToolRun r = runsweep(dir, {leaders(), "--runs", "7", "--block", block, "--conc", "0,0.1,2",
                                     "--threads", threads, "--tsv", "t.tsv", "--summary", "s.tsv",
                                     "--runs-tsv", "r.tsv", "--svg", "p.svg", "--", "-LAPO30"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The files are joined in a fixed order, so one string comparison covers the three tables and
    // the plot.
    return readfile(dir + "/t.tsv") + readfile(dir + "/s.tsv") + readfile(dir + "/r.tsv") +
           readfile(dir + "/p.svg");
  };
  // The reference is one thread with block 0, which leaves the size to the sweep. The others take
  // the smallest size, 1, one that does not divide the 7 runs, 3, and one larger than all of them,
  // 100.
  const std::string one = sweep("sweep-t1", "1", "0");
  EXPECT_EQ(sweep("sweep-t3", "3", "1"), one);
  EXPECT_EQ(sweep("sweep-t8", "8", "3"), one);
  EXPECT_EQ(sweep("sweep-t8b", "8", "100"), one);
  // Cuts the point table off the front of the joined text. Only the summary's header has aa
  // directly after leader (the point table has length between them), so the first match is where
  // the summary begins.
  const std::vector<std::string> rows = lines(one.substr(0, one.find("leader\taa")));
  // A header and 4 leaders at 3 concentrations, 13 lines. rows[12] is therefore the last leader at
  // its last concentration.
  ASSERT_EQ(rows.size(), 1u + 4u * 3u);
  EXPECT_EQ(fields(rows[12])[0], "thrL");
  EXPECT_EQ(fields(rows[12])[2], "THR,ILE");
  // Column 15, counted from 0, is seed, here the base seed of the sweep and not the seed of a
  // single run.
  EXPECT_EQ(fields(rows[12])[15], "2024");
  // the model options are recorded, normalised, in every table and the plot
  EXPECT_EQ(byname(rows[0], rows[12]).at("model"), "-LAPO30");
  EXPECT_NE(one.find("\t-LAPO30\t2.8.3\n"), std::string::npos);
  EXPECT_NE(one.find("model: -LAPO30 \u00b7 c0 = 1 \u00b7 7 runs per point"), std::string::npos);
}

// A leader tagged with an amino acid its peptide lacks is flat: no response,
// no switch; the same leader under its own tag responds, with a switch inside
// its bootstrap interval. Statements only, no counts: the seeds may change.
TEST(SweepTool, FlatAndRespondingLeaders) {
  const std::string dir = tempdir("sweep-response");
  // The same sequence as trpL under a tag for another amino acid, so any difference between the
  // two summary rows comes from the tag.
  writefile(dir + "/flat.fa", ">flat aa=HIS\n" + trpl() + "\n");
  // The option is written /lapo30 here and expected as -LAPO30 in the model column, and the title
  // holds angle brackets that the plot has to escape.
  const ToolRun r = runsweep(dir, {leaders(), "flat.fa", "--runs", "150", "--conc",
                                   "0.02,0.05,0.1,0.2,0.5,1,2", "--quiet", "--summary", "s.tsv",
                                   "--svg", "p.svg", "--title", "Five <panels>", "--", "/lapo30"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> s = lines(readfile(dir + "/s.tsv"));
  // A header, the four leaders of the examples file and flat, in the order the files were given.
  ASSERT_EQ(s.size(), 6u);
  for (size_t k = 1; k <= 4; ++k) {
    const auto l = byname(s[0], s[k]);
    EXPECT_EQ(l.at("responds"), "yes") << s[k];
    EXPECT_EQ(l.at("test"), "chisq");
    // Seven concentrations leave 7 - 1 = 6 degrees of freedom.
    EXPECT_EQ(l.at("df"), "6");
    EXPECT_LT(std::stod(l.at("p_holm")), 0.01);
    // Must stop the test here: std::stod on an empty field throws, which would hide the row that
    // has no switch.
    ASSERT_FALSE(l.at("switch_conc").empty()) << s[k];
    EXPECT_LT(std::stod(l.at("switch_low")), std::stod(l.at("switch_conc"))) << s[k];
    EXPECT_GT(std::stod(l.at("switch_high")), std::stod(l.at("switch_conc"))) << s[k];
    EXPECT_EQ(l.at("model"), "-LAPO30");
  }
  const auto trp = byname(s[0], s[1]), flat = byname(s[0], s[5]);
  // The checks below use fixed row numbers, so the order of the rows is pinned first: trpL from
  // the examples file, flat last.
  ASSERT_EQ(trp.at("leader"), "trpL");
  ASSERT_EQ(flat.at("leader"), "flat");
  // trpL tagged HIS: no His codon, nothing to respond with; almost every run terminates, so
  // the expected counts of the other outcome are small and the exact test decides
  EXPECT_EQ(flat.at("responds"), "no");
  EXPECT_EQ(flat.at("test"), "exact");
  EXPECT_EQ(flat.at("switch_conc"), "");
  EXPECT_EQ(flat.at("switch_low"), "");
  // Holm over five leaders: the largest p is adjusted by 1
  EXPECT_EQ(flat.at("p_holm"), flat.at("p_response"));
  const std::string svg = readfile(dir + "/p.svg");
  EXPECT_NE(svg.find("<title>Five &lt;panels&gt;</title>"), std::string::npos);
  // The label is built from the summary's own p_holm text, so the plot and the table must give the
  // same value in the same format.
  EXPECT_NE(svg.find(">no response (p = " + flat.at("p_holm") + ")</text>"), std::string::npos);
  EXPECT_NE(svg.find(">switch " + trp.at("switch_conc") + " (" + trp.at("switch_low") +
                     "\u2013" + trp.at("switch_high") + ")</text>"),
            std::string::npos);
  // From here to the end of the test this counter hides the function lines(), which can no longer
  // be called.
  size_t lines = 0;
  // The closing quote belongs to the pattern: without it, classes such as switchband and
  // switchmark would be counted too.
  for (size_t at = svg.find("class=\"switch\""); at != std::string::npos;
       at = svg.find("class=\"switch\"", at + 1))
    ++lines;
  EXPECT_EQ(lines, 4u);  // a switch line on each responding panel, none on the flat one
  EXPECT_NE(svg.find("amino-acid concentration relative to"), std::string::npos);
  EXPECT_NE(svg.find("P(termination), 95 % Wilson interval"), std::string::npos);
}

// The counts tolvane prints for one classic invocation.
std::map<std::string, long long> classic(const std::string& dir,
                                         const std::vector<std::string>& args,
                                         std::vector<std::string>* results = nullptr) {
  const Run r = runtolvane(dir, args);
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns a map.
  EXPECT_EQ(r.status, 0) << r.out;
  // Stays empty when no result line parses, which is why callers assert that the map is not empty
  // before they use at(). Should several lines match, the last one counts.
  std::map<std::string, long long> c;
  for (const std::string& l : lines(r.out)) {
    double p = 0;
    int y = 0, n = 0, o = 0, i = 0, rr = 0, s = 0, x = 0;
    // Taken only if all eight conversions succeed. O is read to get past it in the line but is not
    // handed back.
    if (std::sscanf(l.c_str(), "P(termination)=%lf (Y=%d N=%d O=%d I=%d R=%d S=%d X=%d)", &p, &y,
                    &n, &o, &i, &rr, &s, &x) == 8)
      c = {{"Y", y}, {"N", n}, {"I", i}, {"R", rr}, {"S", s}, {"X", x}};
    else if (results && l.find(" iter ") != std::string::npos)
      results->push_back(l);
  }
  return c;
}

// An amino acid with its own concentration in the tag: its codons run at that
// concentration while the grid drives the others; each run is its tolvane -Z1
// command with -D2ILE:2.
TEST(SweepTool, AnOwnConcentrationInTheTagIsTolvanesColonForm) {
  const std::string dir = tempdir("sweep-own");
  const std::vector<sweep::Record> recs = sweep::readfasta(leaders());
  const auto thr = std::find_if(recs.begin(), recs.end(),
                                [](const sweep::Record& x) { return x.name == "thrL"; });
  // thr points into recs and is dereferenced below, so a missing leader has to end the test here.
  ASSERT_NE(thr, recs.end());
  writefile(dir + "/thrL.seq", thr->letters + "\n");
  // The same letters go into two files: the plain one is tolvane's input, the tagged one the
  // sweep's. The tag is deliberately uneven, with a lower-case name and 2.0, and the table must
  // show it as ILE:2.
  writefile(dir + "/own.fa", ">thrL aa=THR,ile:2.0\n" + thr->letters + "\n");
  const ToolRun r = runsweep(dir, {"own.fa", "--runs", "6", "--conc", "0.1", "--runs-tsv", "r.tsv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto row = byname(lines(r.out)[0], lines(r.out)[1]);
  EXPECT_EQ(row.at("aa"), "THR,ILE:2");
  const std::vector<std::string> runs = lines(readfile(dir + "/r.tsv"));
  // A header and the six runs of the single grid point.
  ASSERT_EQ(runs.size(), 7u);
  long long terminated = 0;
  for (size_t k = 1; k < runs.size(); ++k) {
    const auto run = byname(runs[0], runs[k]);
    // The grid value goes to -C and drives THR; ILE keeps the 2 of the tag. Each command makes one
    // run with the seed of its row, so Y is 1 or 0 and can be compared with the outcome directly.
    const auto c = classic(dir, {"-Z1", "-SV" + run.at("seed"), "-C0.1", "-DTHR", "-D2ILE:2",
                                 "thrL.seq", "thrL.out"});
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.at("Y"), run.at("outcome") == "T" ? 1 : 0) << runs[k];
    terminated += c.at("Y");
  }
  // Sums tolvane's own counts, not the outcome column, so the point table is checked against the
  // classic program.
  EXPECT_EQ(row.at("terminated"), std::to_string(terminated));
}

// aa=none: no codon regulates the leader, so it runs at one point (the grid's
// first); each run is its tolvane -DNONE command, the sweep says so, and the
// summary finds no response.
TEST(SweepTool, ALeaderWithoutAnAminoAcid) {
  const std::string dir = tempdir("sweep-none");
  // tolvane reads this plain file; the sweep reads the tagged copy below.
  writefile(dir + "/trpL.seq", trpl() + "\n");
  writefile(dir + "/none.fa", ">free aa=none\n" + trpl() + "\n");
  const ToolRun r = runsweep(dir, {"none.fa", "--runs", "4", "--conc", "0.5,1", "--runs-tsv",
                                   "r.tsv", "--summary", "s.tsv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole of standard error is compared, so a second warning would fail the test as well as a
  // missing one.
  EXPECT_EQ(r.err,
            "tolvane-sweep: warning: leader free (none.fa): aa=none: no codon regulates it, so the "
            "concentration changes nothing: it runs at one point (conc 0.5)\n");
  const std::vector<std::string> table = lines(r.out);
  // Two concentrations are asked for, yet only the header and one row may come out, the one at
  // 0.5.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(byname(table[0], table[1]).at("aa"), "NONE");
  EXPECT_EQ(byname(table[0], table[1]).at("conc"), "0.5");
  EXPECT_EQ(byname(table[0], table[1]).at("stall_regulating"), "0");
  const std::vector<std::string> runs = lines(readfile(dir + "/r.tsv"));
  ASSERT_EQ(runs.size(), 5u);
  for (size_t k = 1; k < runs.size(); k += 2) {
    const auto run = byname(runs[0], runs[k]);
    const auto c = classic(dir, {"-Z1", "-SV" + run.at("seed"), "-C" + run.at("conc"), "-DNONE",
                                 "trpL.seq", "trpL.out"});
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.at("Y"), run.at("outcome") == "T" ? 1 : 0) << runs[k];
    // R is tolvane's counterpart of stall_regulating, which the sweep's row gives as 0.
    EXPECT_EQ(c.at("R"), 0) << runs[k];
  }
  const std::vector<std::string> s = lines(readfile(dir + "/s.tsv"));
  ASSERT_EQ(s.size(), 2u);
  // One point has nothing to be compared with, so the test column reads none and the verdict is
  // no.
  EXPECT_EQ(byname(s[0], s[1]).at("points"), "1");
  EXPECT_EQ(byname(s[0], s[1]).at("test"), "none");
  EXPECT_EQ(byname(s[0], s[1]).at("responds"), "no");
}

// Two amino acids: the rows of thrL over the product of their grids (THR
// fastest), conc_THR and conc_ILE in both tables; each row the sum of its
// runs, and each run, picked at random, its tolvane command with THR at -C
// and ILE at its own concentration -D2ILE:<c>; a whole row's runs summed by
// tolvane give the row.
TEST(SweepTool, TwoAminoAcidsGridRowsAreSumsOfTheirTolvaneCommands) {
  const std::string dir = tempdir("sweep-grid2");
  const std::vector<sweep::Record> recs = sweep::readfasta(leaders());
  const auto thr = std::find_if(recs.begin(), recs.end(),
                                [](const sweep::Record& x) { return x.name == "thrL"; });
  // Checked before the iterator is dereferenced for both input files.
  ASSERT_NE(thr, recs.end());
  writefile(dir + "/thrL.seq", thr->letters + "\n");
  writefile(dir + "/thr.fa", ">thrL aa=THR,ILE\n" + thr->letters + "\n");
  // The second grid names ile in lower case; the tables must still head its column conc_ILE. The
  // options after "--" have to be repeated in every tolvane command below, or the runs would not
  // match.
  const ToolRun r = runsweep(dir, {"thr.fa", "--grid", "THR=0,0.5", "--grid", "ile=0.1,3",
                                   "--runs", "5", "--seed", "7", "--runs-tsv", "r.tsv",
                                   "--summary", "s.tsv", "--", "-LAPO30"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> table = lines(r.out);
  // A header and 2 x 2 grid points.
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0].substr(0, table[0].find("\tconc0")), "leader\tlength\taa\tconc_THR\tconc_ILE");
  std::vector<std::string> order;
  for (size_t k = 1; k < table.size(); ++k) {
    const auto row = byname(table[0], table[k]);
    order.push_back(row.at("conc_THR") + "/" + row.at("conc_ILE"));
  }
  // THR changes from row to row and ILE only after a full turn of THR. The loops below rely on
  // order[k - 1] being the point of table[k].
  EXPECT_EQ(order, (std::vector<std::string>{"0/0.1", "0.5/0.1", "0/3", "0.5/3"}));
  const std::vector<std::string> runs = lines(readfile(dir + "/r.tsv"));
  ASSERT_EQ(runs.size(), 1u + 4 * 5);
  EXPECT_EQ(runs[0].substr(0, runs[0].find("\tseed")), "leader\tconc_THR\tconc_ILE");
  // Builds the tolvane command for one row of the runs table. THR takes its concentration from -C,
  // ILE its own from the colon form, and -LAPO30 repeats the sweep's model option.
  auto words = [](const std::map<std::string, std::string>& run) {
    return std::vector<std::string>{"-Z1", "-SV" + run.at("seed"), "-C" + run.at("conc_THR"),
                                    "-LAPO30", "-DTHR", "-D2ILE:" + run.at("conc_ILE"),
                                    "thrL.seq", "thrL.out"};
  };
  std::map<std::string, std::map<std::string, long long>> sums;
  for (size_t k = 1; k < runs.size(); ++k) {
    const auto run = byname(runs[0], runs[k]);
    // The key has the same form as the entries of order, concentration texts joined by a slash, so
    // rows and runs meet without parsing a number. A point's counts start at zero when it is first
    // seen.
    auto& s = sums[run.at("conc_THR") + "/" + run.at("conc_ILE")];
    s["terminated"] += run.at("outcome") == "T";
    s["stall_regulating"] += run.at("mark") == "r";
    s["iterations"] += std::stoll(run.at("iterations"));
  }
  for (size_t k = 1; k < table.size(); ++k) {
    const auto row = byname(table[0], table[k]);
    // Throws, and so fails the test, when a row of the table has no runs at all.
    const auto& s = sums.at(order[k - 1]);
    EXPECT_EQ(row.at("terminated"), std::to_string(s.at("terminated"))) << order[k - 1];
    EXPECT_EQ(row.at("stall_regulating"), std::to_string(s.at("stall_regulating")));
    char mean[32];
    // Divides by the 5 runs of a point and formats with two decimals, because the column is
    // compared as text.
    std::snprintf(mean, sizeof mean, "%.2f", static_cast<double>(s.at("iterations")) / 5);
    EXPECT_EQ(row.at("mean_iterations"), mean) << order[k - 1];
  }
  // the last row from its five tolvane commands
  long long y = 0, i = 0;
  // Of the 21 lines the last five, 16 to 20, are the runs of the last point, 0.5/3.
  for (size_t k = runs.size() - 5; k < runs.size(); ++k) {
    const auto c = classic(dir, words(byname(runs[0], runs[k])));
    ASSERT_FALSE(c.empty());
    y += c.at("Y");
    i += c.at("I");
  }
  const auto last = byname(table[0], table[4]);
  // These sums come from tolvane's output and not from the runs table, so the row is checked
  // without relying on the sweep's own bookkeeping.
  EXPECT_EQ(last.at("terminated"), std::to_string(y));
  char mean[32];
  std::snprintf(mean, sizeof mean, "%.2f", static_cast<double>(i) / 5);
  EXPECT_EQ(last.at("mean_iterations"), mean);
  // and runs picked at random from the others
  const unsigned pickseed = std::random_device{}();
  SCOPED_TRACE("runs picked with std::mt19937(" + std::to_string(pickseed) + ")");
  std::mt19937 pick(pickseed);
  for (int n = 0; n < 4; ++n) {
    const size_t k = 1 + pick() % (runs.size() - 6);
    const auto run = byname(runs[0], runs[k]);
    const auto c = classic(dir, words(run));
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.at("Y"), run.at("outcome") == "T" ? 1 : 0) << runs[k];
    EXPECT_EQ(c.at("I"), std::stoll(run.at("iterations"))) << runs[k];
    EXPECT_EQ(c.at("R"), run.at("mark") == "r" ? 1 : 0) << runs[k];
  }
  // the summary: one row per curve along THR, at each ILE
  const std::vector<std::string> s = lines(readfile(dir + "/s.tsv"));
  // A header and one row for each of the two ILE values, as the curves run along THR.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].substr(0, s[0].find("\tpoints")), "leader\taa\tconc_ILE");
  EXPECT_EQ(byname(s[0], s[1]).at("conc_ILE"), "0.1");
  EXPECT_EQ(byname(s[0], s[2]).at("conc_ILE"), "3");
  EXPECT_EQ(byname(s[0], s[2]).at("points"), "2");
}


// Runs picked at random from a sweep are each the tolvane command its row
// names (the result line of the program; the final structure of the same
// words through the program's library entry point), and each row is the sum
// of its runs.
TEST(SweepTool, RunsPickedAtRandomAreTheirTolvaneCommands) {
  const std::string dir = tempdir("sweep-classic");
  const std::vector<sweep::Record> recs = sweep::readfasta(leaders());
  // Each leader gets a file named after it, since the commands below find their input as the
  // leader's name plus .seq.
  for (const sweep::Record& rec : recs) writefile(dir + "/" + rec.name + ".seq", rec.letters + "\n");
  // The seed, -N3 and -LAPO30 all matter for the comparison: the seed reaches tolvane through the
  // seed column, the two options are repeated by hand in words.
  const ToolRun r = runsweep(dir, {leaders(), "--runs", "12", "--conc", "0.02,0.2", "--seed", "99",
                                   "--runs-tsv", "r.tsv", "--", "-N3", "-LAPO30"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> table = lines(r.out);
  std::map<std::string, std::map<std::string, std::string>> rows;  // "leader conc" -> row
  for (size_t k = 1; k < table.size(); ++k) {
    auto row = byname(table[0], table[k]);
    // Leader and concentration text together identify a row; the sums below use the same key.
    rows[row.at("leader") + " " + row.at("conc")] = row;
  }
  const std::vector<std::string> runs = lines(readfile(dir + "/r.tsv"));
  // Twelve runs for each row of the point table, after the header.
  ASSERT_EQ(runs.size(), 1 + 12 * rows.size());

  // each row the sum of its runs
  std::map<std::string, std::map<std::string, long long>> sums;
  for (size_t k = 1; k < runs.size(); ++k) {
    const auto run = byname(runs[0], runs[k]);
    auto& s = sums[run.at("leader") + " " + run.at("conc")];
    // Counts the lines, so the runs column is checked against what was really written.
    s["runs"] += 1;
    s["terminated"] += run.at("outcome") == "T";
    s["stall_regulating"] += run.at("mark") == "r";
    s["stall_stop"] += run.at("mark") == "s";
    s["stall_other"] += run.at("mark") == "x";
    s["iterations"] += std::stoll(run.at("iterations"));
  }
  // Equal sizes, together with rows.at() finding every summed point below, show that both tables
  // cover exactly the same points.
  ASSERT_EQ(sums.size(), rows.size());
  for (const auto& [point, s] : sums) {
    const auto& row = rows.at(point);
    for (const char* column : {"runs", "terminated", "stall_regulating", "stall_stop", "stall_other"})
      EXPECT_EQ(row.at(column), std::to_string(s.at(column))) << point << " " << column;
    char mean[32];
    // 12 is the --runs value given above; the two have to be changed together.
    std::snprintf(mean, sizeof mean, "%.2f", static_cast<double>(s.at("iterations")) / 12);
    EXPECT_EQ(row.at("mean_iterations"), mean) << point;
  }

  const unsigned pickseed = std::random_device{}();
  SCOPED_TRACE("runs picked with std::mt19937(" + std::to_string(pickseed) + ")");
  std::mt19937 pick(pickseed);
  for (int n = 0; n < 6; ++n) {
    // Any line but the header can be chosen, and the same one more than once.
    const size_t k = 1 + pick() % (runs.size() - 1);
    const auto run = byname(runs[0], runs[k]);
    const std::string& leader = run.at("leader");
    const auto& row = rows.at(leader + " " + run.at("conc"));
    std::vector<std::string> words = {"-Z1", "-SV" + run.at("seed"), "-C" + run.at("conc"), "-N3",
                                      "-LAPO30"};
    const std::string aa = row.at("aa");
    // Walks the aa column in steps of four, a three-letter name and a comma: "THR,ILE" gives -DTHR
    // from position 0 and -D2ILE from position 4. A tag with its own concentration, such as ILE:2,
    // would break the step, so this holds for plain names only.
    for (size_t a = 0, i = 0; a < aa.size(); a += 4, ++i)
      words.push_back(std::string(i == 0 ? "-D" : i == 1 ? "-D2" : "-D3") + aa.substr(a, 3));
    words.push_back(leader + ".seq");
    words.push_back(leader + ".out");
    std::vector<std::string> results;
    const auto c = classic(dir, words, &results);
    // -Z1 makes a single run, so there must be exactly one result line to compare.
    ASSERT_EQ(results.size(), 1u) << runs[k];
    char line[128];
    // Rebuilds the start of tolvane's result line with the same column widths; "Terminated", for
    // instance, is padded on the left to 15 characters. The leading number is 0 and not the run
    // column, because every command makes just one run of its own.
    std::snprintf(line, sizeof line, "%4d: %15s x=%3d(%s) y=%3d:%9d iter", 0,
                  run.at("outcome") == "T" ? "Terminated" : "Anti-terminated", std::stoi(run.at("x")),
                  run.at("mark").c_str(), std::stoi(run.at("y")), std::stoi(run.at("iterations")));
    // Only as much as was rebuilt is compared; what follows "iter" on the line is ignored.
    EXPECT_EQ(results[0].substr(0, std::strlen(line)), line) << runs[k];
    Params p;
    // The result line does not carry the structure, so the run is made once more through the
    // library. It parses the very words given to the program, which keeps the two runs alike.
    ASSERT_EQ(parseoptions(p, words, nullptr), 0);
    Sequence seq;
    std::string why;
    const auto rec = std::find_if(recs.begin(), recs.end(),
                                  [&](const sweep::Record& x) { return x.name == leader; });
    ASSERT_TRUE(encodesequence(rec->letters, seq, why));
    const SimResult sim = runsimulation(p, seq, Sinks{});
    ASSERT_EQ(sim.runs.size(), 1u);
    EXPECT_EQ(sim.runs[0].structure, run.at("structure")) << runs[k];
  }
}

TEST(SweepTool, BadInputsSayWhyAndSimulateNothing) {
  const std::string dir = tempdir("sweep-bad");
  writefile(dir + "/good.fa", ">a\n" + trpl() + "\n");
  writefile(dir + "/bad.fa", ">b\nacgu\n>c\nac\nqu\n");
  writefile(dir + "/dup.fa", ">a\n" + trpl() + "\n");
  // Good letters, but too little to fold: this one is refused for having no helices and not for
  // its characters.
  writefile(dir + "/flat.fa", ">flat\natgtggaaaaaaaaaaaaaaaaaa\n");
  std::filesystem::create_directories(dir + "/dir");
  writefile(dir + "/t.tsv", "an earlier table\n");  // a refused sweep leaves it as it was
  // Making a link throws when its name already exists, so names left behind are cleared first;
  // remove does nothing for a missing file.
  std::filesystem::remove(dir + "/link.fa");
  std::filesystem::remove(dir + "/hard.fa");
  // A symbolic link's target is looked up from the folder of the link, so the bare name is enough;
  // the hard link below needs the full path.
  std::filesystem::create_symlink("good.fa", dir + "/link.fa");
  std::filesystem::create_hard_link(dir + "/good.fa", dir + "/hard.fa");
  std::filesystem::remove(dir + "/zero");
  // /dev/zero never ends and has no useful size, so the limit has to take effect while the file is
  // being read.
  std::filesystem::create_symlink("/dev/zero", dir + "/zero");
  // An empty err means that the wording is not fixed and only a single line is required. Status 2
  // goes with arguments that are refused, 1 with a file that cannot be read, used or written.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The cases share one folder, so none may change a file that a later one needs. good.fa is named
  // as an output directly, with ./, through both links and through ../sweep-bad, which requires
  // the folder to bear that name; comparing the texts of the paths would miss most of these. The
  // seed 18446744073709551616 is 2^64, one more than the largest allowed, and must be refused
  // rather than wrap to 0.
  const std::vector<Case> cases = {
      {{"good.fa", "bad.fa"},
       1,
       "tolvane-sweep: bad.fa: record 2 \"c\": Invalid nucleotide 'q' at position 3 (line 5)\n"},
      {{"good.fa", "dup.fa"},
       1,
       "tolvane-sweep: dup.fa: record 1 \"a\": duplicate record name (also record 1 of good.fa)\n"},
      {{"none.fa"}, 1, "tolvane-sweep: none.fa: cannot open (No such file or directory)\n"},
      {{"good.fa", "--tsv", "no/such/dir/t.tsv"},
       1,
       "tolvane-sweep: no/such/dir/t.tsv: cannot open for writing (No such file or directory)\n"},
      {{"good.fa", "--summary", "dir"},
       1,
       "tolvane-sweep: dir: cannot open for writing (Is a directory)\n"},
      {{"good.fa", "--", "-C0.5"}, 2, "tolvane-sweep: -C is set by --conc\n"},
      {{"good.fa", "--", "-KN1", "x.seq"},
       2,
       "tolvane-sweep: \"x.seq\" after --: only tolvane's model options go there (input files go "
       "before --)\n"},
      {{"good.fa", "--conc", "1,0"},
       2,
       "tolvane-sweep: --conc: concentrations must increase (0 comes after 1)\n"},
      {{"good.fa", "--conc", "0,1", "--grid", "TRP=1"},
       2,
       "tolvane-sweep: --conc and --grid: give one of them (--grid AA=LIST for each varied amino "
       "acid)\n"},
      {{"good.fa", "--grid", "TRP=1,0"},
       2,
       "tolvane-sweep: --grid TRP: concentrations must increase (0 comes after 1)\n"},
      {{"--grid", "THR=1", "good.fa", "--aa", "TRP"},
       2,
       "tolvane-sweep: good.fa: record 1 \"a\": --aa TRP does not name THR, which --grid varies "
       "(name it in the tag, or sweep the leader apart)\n"},
      {{"good.fa", "--aa", "XYZ"},
       2,
       "tolvane-sweep: --aa: unknown amino acid \"XYZ\" (three-letter names: ALA ARG ASN ASP CYS "
       "GLN GLU GLY HIS ILE LEU LYS MET PHE PRO SER TRP THR TYR VAL)\n"},
      {{"good.fa", "flat.fa"}, 1, "tolvane-sweep: flat.fa: record 1 \"flat\": No helices found\n"},
      {{"good.fa", "--tsv", "x.tsv", "--svg", "./x.tsv"},
       2,
       "tolvane-sweep: --tsv x.tsv and --svg ./x.tsv name the same file\n"},
      {{"good.fa", "--summary", "good.fa"},
       2,
       "tolvane-sweep: --summary good.fa would overwrite an input file\n"},
      {{"good.fa", "--summary", "./good.fa"},
       2,
       "tolvane-sweep: --summary ./good.fa would overwrite an input file\n"},
      {{"good.fa", "--svg", "link.fa"},
       2,
       "tolvane-sweep: --svg link.fa would overwrite an input file\n"},
      {{"good.fa", "--tsv", "hard.fa"},
       2,
       "tolvane-sweep: --tsv hard.fa would overwrite an input file\n"},
      {{"good.fa", "--runs-tsv", "../sweep-bad/good.fa"},
       2,
       "tolvane-sweep: --runs-tsv ../sweep-bad/good.fa would overwrite an input file\n"},
      {{"good.fa", "--seed", "18446744073709551616"},
       2,
       "tolvane-sweep: --seed 18446744073709551616: a whole number from 0 to "
       "18446744073709551615\n"},
      {{"good.fa", "--seed", "-1"},
       2,
       "tolvane-sweep: --seed -1: a whole number from 0 to 18446744073709551615\n"},
      {{"good.fa", "--seed", "99999999999999999999999"},
       2,
       "tolvane-sweep: --seed 99999999999999999999999: a whole number from 0 to "
       "18446744073709551615\n"},
      {{"good.fa", "--runs", "2147483647"},
       2,
       "tolvane-sweep: --runs must be at most 1000000000\n"},
      {{"good.fa", "--ci-width", "0.1", "--runs", "10"},
       2,
       "tolvane-sweep: --ci-width and --runs: give one of them\n"},
      {{"good.fa", "--min-runs", "10"},
       2,
       "tolvane-sweep: --min-runs and --max-runs go with --ci-width\n"},
      {{"good.fa", "--ci-width", "1"},
       2,
       "tolvane-sweep: --ci-width must lie between 0 and 1 (the width of a 95% interval)\n"},
      {{"good.fa", "--resume"},
       2,
       "tolvane-sweep: --resume goes on with the table's NAME.partial: give --tsv NAME\n"},
      {{"good.fa", "--tsv", "/dev/full"},
       1,
       "tolvane-sweep: /dev/full: write failed (No space left on device)\n"},
      {{"good.fa", "--tsv", "t.tsv", "--svg", "no/such/dir/p.svg"},
       1,
       "tolvane-sweep: no/such/dir/p.svg: cannot open for writing (No such file or directory)\n"},
      {{"zero"}, 1, "tolvane-sweep: zero: larger than 268435456 bytes: not a file of leaders\n"},
      {{"good.fa", "--runs", "0"}, 2, "tolvane-sweep: --runs must be at least 1\n"},
      {{"good.fa", "--runs", "1e3"},
       2,
       "tolvane-sweep: --runs 1e3: give a whole number in plain digits (1e3 is written 1000)\n"},
      {{"good.fa", "--block", "-1"},
       2,
       "tolvane-sweep: --block must be at least 1 (or 0: chosen by the sweep)\n"},
      {{"good.fa", "--ci-width", "0.1", "--max-runs", "x"},
       2,
       "tolvane-sweep: --max-runs x: give a whole number in plain digits\n"},
      {{"good.fa", "--alpha", "1"},
       2,
       "tolvane-sweep: --alpha must lie between 0 and 1 (exclusive)\n"},
      {{"good.fa", "--svg", "p.svg", "--size", "800"},
       2,
       "tolvane-sweep: --size 800: give the width and height in pixels, e.g. 1000x800\n"},
      {{"good.fa", "--svg", "p.svg", "--size", "100x900"},
       2,
       "tolvane-sweep: --size 100x900 is too small for 1 panel (at least 272x360)\n"},
      {{"good.fa", "--threads", "5000"}, 2, ""},
      {{"good.fa", "-KN1"}, 2, ""},
      {{}, 2, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    const ToolRun r = runsweep(dir, args);
    // All cases run in one test body, so each failure message carries the arguments to tell which
    // case it was.
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    if (!c.err.empty())
      EXPECT_EQ(r.err, c.err) << shown;
    else
      EXPECT_EQ(lines(r.err).size(), 1u) << shown << r.err;  // one line from the parser
    // Holds for every case: a sweep that is refused must not even print the table's header.
    EXPECT_EQ(r.out, "") << shown;
  }
  // nothing was written under a final name, and no temporary file is left
  EXPECT_EQ(readfile(dir + "/t.tsv"), "an earlier table\n");
  // Some cases name t.tsv as their table and fail on another argument or file; neither the earlier
  // table nor a partial one may show a trace of that.
  EXPECT_FALSE(std::filesystem::exists(dir + "/t.tsv.partial"));
  EXPECT_EQ(readfile(dir + "/good.fa"), ">a\n" + trpl() + "\n");
  // Temporary files are recognised by a leading dot. runtool's own .stdin, .stdout and .stderr
  // would be caught too, but it has removed them by now.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// A reader that goes away is a failed write: status 1, the message, and no
// temporary file left.
TEST(SweepTool, AClosedPipeStopsTheSweep) {
  const std::string dir = tempdir("sweep-pipe");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Closed before the fork, so the child inherits no reading end either. With one left open
  // anywhere, the writes would go into the pipe's buffer and succeed.
  close(fds[0]);  // nobody reads
  int errpipe[2];
  ASSERT_EQ(pipe(errpipe), 0);
  // Forks by itself because runtool sends standard output to a file, where no write would fail in
  // this way.
  const pid_t pid = fork();
  if (pid == 0) {
    // The numbers 1 and 2 are standard output and standard error, which the program keeps across
    // execl.
    dup2(fds[1], 1);
    dup2(errpipe[1], 2);
    close(errpipe[0]);
    const std::string l = leaders();
    if (chdir(dir.c_str()) == 0)
      execl(TOLVANE_SWEEP_BINARY, TOLVANE_SWEEP_BINARY, l.c_str(), "--runs", "20", "--summary",
            "s.tsv", "--quiet", static_cast<char*>(nullptr));
    // Reached only when chdir or execl failed; _exit leaves without running the test program's
    // exit handlers in the child.
    _exit(127);
  }
  close(fds[1]);
  // The parent must give up its writing end, or the read loop below would never see the end of the
  // stream and the test would hang.
  close(errpipe[1]);
  std::string err;
  char buf[256];
  // Read to the end before waiting: a child with more to say than the pipe holds would block, and
  // waitpid with it.
  for (ssize_t n; (n = read(errpipe[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
  close(errpipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Writing to a pipe without a reader raises SIGPIPE, which ends a process by default. WIFEXITED
  // demands that the sweep ends by itself, with status 1.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(err, "tolvane-sweep: standard output: write failed (Broken pipe)\n");
  // Neither the summary nor a file on the way to it may remain; the streams here are pipes, so the
  // test leaves nothing there itself.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(SweepTool, HelpVersionStandardInputAndWarnings) {
  const std::string dir = tempdir("sweep-misc");
  const ToolRun help = runsweep(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("splitmix64"), std::string::npos);
  // The usage once, with the model options after "--".
  EXPECT_EQ(help.out.find("tolvane-sweep [OPTIONS]"), help.out.rfind("tolvane-sweep [OPTIONS]"));
  // The comparison of find and rfind above also holds when the text is absent, so it is this check
  // that shows the usage line is there.
  EXPECT_NE(help.out.find("Usage: tolvane-sweep [OPTIONS] FILE... [-- TOLVANE-MODEL-OPTIONS...]\n"),
            std::string::npos);
  const ToolRun version = runsweep(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tolvane-sweep 2.8.3\n");

  // The file name "-" stands for standard input, which runtool feeds from the last argument.
  const ToolRun in = runsweep(dir, {"-", "--runs", "2", "--conc", "1"}, ">trpL\n" + trpl() + "\n");
  ASSERT_EQ(in.status, 0) << in.err;
  ASSERT_EQ(lines(in.out).size(), 2u);
  // The first 15 characters are the leader, its length, the amino acid and the concentration, each
  // with its tab: 5 + 4 + 4 + 2.
  EXPECT_EQ(lines(in.out)[1].substr(0, 15), "trpL\t115\tTRP\t1\t");

  writefile(dir + "/trpL.seq", trpl() + "\n");
  const ToolRun warn = runsweep(dir, {"trpL.seq", "--aa", "HIS", "--runs", "1", "--conc", "1"});
  // A warning does not make the sweep fail: the table is still written and the status is 0.
  EXPECT_EQ(warn.status, 0);
  EXPECT_EQ(
      warn.err,
      "tolvane-sweep: warning: leader trpL (trpL.seq): its peptide has no codon of HIS before "
      "its stop codon: the ribosome cannot stall there\n");
  const ToolRun quiet =
      runsweep(dir, {"trpL.seq", "--aa", "HIS", "--runs", "1", "--conc", "1", "--quiet"});
  EXPECT_EQ(quiet.err, "");
  // --quiet drops the warning only; the table must stay the same to the last byte.
  EXPECT_EQ(quiet.out, warn.out);
}

// Interrupted (Ctrl-C, or killed outright), a sweep leaves its complete rows
// in NAME.partial and nothing under the final names; --resume then ends
// with files byte-identical to those of a sweep never interrupted.
TEST(SweepTool, InterruptedAndResumedEqualsUninterrupted) {
  // One thread for the interrupted sweeps (about 3 s of work), all cores for
  // the whole one: the threads change no byte.
  const std::vector<std::string> args = {leaders(), "--runs",      "150",   "--conc",
                                         "0,0.1,1,5", "--threads", "1",     "--tsv",
                                         "t.tsv",    "--runs-tsv", "r.tsv", "--summary",
                                         "s.tsv",    "--svg",      "p.svg", "--quiet"};
  // Joins the four finished files in a fixed order, so that one comparison covers them all.
  auto outputs = [](const std::string& dir) {
    return readfile(dir + "/t.tsv") + readfile(dir + "/r.tsv") + readfile(dir + "/s.tsv") +
           readfile(dir + "/p.svg");
  };
  const std::string whole = tempdir("sweep-whole");
  std::vector<std::string> allcores = args;
  // Index 6 is the value after --threads. An argument added before it in args would shift it.
  allcores[6] = "0";
  ASSERT_EQ(runsweep(whole, allcores).status, 0);
  const std::string expected = outputs(whole);

  // SIGINT can be caught, so the sweep can finish its line and report. SIGKILL cannot, so the
  // partial file may end in the middle of a row; that is why the stricter checks below are for
  // SIGINT only.
  for (const int sig : {SIGINT, SIGKILL}) {
    const std::string dir = tempdir("sweep-interrupt" + std::to_string(sig));
    // The signal goes out 0.3 s after the partial table has its first bytes, that is, after
    // start-up and well before the end of the work.
    const ToolRun r = runtool(TOLVANE_SWEEP_BINARY, dir, args, "", sig, 0.3, "t.tsv.partial");
    // 130 for SIGINT and 137 for SIGKILL. runtool gives the same number whether the program died
    // of the signal or exited with that status. A sweep that finished too early returns 0 and
    // stops the test here.
    ASSERT_EQ(r.status, 128 + sig) << r.err;
    EXPECT_LT(r.seconds, 5.0);
    for (const char* name : {"t.tsv", "r.tsv", "s.tsv", "p.svg"})
      EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << name;
    const std::string t = readfile(dir + "/t.tsv.partial");
    const std::vector<std::string> rows = lines(t);
    ASSERT_GE(rows.size(), 1u);
    const size_t done = rows.size() - 1;
    // The whole table has 4 leaders x 4 concentrations = 16 rows; with all of them written,
    // nothing would be left to resume.
    EXPECT_LT(done, 16u);
    if (sig == SIGINT) {
      EXPECT_EQ(t.back(), '\n');
      EXPECT_NE(r.err.find("interrupted: " + std::to_string(done) +
                           " of 16 rows written to t.tsv.partial (--resume goes on with it)"),
                std::string::npos)
          << r.err;
      // The runs table must end at the same point as the point table: 150 lines for each finished
      // row and none of a row still under way.
      EXPECT_EQ(lines(readfile(dir + "/r.tsv.partial")).size(), 1 + 150 * done);
    }
    // Resumed with another number of threads than the interrupted sweep had, which must not change
    // a byte either.
    std::vector<std::string> again = allcores;  // resumed on all cores
    again.push_back("--resume");
    const ToolRun resumed = runsweep(dir, again);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(outputs(dir), expected);
    // After a completed resume only the final names remain, so a later --resume cannot pick up old
    // rows.
    EXPECT_FALSE(std::filesystem::exists(dir + "/t.tsv.partial"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/r.tsv.partial"));
  }

  // A .partial of another plan is not resumed.
  const std::string other = tempdir("sweep-other");
  // The finished table, made with seed 2024, is placed under the name that --resume reads. Only
  // the seed is changed below, so the refusal has to come from that column, at the very first row.
  writefile(other + "/t.tsv.partial", readfile(whole + "/t.tsv"));
  std::vector<std::string> seven = args;
  seven.insert(seven.end(), {"--seed", "7", "--resume"});
  const ToolRun refused = runsweep(other, seven);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "tolvane-sweep: t.tsv.partial: row 1 is not this sweep's (seed): remove it or leave "
            "out --resume\n");
}

// A second sweep writing a table that one is writing refuses to start.
TEST(SweepTool, ASecondSweepOnTheSameTableRefusesToStart) {
  const std::string dir = tempdir("sweep-lock");
  // One thread and 400 runs keep the first sweep busy while the second starts; were it done by
  // then, nothing would be in use and the second would run.
  const std::vector<std::string> args = {leaders(), "--runs", "400", "--threads", "1",
                                         "--tsv",   "t.tsv",  "--quiet"};
  // The first sweep runs in the background, which runtool cannot do because it waits for the end.
  pid_t first = fork();
  if (first == 0) {
    (void)!freopen("/dev/null", "w", stderr);
    std::vector<char*> argv{const_cast<char*>(TOLVANE_SWEEP_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (chdir(dir.c_str()) == 0) execv(TOLVANE_SWEEP_BINARY, argv.data());
    _exit(127);
  }
  // Waits at most 500 x 10 ms = 5 s for the partial table to appear.
  for (int k = 0; k < 500 && !std::filesystem::exists(dir + "/t.tsv.partial"); ++k) usleep(10000);
  // Seeing the file does not prove that the first sweep has claimed it yet, so another 0.2 s pass
  // before the second one starts.
  usleep(200000);
  const ToolRun second = runsweep(dir, args);
  // Killed and reaped before the checks, so a failed one leaves no sweep running. As SIGKILL
  // cannot be caught, the first sweep has no chance to finish t.tsv, and the last check can demand
  // that it is absent.
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "tolvane-sweep: t.tsv.partial is in use by another tolvane-sweep\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/t.tsv"));
}

}  // namespace
}  // namespace tolvane::test
