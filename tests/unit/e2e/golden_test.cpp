// Golden cases: each folder under tests/golden holds `args` (one argument a
// line), its input files, and expected/ with `status`, `console` and every
// file the program writes. The program runs in-process in a fresh folder
// with a frozen clock, so every byte is comparable.
//
// TOLVANE_UPDATE_GOLDEN=1 rewrites expected/ from the actual output (review
// the change with git diff before committing it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/program.h"
#include "support/simfixture.h"

namespace fs = std::filesystem;

namespace tolvane {
namespace {

// Turns each case folder into one test that runs the program on copies of the case's inputs and
// compares the results with the stored ones. cases() supplies the folder names as test parameters;
// OutputMatches then prepares a temporary folder, runs the program inside it and gathers the
// results as name and text pairs. The comparison goes both ways, so a missing file and an extra
// one both fail. The working directory belongs to the whole process, so it is changed just around
// the run.
time_t frozen() { return 1000000000; }

using test::lines;

// First differing line, for the failure message.
std::string firstdiff(const std::string& want, const std::string& got) {
  // Goes on to the end of the longer text, so a surplus line on either side is shown against
  // "<missing>".
  auto a = lines(want), b = lines(got);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::string x = i < a.size() ? a[i] : "<missing>";
    std::string y = i < b.size() ? b[i] : "<missing>";
    if (x != y) return "line " + std::to_string(i + 1) + "\n  want: " + x + "\n  got:  " + y;
  }
  // Reached when the texts differ but their split lines do not.
  return "(line ends differ)";
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputMatches) {
  const fs::path cs = fs::path(test::sourcedir()) / "tests/golden" / GetParam();
  const std::string dir = test::tempdir("golden-" + GetParam());
  // Leaves out args, which is read separately, and subfolders such as expected/.
  for (const auto& e : fs::directory_iterator(cs))
    if (e.is_regular_file() && e.path().filename() != "args")
      fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
  std::vector<std::string> args = lines(test::readfile((cs / "args").string()));

  std::string cwd = fs::current_path().string();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  test::Capture console, errout;
  int status;
  {
    // The pointers refer to the strings in args, which must stay unchanged until the run is over.
    // Two arguments make argc 3, with the closing null uncounted.
    std::vector<const char*> argv{"tolvane"};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    status = runprogram(static_cast<int>(args.size() + 1), argv.data(),
                        ProgramIO{console.file(), errout.file(), frozen});
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);

  // Status and console are treated as if they were written files, so one comparison serves all.
  std::vector<std::pair<std::string, std::string>> actual = {
      {"status", std::to_string(status) + "\n"}, {"console", console.text()}};
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // A name also found in the case folder counts as an input, not as output.
    if (fs::exists(cs / name) || name == "status" || name == "console") continue;
    actual.emplace_back(name, test::readfile(e.path().string()));
  }
  const fs::path exp = cs / "expected";
  if (std::getenv("TOLVANE_UPDATE_GOLDEN")) {
    // Clearing the folder first keeps files the program no longer writes from staying expected.
    fs::remove_all(exp);
    fs::create_directories(exp);
    for (const auto& [name, text] : actual) test::writefile((exp / name).string(), text);
    GTEST_SKIP() << "golden files rewritten";
  }
  ASSERT_TRUE(fs::exists(exp)) << "no expected/ folder in " << cs;
  for (const auto& e : fs::directory_iterator(exp)) {
    std::string name = e.path().filename().string();
    auto it = std::find_if(actual.begin(), actual.end(), [&](auto& p) { return p.first == name; });
    std::string want = test::readfile(e.path().string());
    if (it == actual.end()) {
      ADD_FAILURE() << GetParam() << ": the program wrote no " << name;
      continue;
    }
    if (it->second != want) {
      // The list of actual files is already complete, so this extra file is not taken for output.
      test::writefile(dir + "/" + name + ".new", it->second);
      ADD_FAILURE() << GetParam() << "/" << name << " differs at " << firstdiff(want, it->second)
                    << "\n  (actual output kept in " << dir << "/" << name << ".new)";
    }
  }
  for (const auto& [name, text] : actual)
    if (!fs::exists(exp / name)) ADD_FAILURE() << GetParam() << ": unexpected output file " << name;
}

std::vector<std::string> cases() {
  std::vector<std::string> out;
  fs::path root = fs::path(test::sourcedir()) / "tests/golden";
  if (fs::exists(root))
    for (const auto& e : fs::directory_iterator(root))
      if (e.is_directory() && fs::exists(e.path() / "args")) out.push_back(e.path().filename().string());
  // Directory iteration has no specified order; sorting keeps the test order stable.
  std::sort(out.begin(), out.end());
  return out;
}

// Test names may hold only letters, digits and underscores, so "a-b" becomes "a_b". Folder names
// must still differ after this change, as duplicate test names are refused.
INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(cases()),
                         [](const auto& param) {
                           std::string n = param.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
// Lets the suite pass when cases() finds no folder; GoogleTest otherwise reports a parameterized
// suite without instances as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
}  // namespace tolvane
