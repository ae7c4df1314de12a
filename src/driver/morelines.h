// The lines of an input file that the program does not read.
#pragma once
#include <cstddef>
#include <cstdio>

namespace tolvane {

struct MoreLines {
  int count = 0;         // lines holding a character
  bool atleast = false;  // reading stopped before the end: there may be more
};

// Counts the lines from the current position of f to its end that hold
// any character other than the line-end characters '\n' and '\r' (a last
// line without a newline counts too), reading them as they come: a
// regular file, a pipe, a FIFO or a socket alike. A terminal is not read
// (it ends only when its user says so) and gives 0. Beyond `limit` bytes
// of a stream that is no regular file (a producer may never stop) the
// count stops with atleast set. The count stops at the largest int; a read
// error ends it.
MoreLines morelines(FILE* f, size_t limit = size_t{1} << 24);

}  // namespace tolvane
