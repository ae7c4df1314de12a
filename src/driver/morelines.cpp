#include "driver/morelines.h"

#include <sys/stat.h>

#include <climits>

namespace tolvane {

int morelines(FILE* f) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  int count = 0;
  bool filled = false;  // the current line holds a character
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
    for (size_t k = 0; k < n; ++k) {
      const char c = buf[k];
      if (c == '\n') {
        if (filled && count < INT_MAX) ++count;
        filled = false;
      } else if (c != '\r') {
        filled = true;
      }
    }
  }
  if (filled && count < INT_MAX) ++count;
  return count;
}

}  // namespace tolvane
