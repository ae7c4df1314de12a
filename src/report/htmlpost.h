// Post-processing of the finished HTML file.
#pragma once
#include <cstdio>
#include <string>

#include "common/status.h"

namespace tolvane {

// What the post-processing works on.
struct HtmlPost {
  FILE* html = nullptr;  // the finished trajectory, readable ("w+"); never closed here
  std::string htmlpath;  // the file the result replaces: written under a fresh name in
                         // its folder, renamed over it when complete; empty: `html`
                         // itself is rewritten and cut to length
  int limit = 0;         // -OL, 0 = no limit
  FILE* console = nullptr;
  FILE* errout = nullptr;
};

// Drops repeated cycles of lines, then applies the -OL limit. On a failure
// (io: "Cannot create temporary file", "I/O error"; nomemory: "Cannot
// allocate memory for trajectory") its message has been written, the file
// is left as it was and no temporary file stays.
Outcome htmlunique(const HtmlPost& post);
// Applies only the -OL limit; failures as for htmlunique.
Outcome htmllimit(const HtmlPost& post);

}  // namespace tolvane
