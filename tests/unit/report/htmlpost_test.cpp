// Post-processing of the HTML file: cycle removal by key parts, the line
// limit with its 24-line head, and the failure paths of the temporary file.
#include "report/htmlpost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::numbered;
using test::readfile;
using test::writefile;

// The names in a folder (a temporary file left behind would show here).
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A post-processing of a real HTML file dir/r.html holding `text`, open
// for reading and writing as the program leaves it.
struct Post {
  test::Capture console, errout;
  std::string dir, html;
  HtmlPost post;
  Post(const std::string& name, const std::string& text, int limit) {
    dir = test::tempdir(name);
    html = dir + "/r.html";
    post.html = std::fopen(html.c_str(), "w+");
    post.htmlpath = html;
    post.limit = limit;
    post.console = console.file();
    post.errout = errout.file();
    std::fputs(text.c_str(), post.html);
    std::fflush(post.html);
  }
  ~Post() {
    if (post.html) std::fclose(post.html);
  }
  Outcome unique() { return htmlunique(post); }
  Outcome limit() { return htmllimit(post); }
};

TEST(Htmlunique, AlternatingMacrostatesKeepOnlyTheFirstCycle) {
  auto step = [](int k, const char* g) {
    return "<span class=A>  " + std::to_string(k) + ": G=" + g + "</span><br>\n";
  };
  const std::string text = "head\n" + step(1, "-1.000") + step(2, "-2.000") + step(3, "-1.000") +
                           step(4, "-2.000") + step(5, "-1.000") + "</body>\n</html>";
  Post p("unique-cycle", text, 2000);
  EXPECT_TRUE(p.unique().ok());
  EXPECT_EQ(readfile(p.html), "head\n" + step(1, "-1.000") + step(2, "-2.000") + step(5, "-1.000") +
                                  "</body>\n</html>");
  EXPECT_EQ(p.console.text(), "2000 of 6 (8) lines written in HTML file\n");
  EXPECT_EQ(entries(p.dir), std::vector<std::string>{"r.html"});
}

TEST(Htmlunique, KeyPartLeavesOutStepNumberAndModelTime) {
  const std::string text =
      "<span class=A>  1: G=-1.000</span><br>\n"
      "<span class=A>  2: G=-1.000</span><br>\n"  // same but the step: dropped
      "<span class=B>AC</span>&nbsp;<span class=A>1.500</span><br>\n"
      "<span class=B>AC</span>&nbsp;<span class=A>2.750</span><br>\n"  // same but the time
      "x: abc&nbsp;1\n"
      "y: ab&nbsp;2\n"     // its key part begins the older one's: a repetition
      "z: abcd&nbsp;3\n";  // the older key part is shorter: kept
  Post p("unique-key", text, 0);
  EXPECT_TRUE(p.unique().ok());
  EXPECT_EQ(readfile(p.html),
            "<span class=A>  1: G=-1.000</span><br>\n"
            "<span class=B>AC</span>&nbsp;<span class=A>1.500</span><br>\n"
            "x: abc&nbsp;1\n"
            "z: abcd&nbsp;3\n");
  EXPECT_EQ(p.console.text(), "0 of 4 (7) lines written in HTML file\n");
}

TEST(Htmlunique, CycleLongerThanThirtyTwoLinesIsNotRecognised) {
  std::string cycle;
  for (int k = 1; k <= 33; ++k) cycle += "<b>: state " + std::to_string(k) + "\n";
  Post p("unique-long", cycle + cycle, 0);
  EXPECT_TRUE(p.unique().ok());
  EXPECT_EQ(readfile(p.html), cycle + cycle);
  EXPECT_EQ(p.console.text(), "0 of 66 (66) lines written in HTML file\n");
}

