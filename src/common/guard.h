// The allocation guard: every allocation of the engine that can fail goes
// through it, so that a failure travels up as one exception carrying the
// label of the point where it happened. The driver reports it ("No memory
// at the point LABEL") and ends the simulation with status nomemory.
#pragma once
#include <memory>
#include <new>
#include <utility>

namespace tolvane {

// The failure itself: the label names the allocation point.
struct NoMemory {
  const char* label;
};

// Runs f(); an allocation failure inside becomes NoMemory{label}.
template <class F>
decltype(auto) guarded(const char* label, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const std::bad_alloc&) {
    throw NoMemory{label};
  }
}

// new T(args...) under the guard.
template <class T, class... A>
std::unique_ptr<T> allocate(const char* label, A&&... args) {
  return guarded(label, [&] { return std::make_unique<T>(std::forward<A>(args)...); });
}

}  // namespace tolvane
