// Status: how an operation of the simulator ended, one name per outcome, and
// EngineError: which invariant of the engine broke, one name per failure.
#pragma once
#include <array>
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
  internal,        // an invariant of the engine broke; the error names it
  nomemory,        // an allocation failed
};

// The engine's internal errors. Each has a value of its own, so the kind
// survives every level it passes (the macrostate engine hands them up as
// its negative int results, whose counts are never negative), and a
// number: the one its console lines print and the program ends with. Some
// kinds share a number (a full neighbour list prints -2, as an unmatched
// closing entry does).
enum class EngineError : int {
  none = 0,
  badlist = -1,       // resolution: an entry names no helix, or the list does not reduce
  unmatched = -2,     // resolution: a closing entry without its opening
  badnesting = -3,    // resolution: the nested enumeration met a malformed nesting
  firststem = -30,    // resolution: a pseudoknot's first stem is not where its slot says
  secondstem = -31,   // resolution: a pseudoknot's second stem is not where its slot says
  unresolved = -99,   // neighbourhood: the macrostate was never resolved
  neighboursfull = -102,    // neighbourhood: the plus or minus list is full
  rebuildfailed = -201,     // run loop: the helices could not be re-established
  unknowngenerator = -202,  // run loop: -N names no generator (set in the record only)
};

inline constexpr std::array kEngineErrors{
    EngineError::badlist,    EngineError::unmatched,      EngineError::badnesting,
    EngineError::firststem,  EngineError::secondstem,     EngineError::unresolved,
    EngineError::neighboursfull, EngineError::rebuildfailed, EngineError::unknowngenerator,
};

// The number an error prints and ends the program with.
constexpr int errornumber(EngineError e) {
  switch (e) {
    case EngineError::neighboursfull: return -2;
    case EngineError::rebuildfailed: return -1;
    case EngineError::unknowngenerator: return -1;
    default: return static_cast<int>(e);
  }
}
constexpr int errornumber(int code) { return errornumber(static_cast<EngineError>(code)); }
// The value of an error in the macrostate engine's int results.
constexpr int errorcode(EngineError e) { return static_cast<int>(e); }

namespace detail {
consteval bool errorsdistinct() {
  for (size_t a = 0; a < kEngineErrors.size(); ++a) {
    if (errornumber(kEngineErrors[a]) >= 0) return false;
    for (size_t b = a + 1; b < kEngineErrors.size(); ++b)
      if (kEngineErrors[a] == kEngineErrors[b]) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::errorsdistinct(),
              "every engine error needs a value of its own and a negative number");

// The outcome of an operation that can fail: its status, the engine error
// behind an internal one, and, when it failed, the line it wrote to the
// console (without the newline).
struct [[nodiscard]] Outcome {
  Status status = Status::ok;
  std::string message;
  EngineError error = EngineError::none;  // with Status::internal
  bool ok() const { return status == Status::ok; }
};

inline Outcome failure(Status st, std::string message) { return {st, std::move(message)}; }
inline Outcome internalfailure(EngineError e, std::string message) {
  return {Status::internal, std::move(message), e};
}

// The process exit status for a negative or positive program result:
// tolvane exits with its int result modulo 256.
// A failure never comes out as 0: a count of 256 errors (-256) would.
constexpr int exitstatus(int result) {
  const int low = static_cast<int>(static_cast<unsigned>(result) & 0xFFu);
  return result != 0 && low == 0 ? 255 : low;
}

}  // namespace tolvane
