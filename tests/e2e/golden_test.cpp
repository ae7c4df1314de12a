// Golden cases: each folder under tests/golden holds `args` (one argument a
// line), its input files, and expected/ with `status`, `console` (standard
// output), `stderr` when the program writes to standard error, and every
// file the program writes. The program runs in-process in a fresh folder
// with a frozen clock, so every byte is comparable.
//
// A difference is shown as a unified diff; the actual output is written
// beside the expected file as NAME.new (removed again once the case
// matches). TOLVANE_UPDATE_GOLDEN=1 rewrites expected/ from the actual
// output (check the change line by line with git diff before committing it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "driver/program.h"
#include "support/simfixture.h"

namespace fs = std::filesystem;

namespace tolvane {
namespace {

time_t frozen() { return 1000000000; }

using test::lines;

std::string quoted(const std::string& path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The unified diff of the expected file against the actual output.
std::string unifieddiff(const fs::path& want, const fs::path& got, const std::string& label) {
  const std::string cmd = "diff -u --label " + quoted("expected/" + label) + " --label " +
                          quoted("actual/" + label) + " " + quoted(want.string()) + " " +
                          quoted(got.string()) + " 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  constexpr size_t kShown = 6000;
  if (out.size() > kShown) out = out.substr(0, kShown) + "\n[... diff cut]\n";
  return out;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputMatches) {
  const fs::path cs = fs::path(test::sourcedir()) / "tests/golden" / GetParam();
  const std::string dir = test::tempdir("golden-" + GetParam());
  for (const auto& e : fs::directory_iterator(cs))
    if (e.is_regular_file() && e.path().filename() != "args")
      fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
  std::vector<std::string> args = lines(test::readfile((cs / "args").string()));

  std::string cwd = fs::current_path().string();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  test::Capture console, errout;
  int status;
  {
    std::vector<const char*> argv{"tolvane"};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    status = runprogram(static_cast<int>(args.size() + 1), argv.data(),
                        ProgramIO{console.file(), errout.file(), frozen, {}});
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);

  // Standard error counts as written only when something was written.
  std::map<std::string, std::string> actual = {{"status", std::to_string(status) + "\n"},
                                               {"console", console.text()}};
  if (!errout.text().empty()) actual["stderr"] = errout.text();
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (fs::exists(cs / name) || actual.count(name)) continue;
    actual[name] = test::readfile(e.path().string());
  }
  const fs::path exp = cs / "expected";
  if (std::getenv("TOLVANE_UPDATE_GOLDEN")) {
    fs::remove_all(exp);
    fs::create_directories(exp);
    for (const auto& [name, text] : actual) test::writefile((exp / name).string(), text);
    GTEST_SKIP() << "golden files rewritten";
  }
  ASSERT_TRUE(fs::exists(exp)) << "no expected/ folder in " << cs;
  for (const auto& e : fs::directory_iterator(exp)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".new") continue;
    const fs::path fresh = exp / (name + ".new");
    auto it = actual.find(name);
    if (it == actual.end()) {
      ADD_FAILURE() << GetParam() << ": the program wrote no " << name;
      continue;
    }
    if (it->second != test::readfile(e.path().string())) {
      test::writefile(fresh.string(), it->second);
      ADD_FAILURE() << GetParam() << "/" << name << " differs (actual output in " << fresh.string()
                    << "):\n"
                    << unifieddiff(e.path(), fresh, name);
    } else {
      fs::remove(fresh);
    }
  }
  for (const auto& [name, text] : actual) {
    if (fs::exists(exp / name)) continue;
    test::writefile((exp / (name + ".new")).string(), text);
    ADD_FAILURE() << GetParam() << ": unexpected output " << name << " (written to expected/"
                  << name << ".new)";
  }
}

std::vector<std::string> cases() {
  std::vector<std::string> out;
  fs::path root = fs::path(test::sourcedir()) / "tests/golden";
  if (fs::exists(root))
    for (const auto& e : fs::directory_iterator(root))
      if (e.is_directory() && fs::exists(e.path() / "args")) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(cases()),
                         [](const auto& param) {
                           std::string n = param.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
}  // namespace tolvane
