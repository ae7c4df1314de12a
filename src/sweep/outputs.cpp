// The outputs of tolvane-sweep (see outputs.h).
#include "sweep/outputs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tolvane::sweep {

// ---------------------------------------------------------------- the checks

namespace {

// What a name stands for: its device and inode when it exists, else its
// folder's with the last part of the name.
struct Identity {
  bool known = false;  // a regular file or a name not yet made
  dev_t dev = 0;
  ino_t ino = 0;
  std::string leaf;  // empty for an existing file
  // An Identity that is not known equals nothing, not even another like it, so devices, folders
  // and names whose folder cannot be reached never count as a clash.
  bool operator==(const Identity& o) const {
    return known && o.known && dev == o.dev && ino == o.ino && leaf == o.leaf;
  }
};

// stat follows symbolic links, so a link and its target get the same identity. A name not yet made
// is told by its folder: "out/a.tsv" and "./out/a.tsv" both give the inode of "out" and the leaf
// "a.tsv".
Identity identify(const std::string& name) {
  Identity id;
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return id;
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
  }
  const size_t slash = name.find_last_of('/');
  // "a.tsv" gives the folder ".", "/a.tsv" gives "/", and "out/a.tsv" gives "out".
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  id.leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  if (::stat(folder.c_str(), &st) != 0) return id;
  id.known = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return id;
}

}  // namespace

std::string clashes(const std::vector<std::pair<std::string, std::string>>& outputs,
                    const std::vector<std::string>& inputs) {
  std::vector<Identity> ins;
  for (const std::string& in : inputs)
    if (in != "-") ins.push_back(identify(in));
  for (size_t i = 0; i < outputs.size(); ++i) {
    const auto& [option, name] = outputs[i];
    if (name.empty()) continue;
    const Identity id = identify(name);
    // Only earlier outputs are compared, so a pair is met once and the message names them in the
    // order given.
    for (size_t j = 0; j < i; ++j)
      if (!outputs[j].second.empty() && identify(outputs[j].second) == id)
        return outputs[j].first + " " + outputs[j].second + " and " + option + " " + name +
               " name the same file";
    for (size_t k = 0; k < ins.size(); ++k)
      if (ins[k] == id) return option + " " + name + " would overwrite an input file";
    // NAME.partial may already exist and be an input even when NAME itself is free. It is checked
    // for every output, since the pairs do not say which ones will be opened as partial.
    if (const Identity partial = identify(name + ".partial"); partial.known)
      for (size_t k = 0; k < ins.size(); ++k)
        if (ins[k] == partial) return option + " " + name + ".partial would overwrite an input file";
  }
  return "";
}

// ---------------------------------------------------------------- one output

OutputFile::~OutputFile() {
  // f_ is null after commit(), keep() or abandon(), so this acts only on an output that none of
  // them has finished. Standard output is left open: the stream is not this object's to close.
  if (f_ && !isstdout_ && !direct_) abandon();
  if (f_ && direct_) std::fclose(f_);
}

// Keeps the first failure only, so a later one that follows from it cannot hide the cause. The
// message takes its reason from errno, so call this before anything else can change errno. The
// result is false so that callers can return it directly.
bool OutputFile::fail(const std::string& what) {
  if (error_.empty())
    error_ = (isstdout_ ? std::string("standard output") : name_) + ": " + what + " (" +
             std::strerror(errno) + ")";
  (void)option_;
  return false;
}

void OutputFile::openstdout(const std::string& option) {
  option_ = option;
  isstdout_ = true;
  f_ = stdout;
}

bool OutputFile::open(const std::string& option, const std::string& name, bool partial) {
  option_ = option;
  name_ = name;
  partial_ = partial;
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    // No call has failed here, so errno is set by hand for the text that fail() adds.
    errno = EISDIR;
    return fail("cannot open for writing");
  }
  if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // a device, a FIFO: written as it goes, like standard output
    f_ = std::fopen(name.c_str(), "w");
    if (!f_) return fail("cannot open for writing");
    direct_ = true;
    return true;
  }
  int fd = -1;
  if (partial) {
    temp_ = name + ".partial";
    // O_EXCL tells a file made here from one left by an earlier sweep; only the first kind is
    // owned_ and may be removed by abandon(). The second open has no O_TRUNC, because the rows
    // found must survive for a resume.
    fd = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
      owned_ = true;
    else if (errno == EEXIST)
      fd = ::open(temp_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return fail("cannot open for writing");
    // LOCK_NB makes a second sweep fail at once instead of waiting. f_ is still null on this path,
    // so the destructor leaves the other sweep's file alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      error_ = temp_ + " is in use by another tolvane-sweep";
      temp_.clear();  // not ours to remove
      return false;
    }
  } else {
    const size_t slash = name.find_last_of('/');
    // The temporary file lies in the folder of the final name, because rename() cannot cross file
    // systems: "out/a.tsv" gives "out/.a.tsv.XXXXXX". mkostemp writes the real letters over the
    // X's in place, so pattern holds the true name afterwards.
    std::string pattern = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) +
                          "." + name.substr(slash == std::string::npos ? 0 : slash + 1) +
                          ".XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot open for writing");
    temp_ = pattern;
    owned_ = true;
    // mkostemp makes 0600; the final file gets what a new file would get
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, 0666 & ~mask);
  }
  // "r+" lets readall() read a partial file back.
  f_ = ::fdopen(fd, partial ? "r+" : "w");
  if (!f_) {
    ::close(fd);
    return fail("cannot open for writing");
  }
  // A partial file opens at offset 0; moving to its end makes put() append and size() count the
  // bytes already there.
  if (std::fseek(f_, 0, SEEK_END) != 0) return fail("cannot read");
  return true;
}

