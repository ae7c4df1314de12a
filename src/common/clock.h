// The calendar clock every time stamp of the program is read from; tests and
// identity checks hand in a frozen one.
#pragma once
#include <ctime>

namespace tolvane {

using Clock = time_t (*)();
time_t wallclock();  // time(nullptr)

}  // namespace tolvane
