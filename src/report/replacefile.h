// A new version of a file, written under a fresh temporary name in the
// file's own folder and renamed over it only when it is complete: at any
// moment the file is either its old version or its new one.
//
// While the temporary file exists the signals that end a process from
// outside (SIGHUP, SIGINT, SIGQUIT, SIGTERM) are held back in the calling
// thread; they act as soon as the temporary file is renamed or removed, so
// no signal leaves a cut file or a temporary file behind. (SIGKILL cannot
// be held back: it may leave the temporary file, never a cut target.)
#pragma once
#include <signal.h>

#include <cstdio>
#include <string>

namespace tolvane {

class Replacement {
 public:
  // Creates the temporary file beside `target` (through a symbolic link,
  // beside the file it names). ok() tells whether that worked; a target
  // that is not a regular file (a device, a pipe) is never replaced.
  explicit Replacement(const std::string& target);
  ~Replacement();  // removes the temporary file unless it was renamed
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  bool ok() const { return file_ != nullptr; }
  // The temporary file, open for reading and writing.
  FILE* file() const { return file_; }
  const std::string& tempname() const { return temp_; }

  // Flushes and closes the temporary file, gives it the target's
  // permissions and renames it over the target. False when any of that
  // fails (a write error seen earlier included): the target is then as it
  // was and the temporary file is gone.
  bool commit();
  // Closes and removes the temporary file; the target stays as it was.
  void discard();

 private:
  void release();  // lets the held-back signals act

  std::string target_;  // the file renamed over (links followed)
  std::string temp_;
  FILE* file_ = nullptr;
  bool held_ = false;
  sigset_t saved_{};
};

}  // namespace tolvane
