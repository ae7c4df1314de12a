// Opening the outputs: nothing is truncated before every output is open,
// a failure leaves every file as it was, and no output may be the input.
#include "driver/outputs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/simfixture.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::readfile;
using test::writefile;

// Owns the two streams and closes them at the end of its scope, which also flushes them: the tests
// read a file back after the block that wrote it. Pass it by reference, since a copy would close
// the same streams again.
struct Opened {
  int status = 0;
  std::string console;
  FILE* report = nullptr;
  FILE* html = nullptr;
  ~Opened() {
    if (report) std::fclose(report);
    if (html) std::fclose(html);
  }
};

// Turns the result into 0 or -1 and keeps the console text after the capture is gone. The streams
// go straight into o, whose destructor closes them.
void open(Opened& o, const OutputNames& names) {
  test::Capture console;
  o.status = openoutputs(names, o.report, o.html, console.file()).ok() ? 0 : -1;
  o.console = console.text();
}

TEST(OpenOutputs, FreshFilesAreCreatedOldReportsTruncatedOrAppendedTo) {
  const std::string dir = test::tempdir("outputs-good");
  writefile(dir + "/in.seq", "acgt\n");
  {
    Opened o;
    open(o, {dir + "/in.seq", dir + "/in.out", false, dir + "/in.html"});
    ASSERT_EQ(o.status, 0) << o.console;
    EXPECT_EQ(o.console, "");
    std::fputs("report\n", o.report);
    std::fputs("html\n", o.html);
    // C demands a repositioning between writing and reading on one stream, so the rewind cannot be
    // dropped.
    std::rewind(o.html);  // readable: the post-processing reads it back
    char buf[16] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, o.html), nullptr);
    EXPECT_STREQ(buf, "html\n");
  }
  EXPECT_EQ(readfile(dir + "/in.out"), "report\n");
  {
    Opened o;
    // With append set, the report keeps its first line and gains a second. An empty HTML name
    // opens nothing and leaves o.html null.
    open(o, {dir + "/in.seq", dir + "/in.out", true, ""});
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.html, nullptr);
    std::fputs("more\n", o.report);
  }
  EXPECT_EQ(readfile(dir + "/in.out"), "report\nmore\n");
  {
    // Nothing is written in this block, so the empty files found after it are the work of opening
    // alone.
    Opened o;
    open(o, {dir + "/in.seq", dir + "/in.out", false, dir + "/in.html"});
    ASSERT_EQ(o.status, 0);
  }
  EXPECT_EQ(readfile(dir + "/in.out"), "");
  EXPECT_EQ(readfile(dir + "/in.html"), "");
  EXPECT_EQ(readfile(dir + "/in.seq"), "acgt\n");
}

// Each row: the outputs, and the message; every file keeps its content and
// a missing report is not left behind.
TEST(OpenOutputs, AFailureLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::string report, html;
    bool append;
    std::string message;
  };
  const std::string dir = test::tempdir("outputs-bad");
  const std::string in = dir + "/x.seq";
  // Where a good output is paired with a bad one, the good one must come through untouched,
  // whichever of the two is bad. The links and the ./ spelling lead to the same file as x.seq, so
  // comparing the names as text would not find them.
  const std::vector<Case> cases = {
      {"the HTML file is a folder", dir + "/old.out", dir + "/folder", false,
       "Cannot open html output file \"" + dir + "/folder\"\n\n"},
      {"the HTML file is a folder, appending", dir + "/old.out", dir + "/folder", true,
       "Cannot open html output file \"" + dir + "/folder\"\n\n"},
      {"a new report is removed again", dir + "/new.out", dir + "/folder", false,
       "Cannot open html output file \"" + dir + "/folder\"\n\n"},
      {"the report in a missing folder", dir + "/missing/r.out", dir + "/old.html", false,
       "Cannot open output file \"" + dir + "/missing/r.out\"\n\n"},
      {"the report is the input", in, dir + "/old.html", false,
       "Output file \"" + in + "\" is the input file\n\n"},
      {"the report is the input, appending", in, "", true,
       "Output file \"" + in + "\" is the input file\n\n"},
      {"another spelling", dir + "/./x.seq", "", false,
       "Output file \"" + dir + "/./x.seq\" is the input file\n\n"},
      {"a hard link", dir + "/hard.seq", "", false,
       "Output file \"" + dir + "/hard.seq\" is the input file\n\n"},
      {"a symbolic link", dir + "/soft.seq", "", false,
       "Output file \"" + dir + "/soft.seq\" is the input file\n\n"},
      {"the HTML file is the input", dir + "/old.out", in, false,
       "Output file \"" + in + "\" is the input file\n\n"},
      {"the HTML file is the input, a new report", dir + "/new.out", dir + "/hard.seq", false,
       "Output file \"" + dir + "/hard.seq\" is the input file\n\n"},
  };
  for (const Case& c : cases) {
    // The folder is rebuilt for each row, so damage from one row cannot reach the next. x.seq is
    // written before the links because a hard link needs an existing file.
    fs::remove_all(dir);
    fs::create_directories(dir + "/folder");
    writefile(in, "acgt\n");
    fs::create_hard_link(in, dir + "/hard.seq");
    fs::create_symlink(in, dir + "/soft.seq");
    writefile(dir + "/old.out", "OLD REPORT\n");
    writefile(dir + "/old.html", "OLD HTML\n");
    Opened o;
    // OutputNames takes append before the HTML name, the other way round than Case.
    open(o, {in, c.report, c.append, c.html});
    EXPECT_EQ(o.status, -1) << c.what;
    EXPECT_EQ(o.console, c.message) << c.what;
    // Both pointers must be null after a failure, which also leaves the destructor nothing to
    // close.
    EXPECT_EQ(o.report, nullptr) << c.what;
    EXPECT_EQ(o.html, nullptr) << c.what;
    EXPECT_EQ(readfile(in), "acgt\n") << c.what;
    EXPECT_EQ(readfile(dir + "/old.out"), "OLD REPORT\n") << c.what;
    EXPECT_EQ(readfile(dir + "/old.html"), "OLD HTML\n") << c.what;
    EXPECT_FALSE(fs::exists(dir + "/new.out")) << c.what;
  }
}

TEST(OpenOutputs, ADeviceMayBeBothInputAndOutput) {
  // Only a regular file can be overwritten: a device named twice is fine.
  Opened o;
  open(o, {"/dev/null", "/dev/null", false, "/dev/null"});
  EXPECT_EQ(o.status, 0) << o.console;
}

}  // namespace
}  // namespace tolvane
