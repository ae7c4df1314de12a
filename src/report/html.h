// The HTML trajectory writer.
#pragma once
#include <string>
#include <string_view>

namespace tolvane {

struct Sim;
struct Macrostate;

// Outside text (a file name) as HTML text: & < > and " as their entities,
// every other byte as it is.
std::string htmlescape(std::string_view text);

void htmlhead(Sim& s);
// The macrostate line numbered a (assigns colour slots, updates shown).
void htmlmacro(Sim& s, int a, const Macrostate& m);
// How the run whose final structure a diagram shows has ended.
enum class RunEnd { open, terminated, antiterminated };

// The diagram of m, one line per microstate. Under the "fin" bit each line
// ends with the run's outcome; a diagram of an open run takes the
// outcome that the window as it stands would give.
void htmldiagram(Sim& s, const Macrostate& m, int a, RunEnd end = RunEnd::open);

}  // namespace tolvane
