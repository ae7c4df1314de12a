// The program binary against hostile and unlucky input: options whose
// position sums would overflow, run outcomes in the HTML trajectory, file
// names that are markup, and sequence files wrapped over several lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/simfixture.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::completelines;
using test::readfile;
using test::runtolvane;
using test::tempdir;
using test::writefile;

std::string trpfolder(const std::string& name) {
  const std::string dir = tempdir(name);
  fs::copy_file(test::sourcedir() + "/examples/trpL.seq", dir + "/trpL.seq");
  return dir;
}

TEST(Integrity, PositionOptionsBeyondTenThousandAreCommandLineErrors) {
  const std::string seq = readfile(test::sourcedir() + "/examples/trpL.seq");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"-SP2147483647"}, 255, "1 error(s) in command arguments\n"},
      {{"-SR2147483647"}, 255, "1 error(s) in command arguments\n"},
      {{"-LPOL2147483647"}, 255, "1 error(s) in command arguments\n"},
      {{"-LRIB2147483647"}, 255, "1 error(s) in command arguments\n"},
      {{"-SP10001", "-SR10001", "-LPOL10001", "-LRIB10001"},
       252,
       "4 error(s) in command arguments\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = trpfolder("integrity-limits");
    std::vector<std::string> args = c.args;
    args.push_back("trpL.seq");
    test::Run r = runtolvane(dir, args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(readfile(dir + "/trpL.seq"), seq) << what;
    EXPECT_FALSE(fs::exists(dir + "/trpL.out")) << what;
  }
  // 10000 is still a start position: beyond the end, the first polymerase
  // shift ends the run, and the ribosome's codon lies outside (free).
  const std::string dir = trpfolder("integrity-limit-ok");
  test::Run r = runtolvane(
      dir, {"-SP10000", "-SR10000", "-LPOL10000", "-LRIB10000", "-SV1", "-O0", "trpL.seq"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> lines = completelines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("   0: Anti-terminated x=20000(x) y=10001:", 0), 0u) << r.out;
}

// With the "fin" bit each run's final structure ends with its outcome. Of
// these 20 runs some end anti-terminated (the report's result lines say
// which); the marker of every run must agree with its result line.
TEST(Integrity, FinalMarkerTellsEachRunsOutcome) {
  const std::string dir = trpfolder("integrity-marker");
  test::Run r = runtolvane(dir, {"-OH43", "-Z20", "-SV2024", "-OL0", "trpL.seq"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> want;  // per run: "T.." or "..A"
  for (const std::string& line : completelines(readfile(dir + "/trpL.out"))) {
    if (line.find("Anti-terminated at position") != std::string::npos)
      want.push_back("..A");
    else if (line.find("Terminated at position") != std::string::npos)
      want.push_back("T..");
  }
  ASSERT_EQ(want.size(), 20u);
  int anti = 0;
  for (const std::string& m : want) anti += m == "..A";
  ASSERT_GT(anti, 0);
  ASSERT_LT(anti, 20);

  // The anchor of run r is "r + 1"; the lines after it up to the next anchor
  // are that run's final macrostate line and its diagram lines.
  const std::string html = readfile(dir + "/trpL.html");
  for (size_t k = 0; k < want.size(); ++k) {
    const std::string anchor = "<a name=\"" + std::to_string(k + 1) + "\"></a>\n";
    const size_t from = html.find(anchor);
    ASSERT_NE(from, std::string::npos) << k;
    size_t to = html.find("<a name=", from + anchor.size());
    if (to == std::string::npos) to = html.size();
    const std::string part = html.substr(from, to - from);
    size_t markers = 0;
    for (const std::string& line : completelines(part)) {
      const size_t at = line.find("&nbsp;<span class=A>");
      if (at == std::string::npos) continue;
      ++markers;
      EXPECT_EQ(line.substr(at), "&nbsp;<span class=A>" + want[k] + "</span><br>") << "run " << k;
    }
    EXPECT_GT(markers, 0u) << "run " << k;
  }
}

TEST(Integrity, NamesAreEscapedInTheHtmlOnly) {
  const std::string dir = tempdir("integrity-escape");
  const std::string name = "x<b>&\"y.seq";
  fs::copy_file(test::sourcedir() + "/examples/trpL.seq", dir + "/" + name);
  test::Run r = runtolvane(dir, {"-OH1", "-SV3", "-I0", name});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string escaped = "x&lt;b&gt;&amp;&quot;y.seq";
  const std::string html = readfile(dir + "/x<b>&\"y.html");
  EXPECT_NE(html.find("<span class=A>" + escaped + "<br>\n" + escaped + "  c=0.5  c0=1"),
            std::string::npos)
      << html.substr(0, 600);
  EXPECT_EQ(html.find(name), std::string::npos);
  // The report is plain text: the name as it is.
  EXPECT_EQ(readfile(dir + "/x<b>&\"y.out").rfind("\n" + name + "  c=0.5  c0=1", 0), 0u);
}

TEST(Integrity, AWrappedSequenceFileWarnsOnStandardError) {
  const std::string trp = test::trpl();
  const std::string dir = tempdir("integrity-wrapped");
  writefile(dir + "/wrapped.seq", trp.substr(0, 60) + "\n" + trp.substr(60) + "\n\n");
  writefile(dir + "/first.seq", trp.substr(0, 60) + "\n");
  test::Run wrapped = runtolvane(dir, {"-SV5", "-I0", "wrapped.seq", "a.out"});
  test::Run first = runtolvane(dir, {"-SV5", "-I0", "first.seq", "b.out"});
  EXPECT_EQ(wrapped.status, first.status);
  EXPECT_EQ(wrapped.err, "warning: wrapped.seq: only the first line is read (1 more lines)\n");
  EXPECT_EQ(first.err, "");
  // Standard output stays as it is.
  EXPECT_EQ(wrapped.out, first.out);
}

}  // namespace
}  // namespace tolvane
