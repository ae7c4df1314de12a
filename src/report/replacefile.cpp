#include "report/replacefile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace tolvane {
namespace {

// The file a name stands for: the name itself, or the file its links lead to.
std::string resolved(const std::string& name) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char buf[PATH_MAX];
  return realpath(name.c_str(), buf) ? std::string(buf) : name;
}

}  // namespace

Replacement::Replacement(const std::string& target) : target_(resolved(target)) {
  // Only a regular file (or a missing one) is replaced: a rename would put
  // a plain file in place of a device or a pipe.
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;

  sigset_t stop;
  sigemptyset(&stop);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&stop, sig);
  held_ = pthread_sigmask(SIG_BLOCK, &stop, &saved_) == 0;

  std::string pattern = target_ + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd >= 0) {
    temp_ = name.data();
    file_ = fdopen(fd, "w+");
    if (!file_) {
      close(fd);
      unlink(temp_.c_str());
      temp_.clear();
    }
  }
  if (!file_) release();
}

Replacement::~Replacement() { discard(); }

bool Replacement::commit() {
  if (!file_) return false;
  const int fd = fileno(file_);
  bool good = std::fflush(file_) == 0 && !std::ferror(file_);
  struct stat st {};
  if (good && stat(target_.c_str(), &st) == 0) {
    // The new version keeps the old one's permissions (and, where allowed,
    // its owner) instead of the temporary file's private ones.
    (void)!fchown(fd, st.st_uid, st.st_gid);
    good = fchmod(fd, st.st_mode & 07777) == 0;
  }
  good = std::fclose(file_) == 0 && good;
  file_ = nullptr;
  if (good) good = std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!good) unlink(temp_.c_str());
  temp_.clear();
  release();
  return good;
}

void Replacement::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
  release();
}

void Replacement::release() {
  if (!held_) return;
  held_ = false;
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace tolvane
