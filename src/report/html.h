// The HTML trajectory writer.
#pragma once
#include <string>
#include <string_view>

namespace tolvane {

class Reporter;
struct Macrostate;

// Outside text (a file name) as HTML text: & < > and " as their entities,
// every other byte as it is.
std::string htmlescape(std::string_view text);

void htmlhead(Reporter& w);
// The macrostate line numbered a (assigns colour slots, updates shown),
// for the window ending at ywin.
void htmlmacro(Reporter& w, int a, const Macrostate& m, int ywin);
// The same for the window as it stands.
void htmlmacro(Reporter& w, int a, const Macrostate& m);
// How the run whose final structure a diagram shows has ended.
enum class RunEnd { open, terminated, antiterminated };

// The diagram of m, one line per microstate, for the window ending at ywin.
// Under the "fin" bit each line ends with the run's outcome; a diagram of
// an open run takes the outcome that the window would give.
void htmldiagram(Reporter& w, const Macrostate& m, int a, RunEnd end, int ywin);
// The same for the window as it stands.
void htmldiagram(Reporter& w, const Macrostate& m, int a, RunEnd end = RunEnd::open);

}  // namespace tolvane
