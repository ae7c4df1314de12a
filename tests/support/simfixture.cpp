/*
 * Gives tests two ways to watch the program: in-process, with a Sim whose reporter writes into
 * memory streams, and as a child process whose output is collected from files. Command lines
 * parsed here also seed the random streams, so a Sim is ready to run after one call. Temporary
 * folders sit under one root named by process id, which a global test environment removes at the
 * end.
 */
#include "support/simfixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "kinetics/rng.h"

namespace tolvane::test {

Capture::Capture() { f_ = open_memstream(&buf_, &size_); }
Capture::~Capture() {
  // Closing comes first: the stream still owns the buffer until then and may move it while
  // flushing, so freeing earlier would leave it writing to dead memory.
  if (f_) std::fclose(f_);
  std::free(buf_);
}
std::string Capture::text() {
  // A memory stream brings buf_ and size_ up to date on a flush or close, so reading them without
  // this could give old text.
  std::fflush(f_);
  return std::string(buf_ ? buf_ : "", size_);
}
void Capture::clear() {
  std::fflush(f_);
  // Going back to the start makes later writes overwrite the old text from offset 0; without it
  // they would be appended after it.
  std::fseek(f_, 0, SEEK_SET);
  std::fflush(f_);
  size_ = 0;
  if (buf_) buf_[0] = '\0';
}

TestSim::TestSim() {
  reporter = std::make_unique<Reporter>(
      *sim, ReportSinks{console.file(), errout.file(), report.file(), html.file()});
}

Reporter& writer(Sim& s) {
  auto* w = dynamic_cast<Reporter*>(s.observer);
  // The cast gives null for a missing observer as well as for one of another type, so both end
  // here.
  if (!w) throw std::logic_error("writer: the Sim is not observed by a Reporter");
  return *w;
}

void setsequence(Sim& s, const std::string& letters) {
  std::string message;
  if (!encodesequence(letters, s.seq, message)) ADD_FAILURE() << "setsequence: " << message;
}

int parse(Sim& s, const std::vector<std::string>& args) {
  Reporter* w = dynamic_cast<Reporter*>(s.observer);
  const int r = parseoptions(s.params, args, w ? w->console : nullptr, w ? w->now : wallclock);
  // The streams are seeded even when parsing failed, from whatever seed the parameters then hold.
  seedstreams(s.rng, s.p.seed);
  return r;
}

Run runtolvane(const std::string& dir, const std::vector<std::string>& args, long filesizelimit,
               const std::string& streamdir) {
  return runbinary(TOLVANE_BINARY, dir, args, filesizelimit, streamdir);
}

Run runbinary(const std::string& binary, const std::string& dir,
              const std::vector<std::string>& args, long filesizelimit,
              const std::string& streamdir) {
  std::filesystem::create_directories(dir);
  const std::string streams = streamdir.empty() ? dir : streamdir;
  std::string outpath = streams + "/.stdout", errpath = streams + "/.stderr";
  Run r;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    // The child opens these paths after its chdir, while the parent reads them from its own
    // folder, so the folders should be absolute, as tempdir gives under an absolute TMPDIR.
    FILE* o = std::freopen(outpath.c_str(), "w", stdout);
    FILE* e = std::freopen(errpath.c_str(), "w", stderr);
    if (!o || !e) _exit(127);
    if (filesizelimit > 0) {  // after the stream files: they stay small
      // An ignored signal stays ignored across execv, so the program sees a failed write rather
      // than being killed by SIGXFSZ.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit lim {};
      lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(filesizelimit);
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stream buffers copied from the
    // test process.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // A normal exit keeps its status; death by a signal is given as a shell gives it, so SIGABRT (6)
  // becomes 134.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = readfile(outpath);
  r.err = readfile(errpath);
  std::filesystem::remove(outpath);
  std::filesystem::remove(errpath);
  return r;
}

namespace {

// The folder of this test process's temporary folders.
std::string temproot() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/tolvane-tests-" + std::to_string(getpid());
}

// Removes the process's temporary folders when its tests are done.
class TempCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(temproot(), ec);
  }
};

// Registered during static initialisation, before the tests start; the test library takes
// ownership of the object.
[[maybe_unused]] ::testing::Environment* const kTempCleanup =
    ::testing::AddGlobalTestEnvironment(new TempCleanup);

}  // namespace

std::string tempdir(const std::string& name) {
  std::string dir = temproot() + "/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writefile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string sourcedir() { return TOLVANE_SOURCE_DIR; }

std::string trpl() {
  std::string t = readfile(sourcedir() + "/examples/trpL.seq");
  // With no line break the search gives npos and the whole text is returned.
  return t.substr(0, t.find_first_of("\r\n"));
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> completelines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  // Text after the last newline is dropped: "a\nb" gives just "a" here, but "a" and "b" from
  // lines().
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    out.push_back(text.substr(at, nl - at));
  return out;
}

std::string numbered(int from, int to) {
  std::string t;
  for (int k = from; k <= to; ++k) t += "line " + std::to_string(k) + "\n";
  return t;
}

}  // namespace tolvane::test
