// The fatal allocation-failure report.
#pragma once
#include <memory>
#include <new>
#include <utility>

namespace tolvane {

struct Sim;

// Prints "***** No memory at the point LABEL *****" to the console and the
// report, then ends the process with status 1.
[[noreturn]] void nomemory(Sim& s, const char* label);

// new T(args...), ending the process through nomemory(label) on failure.
template <class T, class... A>
std::unique_ptr<T> allocate(Sim& s, const char* label, A&&... args) {
  try {
    return std::make_unique<T>(std::forward<A>(args)...);
  } catch (const std::bad_alloc&) {
    nomemory(s, label);
  }
}

}  // namespace tolvane
