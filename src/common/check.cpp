/*
 * Reports a broken invariant, then ends the process without returning.
 */
#include "common/check.h"

#include <cstdio>
#include <cstdlib>

namespace tolvane {

void checkfailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "tolvane: internal check failed: %s (%s:%d)\n", what, file, line);
  // Null flushes every open output stream; abort() need not.
  std::fflush(nullptr);
  std::abort();
}

}  // namespace tolvane
