// The program binary against hostile and unlucky input: options whose
// position sums would overflow, run outcomes in the HTML trajectory, file
// names that are markup, sequence files wrapped over several lines, outputs
// that cannot be written (a full device, a file size limit, a full small
// file system), an input named as an output, and outputs that fail to open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
      // 256 errors would wrap to status 0, a failure reported as success.
      {std::vector<std::string>(256, "-SP10001"), 255, "256 error(s) in command arguments\n"},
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

// ---- outputs that cannot be written ------------------------------------------

bool endswith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The binary under a file size limit of `bytes` (0: none), its standard
// streams in `outdir` (dir when empty).
test::Run runlimited(const std::string& dir, const std::vector<std::string>& args, long bytes,
                     const std::string& outdir = "") {
  return runtolvane(dir, args, bytes, outdir);
}

std::vector<std::string> folder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Integrity, AnOutputThatCannotBeWrittenEndsWithItsMessage) {
  const std::string seq = readfile(test::sourcedir() + "/examples/trpL.seq");
  // /dev/full as the report: the header's flush fails.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-Z10", "-SV1"}, {"-R1", "-O2"}, {"-OH7", "-SV1"}}) {
    const std::string dir = trpfolder("integrity-devfull");
    args.push_back("trpL.seq");
    args.push_back("/dev/full");
    test::Run r = runtolvane(dir, args);
    EXPECT_EQ(r.status, 255) << testing::PrintToString(args);
    EXPECT_EQ(r.out, "Cannot write output file \"/dev/full\"\n\n") << testing::PrintToString(args);
    EXPECT_EQ(readfile(dir + "/trpL.seq"), seq);
  }
  // A file size limit: the report (the step trace is long) or the HTML file
  // meets it during the runs; the console's last line names the file.
  struct Case {
    std::vector<std::string> args;
    std::string file;
  };
  const Case cases[] = {
      {{"-O63", "-SV3", "trpL.seq"}, "trpL.out"},
      {{"-OH7", "-O0", "-SV3", "-Z3", "trpL.seq"}, "trpL.html"},
  };
  for (const Case& c : cases) {
    const std::string dir = trpfolder("integrity-limit");
    test::Run r = runlimited(dir, c.args, 61440);
    EXPECT_EQ(r.status, 255) << c.file;
    EXPECT_TRUE(endswith(r.out, "Cannot write output file \"" + c.file + "\"\n\n")) << r.out;
    EXPECT_EQ(readfile(dir + "/trpL.seq"), seq);
  }
  // Appending to an earlier complete report keeps it whole.
  const std::string dir = trpfolder("integrity-append");
  const std::string earlier = "an earlier complete report\n";
  writefile(dir + "/trpL.out", earlier);
  test::Run r = runlimited(dir, {"-A", "-O63", "-SV3", "trpL.seq"}, 61440);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(readfile(dir + "/trpL.out").substr(0, earlier.size()), earlier);
}