TEST(Htmlunique, LimitKeepsTheHeadTheNoticeAndTheLastLines) {
  struct Case {
    int limit, lines;
    std::string want, console;
  };
  const std::string head = numbered(1, 24);
  const Case cases[] = {
      {25, 30, head + "<p><em>Too many lines in output, 5 skipped</em></p>\n" + numbered(30, 30),
       "25 of 30 (30) lines written in HTML file\n"},
      {10, 30, head + "<p><em>Too many lines in output, 6 skipped</em></p>\n",
       "10 of 30 (30) lines written in HTML file\n"},
      {5, 24, head, "5 of 24 (24) lines written in HTML file\n"},
      {30, 30, numbered(1, 30), "30 of 30 (30) lines written in HTML file\n"},
  };
  for (const Case& c : cases) {
    Post p("unique-limit", numbered(1, c.lines), c.limit);
    EXPECT_TRUE(p.unique().ok());
    EXPECT_EQ(readfile(p.html), c.want) << c.limit;
    EXPECT_EQ(p.console.text(), c.console);
  }
}

TEST(Htmllimit, ExactlyTheLimitChangesNothingOneMoreCutsOneLine) {
  {
    Post p("limit-exact", numbered(1, 1999) + "</html>", 2000);
    EXPECT_TRUE(p.limit().ok());
    EXPECT_EQ(p.console.text(), "");
    std::fflush(p.post.html);  // left untouched
    EXPECT_EQ(readfile(p.html), numbered(1, 1999) + "</html>");
  }
  Post p("limit-over", numbered(1, 2000) + "</html>", 2000);
  EXPECT_TRUE(p.limit().ok());
  EXPECT_EQ(readfile(p.html), numbered(1, 24) +
                                  "<p><em>Output limit exceeded - 1 lines skipped</em></p>\n" +
                                  numbered(26, 2000) + "</html>");
  EXPECT_EQ(p.console.text(), "2000 of 2001 lines written in HTML file\n");
  EXPECT_EQ(entries(p.dir), std::vector<std::string>{"r.html"});
}

TEST(Htmllimit, SmallLimitKeepsTheWholeHead) {
  Post p("limit-small", numbered(1, 40), 3);
  EXPECT_TRUE(p.limit().ok());
  EXPECT_EQ(readfile(p.html),
            numbered(1, 24) + "<p><em>Output limit exceeded - 16 lines skipped</em></p>\n");
  EXPECT_EQ(p.console.text(), "3 of 40 lines written in HTML file\n");
  Post q("limit-small-short", numbered(1, 24), 3);
  EXPECT_TRUE(q.limit().ok());
  EXPECT_EQ(q.console.text(), "");
}

TEST(HtmlPost, LongLinesAreReadInPiecesOfTheBuffer) {
  const std::string longline = std::string(15999, 'a') + std::string(10, 'b') + "\n";
  Post p("post-long", numbered(1, 30) + longline, 30);
  EXPECT_TRUE(p.limit().ok());  // 32 lines: the long line counts as two
  EXPECT_EQ(readfile(p.html), numbered(1, 24) +
                                  "<p><em>Output limit exceeded - 2 lines skipped</em></p>\n" +
                                  numbered(27, 30) + longline);
}

TEST(HtmlPost, NulBytesAreKeptAndCountLikeAnyOtherCharacter) {
  // Found by fuzzing: a NUL byte cut the copied line short, its newline
  // went missing, and the cut ran out of lines ("I/O error").
  const std::string nul("x\0y\n", 4);
  for (bool unique : {true, false}) {
    Post p(unique ? "post-nul-unique" : "post-nul-limit", "", 24);
    for (int k = 1; k <= 40; ++k) {
      const std::string line = std::to_string(k) + nul;
      std::fwrite(line.data(), 1, line.size(), p.post.html);
    }
    std::fflush(p.post.html);
    EXPECT_TRUE((unique ? p.unique() : p.limit()).ok());
    std::string want;
    for (int k = 1; k <= 24; ++k) want += std::to_string(k) + nul;
    want += unique ? "<p><em>Too many lines in output, 16 skipped</em></p>\n"
                   : "<p><em>Output limit exceeded - 16 lines skipped</em></p>\n";
    EXPECT_EQ(readfile(p.html), want) << unique;
    EXPECT_EQ(entries(p.dir), std::vector<std::string>{"r.html"});
  }
}

