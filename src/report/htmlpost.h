// Post-processing of the finished HTML file.
#pragma once
#include <cstdio>
#include <string>

#include "common/status.h"

namespace tolvane {

// What the post-processing works on.
struct HtmlPost {
  FILE* html = nullptr;  // the finished trajectory, readable ("w+"); never closed here
  std::string htmlpath;  // the result is written to a fresh open of this name;
                         // empty: `html` itself is rewritten and cut to length
  std::string temppath;  // the temporary copy (removed when done); empty: an anonymous one
  int limit = 0;         // -OL, 0 = no limit
  FILE* console = nullptr;
  FILE* errout = nullptr;
};

// Drops repeated cycles of lines, then applies the -OL limit. On a failure
// (io, nomemory) its message has been written and the file is left as it
// was; after a failed write the temporary file stays.
Outcome htmlunique(const HtmlPost& post);
// Applies only the -OL limit; failures as for htmlunique.
Outcome htmllimit(const HtmlPost& post);

}  // namespace tolvane
