// Shared pieces of the fuzz targets: a private scratch folder, a sink for
// the console, a fixed clock, and splitting the input into lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tolvane::fuzz {

// A fresh folder of this process (under TMPDIR, or /dev/shm when it
// exists), made at the first call and removed at a normal exit. The
// current folder stays as it is (the fuzzer keeps its corpus and
// reproducers there).
const std::string& scratch();
// A FILE* that swallows everything (the console of every simulation).
FILE* nowhere();
// A calendar clock that stands still.
time_t frozen();

// The input as lines ('\n' ends each; a last line without one counts).
std::vector<std::string> splitlines(const uint8_t* data, size_t size);
// Writes text to path (whole, truncating); aborts when it cannot.
void put(const std::string& path, const std::string& text);

// Aborts (the fuzzer's finding) when ok is false.
inline void require(bool ok) {
  if (!ok) std::abort();
}
// A refusal's message: one line, not empty.
inline void requireoneline(const std::string& message) {
  require(!message.empty() && message.find('\n') == std::string::npos);
}

}  // namespace tolvane::fuzz