TEST(HtmlPost, TemporaryFileThatCannotBeCreatedLeavesTheFileAlone) {
  for (bool unique : {true, false}) {
    Post p("post-notmp", numbered(1, 40), 30);
    p.post.htmlpath = p.dir + "/missing/r.html";
    const Outcome o = unique ? p.unique() : p.limit();
    EXPECT_EQ(o.status, Status::io);
    EXPECT_EQ(o.message, "Cannot create temporary file");
    EXPECT_EQ(p.console.text(), "Cannot create temporary file\n");
    std::fflush(p.post.html);
    EXPECT_EQ(readfile(p.html), numbered(1, 40));
  }
}

// A read stream over `text`, read from its start once per pass (0, 1, ...),
// that fails at byte 100 of pass `failpass`, or raises SIGTERM at its first
// read of pass `signalpass`.
struct Source {
  std::string text;
  size_t at = 0;
  int rewinds = 0, failpass = -1, signalpass = -1;
};

FILE* opensource(Source& src) {
  cookie_io_functions_t io{};
  io.read = [](void* c, char* buf, size_t n) -> ssize_t {
    auto& s = *static_cast<Source*>(c);
    if (s.rewinds == s.signalpass) {
      s.signalpass = -1;
      raise(SIGTERM);
    }
    const bool failing = s.rewinds == s.failpass;
    const size_t stop = failing ? 100 : s.text.size();
    if (failing && s.at >= stop) {
      errno = EIO;
      return -1;
    }
    n = std::min(n, stop - s.at);
    std::memcpy(buf, s.text.data() + s.at, n);
    s.at += n;
    return static_cast<ssize_t>(n);
  };
  io.seek = [](void* c, off64_t* pos, int whence) -> int {
    auto& s = *static_cast<Source*>(c);
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(s.at)
                                              : static_cast<off64_t>(s.text.size());
    *pos += base;
    if (*pos == 0 && s.at != 0) ++s.rewinds;
    s.at = static_cast<size_t>(*pos);
    return 0;
  };
  return fopencookie(&src, "r", io);
}

TEST(HtmlPost, AReadFailureLeavesTheTrajectoryAndNoTemporaryFile) {
  // The trajectory as it lies on disk, and the stream it is read back from
  // failing on the way (first pass, or the second one that writes).
  for (bool unique : {true, false}) {
    for (int failpass : {0, 1}) {
      const std::string dir = test::tempdir("post-readfail");
      test::writefile(dir + "/r.html", numbered(1, 400));
      Source src{numbered(1, 400)};
      src.failpass = failpass;  // 1: while the result is written
      test::Capture console, errout;
      HtmlPost post;
      post.html = opensource(src);
      post.htmlpath = dir + "/r.html";
      post.limit = 30;
      post.console = console.file();
      post.errout = errout.file();
      const Outcome o = unique ? htmlunique(post) : htmllimit(post);
      std::fclose(post.html);
      EXPECT_EQ(o.status, Status::io) << unique << failpass;
      EXPECT_EQ(console.text(), "I/O error\n") << unique << failpass;
      EXPECT_EQ(readfile(dir + "/r.html"), numbered(1, 400)) << unique << failpass;
      EXPECT_EQ(entries(dir), std::vector<std::string>{"r.html"}) << unique << failpass;
    }
  }
}

using HtmlPostDeathTest = ::testing::Test;

// Cuts dir/r.html under a file size limit that the result passes (every
// write beyond it fails, on any file system); exits 3 when the
// post-processing fails with "I/O error" and nothing else.
void cutpastthelimit(const std::string& dir, bool unique) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim {};
  lim.rlim_cur = lim.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &lim);
  test::Capture console;
  HtmlPost post;
  post.html = std::fopen((dir + "/r.html").c_str(), "r");
  post.htmlpath = dir + "/r.html";
  post.limit = 1000;
  post.console = console.file();
  const Outcome o = unique ? htmlunique(post) : htmllimit(post);
  std::exit(o.status == Status::io && console.text() == "I/O error\n" ? 3 : 1);
}

TEST(HtmlPostDeathTest, AWriteFailureLeavesTheTrajectoryAndNoTemporaryFile) {
  for (bool unique : {true, false}) {
    const std::string dir = test::tempdir("post-writefail");
    const std::string big = numbered(1, 3000);
    test::writefile(dir + "/r.html", big);
    EXPECT_EXIT(cutpastthelimit(dir, unique), ::testing::ExitedWithCode(3), "") << unique;
    EXPECT_EQ(readfile(dir + "/r.html"), big) << unique;
    EXPECT_EQ(entries(dir), std::vector<std::string>{"r.html"}) << unique;
  }
}

