// MacroContext: what the macrostate engine works on for one simulation. It
// reads the parameters, the sequence, the helix model and the window, and
// writes the store, the resolution work area, the resolution counters and
// the cache; what it has to show it tells the observer.
#pragma once
#include <cstdint>
#include <string>

#include "common/params.h"
#include "common/sequence.h"
#include "helix/helix.h"
#include "helix/relation.h"
#include "helix/window.h"
#include "macro/cache.h"
#include "macro/macrostate.h"
#include "macro/resolvework.h"
#include "macro/store.h"

namespace tolvane {

// Where the macrostate engine reaches a point the console, the report or
// the trace shows. Every method does nothing here: library use without
// output passes this base class.
class MacroObserver {
 public:
  virtual ~MacroObserver() = default;
  // A line for the console (an error on its way up), newline included.
  virtual void consoleline(const std::string& line) { (void)line; }
  // A line for the report and then the console (a warning), newline included.
  virtual void warningline(const std::string& line) { (void)line; }
  // m has just been resolved into at least one microstate.
  virtual void resolved(const Macrostate& m) { (void)m; }
};

struct MacroContext {
  const Params& p;
  const Sequence& seq;
  const HelixTable& helices;
  const RelationMatrix& rel;
  const Window& win;
  MacrostateStore& store;
  ResolveWork& work;
  Counters& counters;
  MacroCache& cache;        // results kept across windows (off unless enabled)
  MacroObserver* observer;  // never null
  int maxplus = kMaxPlus;   // plus neighbours a macrostate may have (tests lower it)
};

}  // namespace tolvane