TEST(Integrity, TheInputIsNeverAnOutput) {
  const std::string seq = readfile(test::sourcedir() + "/examples/trpL.seq");
  struct Case {
    const char* input;  // what the sequence file is called
    std::vector<std::string> args;
    std::string named;  // the output the message names
  };
  const Case cases[] = {
      {"trpL.seq", {"trpL.seq", "trpL.seq"}, "trpL.seq"},
      {"trpL.seq", {"trpL.seq", "./trpL.seq"}, "./trpL.seq"},
      {"o.out", {"-Z1", "o.out"}, "o.out"},  // the default report name is the input's
      {"t.html", {"-OH1", "t.html"}, "t.html"},
  };
  for (const Case& c : cases) {
    const std::string dir = tempdir("integrity-input");
    writefile(dir + "/" + c.input, seq);
    fs::create_symlink(c.input, dir + "/link");
    test::Run r = runtolvane(dir, c.args);
    EXPECT_EQ(r.status, 255) << c.input;
    EXPECT_EQ(r.out, "Output file \"" + c.named + "\" is the input file\n\n") << c.input;
    EXPECT_EQ(readfile(dir + "/" + c.input), seq) << c.input;
    // Nothing else was written: the folder holds the input and the link.
    std::vector<std::string> want{c.input, "link"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(folder(dir), want) << c.input;
  }
  const std::string dir = tempdir("integrity-link");
  writefile(dir + "/trpL.seq", seq);
  fs::create_symlink("trpL.seq", dir + "/r.out");
  test::Run r = runtolvane(dir, {"trpL.seq", "r.out"});
  EXPECT_EQ(r.out, "Output file \"r.out\" is the input file\n\n");
  EXPECT_EQ(readfile(dir + "/trpL.seq"), seq);
}

// The report named as the HTML file: refused, an earlier trajectory kept,
// nothing left behind.
TEST(Integrity, TheReportIsNeverTheHtmlFile) {
  for (const bool earlier : {false, true}) {
    const std::string dir = trpfolder("integrity-report-html");
    if (earlier) writefile(dir + "/trpL.html", "<html>earlier</html>");
    test::Run r = runtolvane(dir, {"-OH1", "-Z1", "trpL.seq", "trpL.html"});
    EXPECT_EQ(r.status, 255) << earlier;
    EXPECT_EQ(r.out, "Output file \"trpL.html\" is the html output file\n\n") << earlier;
    if (earlier)
      EXPECT_EQ(readfile(dir + "/trpL.html"), "<html>earlier</html>");
    else
      EXPECT_FALSE(fs::exists(dir + "/trpL.html"));
  }
}

TEST(Integrity, NothingIsDestroyedBeforeItIsReplaced) {
  // The HTML file cannot be opened: the earlier report stays as it was.
  const std::string dir = trpfolder("integrity-keep");
  writefile(dir + "/trpL.out", "EARLIER REPORT\n");
  fs::create_directory(dir + "/trpL.html");
  test::Run r = runtolvane(dir, {"-OH1", "trpL.seq"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Cannot open html output file \"trpL.html\"\n\n");
  EXPECT_EQ(readfile(dir + "/trpL.out"), "EARLIER REPORT\n");

  // The rewrite's temporary file is a fresh one: a file named after the
  // report stays, and nothing is left beside the results.
  const std::string run = trpfolder("integrity-tmp");
  writefile(run + "/trpL.out.tmp", "A FILE OF MY OWN\n");
  test::Run post = runtolvane(run, {"-OH5", "-SV2", "-OL60", "trpL.seq"});
  EXPECT_EQ(post.status, 0) << post.out;
  EXPECT_TRUE(endswith(post.out, " lines written in HTML file\n")) << post.out;
  EXPECT_EQ(readfile(run + "/trpL.out.tmp"), "A FILE OF MY OWN\n");
  EXPECT_EQ(folder(run),
            (std::vector<std::string>{"trpL.html", "trpL.out", "trpL.out.tmp", "trpL.seq"}));
  EXPECT_TRUE(endswith(readfile(run + "/trpL.html"), "</body>\n</html>"));
}

// A small tmpfs at dir/small, when this process may mount one; removed
// with the object.
struct SmallFileSystem {
  std::string path;
  bool mounted = false;
  explicit SmallFileSystem(const std::string& dir) : path(dir + "/small") {
    fs::create_directories(path);
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFileSystem() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
};

TEST(Integrity, AFullSmallFileSystem) {
  const std::string seq = readfile(test::sourcedir() + "/examples/trpL.seq");
  const std::string dir = tempdir("integrity-smallfs");
  SmallFileSystem small(dir);
  if (!small.mounted) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  const std::string in = small.path + "/trpL.seq";
  writefile(in, seq);

  // The report fills the file system during the runs.
  test::Run r = runlimited(small.path, {"-O63", "-SV3", "trpL.seq"}, 0, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(endswith(r.out, "Cannot write output file \"trpL.out\"\n\n")) << r.out;
  EXPECT_EQ(readfile(in), seq);
  fs::remove(small.path + "/trpL.out");

  // The trajectory fits, its cut copy does not: the trajectory stays whole.
  test::Run cut =
      runlimited(small.path, {"-OH1", "-O0", "-SV3", "-I5", "-OL300", "trpL.seq"}, 0, dir);
  EXPECT_EQ(cut.status, 255);
  EXPECT_TRUE(endswith(cut.out, "I/O error\n")) << cut.out;
  const std::string html = readfile(small.path + "/trpL.html");
  EXPECT_TRUE(endswith(html, "</body>\n</html>"));
  EXPECT_EQ(std::count(html.begin(), html.end(), '\n'), 360);  // every line, uncut
  EXPECT_EQ(folder(small.path), (std::vector<std::string>{"trpL.html", "trpL.out", "trpL.seq"}));
  EXPECT_EQ(readfile(in), seq);
}

}  // namespace
}  // namespace tolvane