bool OutputFile::put(const std::string& text) {
  // After a failure nothing more is written and the result stays false. With no file open and no
  // error, this does nothing and returns true.
  if (!f_ || !error_.empty()) return error_.empty();
  // Flushing on each call hands the text to the system at once, so an interrupted sweep leaves it
  // in the file, and a write error shows here rather than at commit().
  if (std::fwrite(text.data(), 1, text.size(), f_) != text.size() || std::fflush(f_) != 0)
    return fail("write failed");
  return true;
}

long OutputFile::size() { return f_ && !direct_ && !isstdout_ ? std::ftell(f_) : 0; }

bool OutputFile::truncate(long bytes) {
  if (!f_ || direct_ || isstdout_) return true;
  // Buffered bytes go out first, or they would land after the cut. The position must move too:
  // cutting 500 bytes to 300 and writing on at 500 would leave a gap of 200 zero bytes.
  if (std::fflush(f_) != 0 || ::ftruncate(fileno(f_), bytes) != 0 ||
      std::fseek(f_, bytes, SEEK_SET) != 0)
    return fail("write failed");
  return true;
}

bool OutputFile::readall(std::string& text) {
  text.clear();
  if (!f_ || direct_ || isstdout_) return true;
  // A stream open for both needs a flush or a seek between writing and reading, and again before
  // the next write; the seek to the end below also puts later text after the old.
  if (std::fflush(f_) != 0 || std::fseek(f_, 0, SEEK_SET) != 0) return fail("cannot read");
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0) text.append(buf, n);
  if (std::ferror(f_)) return fail("cannot read");
  if (std::fseek(f_, 0, SEEK_END) != 0) return fail("cannot read");
  return true;
}

bool OutputFile::commit() {
  if (!f_) return error_.empty();
  // Nothing to rename: the bytes are already where they belong. A device or FIFO is closed,
  // standard output only flushed.
  if (isstdout_ || direct_) {
    if (std::fflush(f_) != 0 || std::ferror(f_)) fail("write failed");
    if (direct_ && std::fclose(f_) != 0) fail("write failed");
    f_ = nullptr;
    return error_.empty();
  }
  bool ok = error_.empty();
  // The data is forced to disk before the rename, so that after a crash the final name does not
  // stand for a file whose contents were never stored.
  if (ok && (std::fflush(f_) != 0 || ::fsync(fileno(f_)) != 0)) ok = fail("write failed");
  // The lock goes with the file: rename while it is held.
  if (ok && std::rename(temp_.c_str(), name_.c_str()) != 0) ok = fail("cannot rename " + temp_ + " to it");
  if (std::fclose(f_) != 0 && ok) ok = fail("write failed");
  f_ = nullptr;
  if (!ok) ::unlink(temp_.c_str());
  return ok;
}

bool OutputFile::keep() {
  // Output written in place has no partial file to leave, so it ends as in commit(). Otherwise
  // there is no rename, and closing the file gives up its lock.
  if (!f_ || isstdout_ || direct_) return commit();
  bool ok = std::fflush(f_) == 0 || fail("write failed");
  if (std::fclose(f_) != 0 && ok) ok = fail("write failed");
  f_ = nullptr;
  return ok;
}

void OutputFile::abandon() {
  if (!f_) return;
  if (isstdout_ || direct_) {
    std::fflush(f_);
    if (direct_) std::fclose(f_);
    f_ = nullptr;
    return;
  }
  std::fclose(f_);
  f_ = nullptr;
  // A partial file found from an earlier sweep is not owned_ until empty() has cleared it, so
  // giving up a resume keeps the old rows.
  if (owned_ && !temp_.empty()) ::unlink(temp_.c_str());
}

}  // namespace tolvane::sweep
