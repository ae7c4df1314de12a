/*
 * Reads the system time through a function whose signature fits Clock.
 */
#include "common/clock.h"

namespace tolvane {

time_t wallclock() { return std::time(nullptr); }

}  // namespace tolvane
