// Resuming an interrupted sweep: the complete rows of its NAME.partial
// table (and of its runs table) that the plan would make again.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace tolvane::sweep {

struct Resumed {
  std::vector<Row> rows;  // the complete rows kept, in order (for the summary and the plot)
  size_t tablebytes = 0;  // the table's length up to the end of the last row kept
  size_t runsbytes = 0;   // the runs table's, up to the last run of those rows
};

// The rows of `table` (the text of NAME.partial; `runs` that of the runs
// table's, or null) that this plan makes: the header, then rows of the
// plan's points in order with its seed, runs (or a stopping point of its
// width rule), model options and version. A table that is empty or holds
// its header alone resumes from nothing. Throws SweepError (usage) naming
// `name` and what does not match.
Resumed resumefrom(const Plan& plan, const std::string& table, const std::string* runs,
                   const std::string& name);

}  // namespace tolvane::sweep
