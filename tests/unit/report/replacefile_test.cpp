// A file replaced through a temporary file beside it: the target is the
// old or the new version at every moment, the temporary file never stays,
// and a signal waits until the replacement is done.
#include "report/replacefile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/simfixture.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::readfile;
using test::writefile;

size_t entries(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.exists() ? 1 : 0;
  return n;
}

TEST(Replacement, CommitRenamesTheNewVersionOverTheOldKeepingItsPermissions) {
  const std::string dir = test::tempdir("replace-commit");
  const std::string target = dir + "/t.html";
  writefile(target, "old\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  Replacement r(target);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(fs::path(r.tempname()).parent_path(), fs::path(dir));
  EXPECT_NE(r.tempname(), target + ".tmp");
  std::fputs("new\n", r.file());
  EXPECT_EQ(readfile(target), "old\n");  // nothing changes before the commit
  ASSERT_TRUE(r.commit());
  EXPECT_EQ(readfile(target), "new\n");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(dir), 1u);  // no temporary file left
}

TEST(Replacement, TwoReplacementsOfOneFileTakeDifferentNames) {
  const std::string dir = test::tempdir("replace-two");
  writefile(dir + "/t.html", "old\n");
  Replacement a(dir + "/t.html"), b(dir + "/t.html");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a.tempname(), b.tempname());
}

TEST(Replacement, DiscardOrDestructionLeavesTheTargetAlone) {
  const std::string dir = test::tempdir("replace-discard");
  const std::string target = dir + "/t.html";
  writefile(target, "old\n");
  {
    Replacement r(target);
    std::fputs("half", r.file());
    r.discard();
    EXPECT_FALSE(r.ok());
  }
  {
    Replacement r(target);
    std::fputs("half", r.file());
  }
  EXPECT_EQ(readfile(target), "old\n");
  EXPECT_EQ(entries(dir), 1u);
}

TEST(Replacement, ATargetInAMissingFolderHasNoTemporaryFile) {
  Replacement r(test::tempdir("replace-missing") + "/no/t.html");
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.commit());
}

TEST(Replacement, ALinkedTargetIsReplacedWhereItLives) {
  const std::string dir = test::tempdir("replace-link");
  fs::create_directories(dir + "/real");
  writefile(dir + "/real/t.html", "old\n");
  fs::create_symlink("real/t.html", dir + "/link.html");
  Replacement r(dir + "/link.html");
  ASSERT_TRUE(r.ok());
  std::fputs("new\n", r.file());
  ASSERT_TRUE(r.commit());
  EXPECT_TRUE(fs::is_symlink(dir + "/link.html"));
  EXPECT_EQ(readfile(dir + "/real/t.html"), "new\n");
  EXPECT_EQ(entries(dir + "/real"), 1u);
}

using ReplacementDeathTest = ::testing::Test;

// Fills a replacement of target past a file size limit (every write beyond
// it fails, on any file system) and exits 3 when the commit fails.
void fillpastthelimit(const std::string& target) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim {};
  lim.rlim_cur = lim.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &lim);
  Replacement r(target);
  for (int k = 0; k < 1000; ++k) std::fputs("0123456789\n", r.file());
  std::exit(r.commit() ? 1 : 3);
}

// A SIGTERM raised while the replacement is written; exits 0 only if the
// signal never acts.
void signalmidway(const std::string& target) {
  Replacement r(target);
  std::fputs("new", r.file());
  raise(SIGTERM);  // held back
  std::fputs(" and complete\n", r.file());
  (void)r.commit();
  std::exit(0);
}

TEST(ReplacementDeathTest, AWriteFailureKeepsTheOldVersion) {
  const std::string dir = test::tempdir("replace-fail");
  const std::string target = dir + "/t.html";
  writefile(target, "old\n");
  EXPECT_EXIT(fillpastthelimit(target), ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(readfile(target), "old\n");
  EXPECT_EQ(entries(dir), 1u);
}

TEST(ReplacementDeathTest, ASignalActsOnlyOnceTheNewVersionIsInPlace) {
  const std::string dir = test::tempdir("replace-signal");
  const std::string target = dir + "/t.html";
  writefile(target, "old\n");
  EXPECT_EXIT(signalmidway(target), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(readfile(target), "new and complete\n");
  EXPECT_EQ(entries(dir), 1u);
}

}  // namespace
}  // namespace tolvane
