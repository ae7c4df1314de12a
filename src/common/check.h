// The bug-assert: an invariant of the program that no input can break. A
// failed check is a bug in this program; it names itself on standard error
// and aborts, in every build type.
#pragma once

namespace tolvane {

[[noreturn]] void checkfailed(const char* what, const char* file, int line);

}  // namespace tolvane

#define TOLVANE_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::tolvane::checkfailed(#cond, __FILE__, __LINE__))