// Cuts dir/r.html with a SIGTERM arriving while the result is written;
// exits 0 only if the signal never acts.
void signalwhilecutting(const std::string& dir, bool unique) {
  Source src{numbered(1, 400)};
  src.signalpass = 1;  // the second pass: the result is being written
  HtmlPost post;
  post.html = opensource(src);
  post.htmlpath = dir + "/r.html";
  post.limit = 30;
  (void)(unique ? htmlunique(post) : htmllimit(post));
  std::exit(0);
}

TEST(HtmlPostDeathTest, ASignalDuringTheRewriteLeavesTheNewFileOnly) {
  for (bool unique : {true, false}) {
    const std::string dir = test::tempdir("post-signal");
    test::writefile(dir + "/r.html", numbered(1, 400));
    EXPECT_EXIT(signalwhilecutting(dir, unique), ::testing::KilledBySignal(SIGTERM), "")
        << unique;
    const std::string notice = unique ? "Too many lines in output, 370 skipped"
                                      : "Output limit exceeded - 370 lines skipped";
    EXPECT_EQ(readfile(dir + "/r.html"), numbered(1, 24) + "<p><em>" + notice +
                                             "</em></p>\n" + numbered(395, 400))
        << unique;
    EXPECT_EQ(entries(dir), std::vector<std::string>{"r.html"}) << unique;
  }
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// The post-processing's line buffer: a line is read at most 15999
// characters at a time, so a line of 15998 characters and its newline is
// one line, and one of 15999 characters is two (the second holds only the
// newline). Both the counts and the cut follow those pieces.
namespace tolvane {
namespace {

using test::numbered;

TEST(HtmlPost, LinesAtTheBufferLengthAreCountedInPieces) {
  const std::string fits = std::string(15998, 'a') + "\n";    // one piece
  const std::string splits = std::string(15999, 'b') + "\n";  // two pieces
  const std::string text = numbered(1, 30) + fits + splits;   // 33 pieces
  const std::string early = numbered(1, 24) + splits + numbered(25, 30);  // 32 pieces
  struct Case {
    bool unique;
    int limit;
    std::string text, want, console;
  };
  const Case cases[] = {
      {true, 0, text, text, "0 of 33 (33) lines written in HTML file\n"},
      {true, 30, text,
       numbered(1, 24) + "<p><em>Too many lines in output, 3 skipped</em></p>\n" +
           numbered(28, 30) + fits + splits,
       "30 of 33 (33) lines written in HTML file\n"},
      {false, 30, text,
       numbered(1, 24) + "<p><em>Output limit exceeded - 3 lines skipped</em></p>\n" +
           numbered(28, 30) + fits + splits,
       "30 of 33 lines written in HTML file\n"},
      // A cut of one piece drops the 15999 characters and keeps the newline
      // that was read apart from them.
      {false, 31, early,
       numbered(1, 24) + "<p><em>Output limit exceeded - 1 lines skipped</em></p>\n" + "\n" +
           numbered(25, 30),
       "31 of 32 lines written in HTML file\n"},
  };
  for (const Case& c : cases) {
    test::Capture console;
    const std::string dir = test::tempdir("post-buffer");
    HtmlPost post;
    post.htmlpath = dir + "/r.html";
    post.limit = c.limit;
    post.console = console.file();
    post.html = std::fopen(post.htmlpath.c_str(), "w+");
    ASSERT_NE(post.html, nullptr);
    std::fputs(c.text.c_str(), post.html);
    EXPECT_TRUE((c.unique ? htmlunique(post) : htmllimit(post)).ok());
    EXPECT_EQ(console.text(), c.console) << c.unique << " " << c.limit;
    std::string got = test::readfile(post.htmlpath);
    EXPECT_EQ(got.size(), c.want.size()) << c.unique << " " << c.limit;
    EXPECT_TRUE(got == c.want) << c.unique << " " << c.limit;
    std::fclose(post.html);
  }
}

}  // namespace
}  // namespace tolvane
