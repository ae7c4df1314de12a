/*
 * Counts the remaining lines that hold a character by reading blocks of up to 4096 bytes, with
 * filled carrying an unfinished line from one block into the next.
 */
#include "driver/morelines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace tolvane {

MoreLines morelines(FILE* f, size_t limit) {
  MoreLines more;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || isatty(fileno(f))) return more;
  const bool regular = S_ISREG(st.st_mode);
  bool filled = false;  // the current line holds a character
  size_t seen = 0;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
    for (size_t k = 0; k < n; ++k) {
      const char c = buf[k];
      if (c == '\n') {
        if (filled && more.count < INT_MAX) ++more.count;
        filled = false;
      } else if (c != '\r') {
        filled = true;
      }
    }
    seen += n;
    // Tested after a whole block, so slightly more than limit bytes may be consumed.
    if (!regular && seen >= limit) {
      more.atleast = true;
      break;
    }
  }
  if (filled && more.count < INT_MAX) ++more.count;
  return more;
}

}  // namespace tolvane
