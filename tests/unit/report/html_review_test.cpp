// The post-processing's line buffer: a line is read at most 15999
// characters at a time, so a line of 15998 characters and its newline is
// one line, and one of 15999 characters is two (the second holds only the
// newline). Both the counts and the cut follow those pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "report/htmlpost.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::numbered;

TEST(HtmlPostBuffer, LinesAtTheBufferLengthAreCountedInPieces) {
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
    const std::string dir = test::tempdir("review-buffer");
    HtmlPost post;
    post.htmlpath = dir + "/r.html";
    post.temppath = dir + "/r.out.tmp";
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
