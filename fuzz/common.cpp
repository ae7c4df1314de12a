/*
 * Gives the fuzz targets their surroundings: a folder to write in, a discarded console, a constant
 * clock, and helpers that split the input and write files. The folder and the sink are made on
 * first use and then kept for the whole process, so inputs run one after another share them. A
 * failure to set these up or to write a file aborts.
 */
#include "common.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tolvane::fuzz {

const std::string& scratch() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    std::string pattern = root + "/tolvane-fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      std::perror("fuzz scratch folder");
      std::abort();
    }
    return std::string(buf.data());
  }();
  // Registered after dir is built, so at exit the handler runs before dir is destroyed and can
  // still call scratch().
  static const bool cleanup = [] {
    // The folder goes when the fuzzer ends normally; after a crash it stays
    // with the files of the failing input.
    return std::atexit([] {
             std::error_code ec;
             std::filesystem::remove_all(scratch(), ec);
           }) == 0;
  }();
  (void)cleanup;
  return dir;
}

FILE* nowhere() {
  static FILE* f = std::fopen("/dev/null", "w");
  if (!f) std::abort();
  return f;
}

time_t frozen() { return 1000000000; }

std::vector<std::string> splitlines(const uint8_t* data, size_t size) {
  std::vector<std::string> out;
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl : end;
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a".
    out.emplace_back(p, stop);
    p = nl ? nl + 1 : end;
  }
  return out;
}

void put(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
  // Buffered text may reach the disk only here, so a failed close counts as a failed write.
  if (std::fclose(f) != 0) std::abort();
}

}  // namespace tolvane::fuzz
