// The out-of-memory report.
#include "driver/nomemory.h"

#include "common/format.h"

namespace tolvane {

// The label goes through %s, so a percent sign in it is printed as it stands.
void nomemory(FILE* console, FILE* report, const char* label) {
  outf(console, "***** No memory at the point %s *****\n\n", label);
  outf(report, "***** No memory at the point %s *****\n\n", label);
}

}  // namespace tolvane
