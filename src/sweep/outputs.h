// Where tolvane-sweep writes. Every output is checked before any is touched:
// none may be an input or another output (the same file under any
// spelling: same device and inode, or the same folder and name); each is
// written under a name of its own beside its final name and renamed there
// when complete, so that a final name only ever holds a complete file. The
// table of points and the runs table are written as NAME.partial, locked,
// so that a second sweep writing them refuses to start, and an interrupted
// sweep leaves them for --resume.
//
// Sections: the checks; one output.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::sweep {

// ---------------------------------------------------------------- the checks

// The first problem with these outputs (option, name; empty names are left
// out) against each other and the inputs ("-" is standard input), or empty.
// Only regular files and names not yet made count as files: /dev/null or a
// terminal may be named twice.
std::string clashes(const std::vector<std::pair<std::string, std::string>>& outputs,
                    const std::vector<std::string>& inputs);

// ---------------------------------------------------------------- one output

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an output not committed leaves no file of its own behind
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Standard output: written as it goes.
  void openstdout(const std::string& option);
  // Opens `name` for writing under a temporary name in its folder: a fresh
  // one, or (partial) NAME.partial, locked and left as it was (see empty()).
  // False with the reason in error().
  bool open(const std::string& option, const std::string& name, bool partial);
  // Empties a NAME.partial (a sweep that does not resume it).
  bool empty() { return truncate(0) && (owned_ = true); }
  // Whether it is written in place (standard output, a device, a FIFO).
  bool inplace() const { return isstdout_ || direct_; }

  bool isopen() const { return f_ != nullptr; }
  // The text at the end; false (and error() set) at the first failed write:
  // nothing is written after it.
  bool put(const std::string& text);
  // Writes everything buffered and cuts the file back to `size` bytes.
  bool truncate(long size);
  long size();  // bytes written so far
  // The whole text of a NAME.partial as it was found.
  bool readall(std::string& text);
  // Flushes, closes and renames to the final name. False with error().
  bool commit();
  // Flushes and closes, leaving a NAME.partial in place (an interruption).
  bool keep();
  // Closes and removes its temporary file.
  void abandon();

  const std::string& error() const { return error_; }
  const std::string& name() const { return name_; }
  const std::string& temp() const { return temp_; }

 private:
  bool fail(const std::string& what);
  std::string option_, name_, temp_;
  bool partial_ = false, isstdout_ = false, direct_ = false;
  bool owned_ = false;  // its file is this sweep's own: abandon() removes it
  FILE* f_ = nullptr;
  std::string error_;
};

}  // namespace tolvane::sweep
