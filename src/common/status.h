// Status: how an operation of the simulator ended, one name per outcome.
#pragma once
#include <string>
#include <utility>

namespace tolvane {

enum class Status {
  ok,              // finished (help text and -R listings finish too)
  help,            // the help text was written instead of a run
  badargs,         // the command line was refused
  badinput,        // the sequence file could not be read or holds a bad letter
  io,              // an output file could not be opened or written
  nohelices,       // the sequence holds no helix
  toomanyhelices,  // the helix table is full
  internal,        // an invariant of the engine broke; the message names it
  nomemory,        // an allocation failed
};

// The outcome of an operation that can fail: its status and, when it
// failed, the line it wrote to the console (without the newline).
struct [[nodiscard]] Outcome {
  Status status = Status::ok;
  std::string message;
  bool ok() const { return status == Status::ok; }
};

inline Outcome failure(Status st, std::string message) { return {st, std::move(message)}; }

// The process exit status for a negative or positive program result:
// tolvane exits with its int result modulo 256.
// A failure never comes out as 0: a count of 256 errors (-256) would.
constexpr int exitstatus(int result) {
  const int low = static_cast<int>(static_cast<unsigned>(result) & 0xFFu);
  return result != 0 && low == 0 ? 255 : low;
}

}  // namespace tolvane
