#include "driver/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/format.h"

namespace tolvane {
namespace {

// An output opened but not truncated yet.
struct Pending {
  int fd = -1;
  bool created = false;  // it did not exist before
  std::string name;
  bool regular = false;  // a regular file (truncation applies)

  // Opens name with `flags`, creating it when missing.
  bool open(const std::string& path, int flags) {
    name = path;
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    return true;
  }
  // Closes it and removes it again when it was created here.
  void undo() {
    if (fd < 0) return;
    ::close(fd);
    if (created) ::unlink(name.c_str());
    fd = -1;
  }
};

// The input as a file on disk: only a regular file can be overwritten.
struct Identity {
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

Identity identity(const std::string& name) {
  Identity id;
  struct stat st {};
  if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  return id;
}

// The message (with a blank line after it) on the console, and io.
Outcome refuse(FILE* console, const std::string& line) {
  outf(console, "%s\n\n", line.c_str());
  return failure(Status::io, line);
}

bool isinput(const Identity& in, int fd) {
  struct stat st {};
  return in.known && fstat(fd, &st) == 0 && st.st_dev == in.dev && st.st_ino == in.ino;
}

bool sameinode(int fd1, int fd2) {
  struct stat a {}, b {};
  return fstat(fd1, &a) == 0 && fstat(fd2, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

Outcome openoutputs(const OutputNames& names, FILE*& report, FILE*& html, FILE* console) {
  report = html = nullptr;
  const Identity in = identity(names.input);
  Pending r, h;

  if (!r.open(names.report, O_WRONLY | (names.append ? O_APPEND : 0))) {
    return refuse(console, strf("Cannot open output file \"%s\"", names.report.c_str()));
  }
  if (isinput(in, r.fd)) {
    r.undo();
    return refuse(console, strf("Output file \"%s\" is the input file", names.report.c_str()));
  }
  if (!names.html.empty()) {
    if (!h.open(names.html, O_RDWR)) {
      r.undo();
      return refuse(console, strf("Cannot open html output file \"%s\"", names.html.c_str()));
    }
    if (isinput(in, h.fd)) {
      h.undo();
      r.undo();
      return refuse(console, strf("Output file \"%s\" is the input file", names.html.c_str()));
    }
    // The report and the trajectory written into one file would be
    // interleaved garbage (and the trajectory's rewrite would drop the
    // report's last lines).
    if (r.regular && h.regular && sameinode(r.fd, h.fd)) {
      h.undo();
      r.undo();
      return refuse(console,
                    strf("Output file \"%s\" is the html output file", names.report.c_str()));
    }
  }

  // Every output is good: now the old contents may go.
  bool good = true;
  if (!names.append && r.regular && !r.created) good = ftruncate(r.fd, 0) == 0;
  if (good && h.fd >= 0 && h.regular && !h.created) good = ftruncate(h.fd, 0) == 0;
  FILE* rf = good ? fdopen(r.fd, names.append ? "a" : "w") : nullptr;
  if (rf) r.fd = -1;  // the stream owns it now
  FILE* hf = rf && h.fd >= 0 ? fdopen(h.fd, "w+") : nullptr;
  if (hf) h.fd = -1;
  if (!rf || h.fd >= 0) {
    // A truncation or a stream failed: give up with the first file that
    // failed, removing what was created here.
    const bool reportfailed = !rf;
    if (rf) {
      std::fclose(rf);
      if (r.created) ::unlink(r.name.c_str());
    } else {
      r.undo();
    }
    h.undo();
    if (reportfailed)
      return refuse(console, strf("Cannot open output file \"%s\"", names.report.c_str()));
    return refuse(console, strf("Cannot open html output file \"%s\"", names.html.c_str()));
  }
  report = rf;
  html = hf;
  return {};
}

}  // namespace tolvane
