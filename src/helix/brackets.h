// Brackets: a macrostate's helix list, -h where a hypohelix of helix h
// opens and +h where it closes, then a zero tail. All 30 entries are the
// macrostate's identity.
#pragma once
#include <array>
#include <cstdint>

namespace tolvane {

inline constexpr int kMaxBrackets = 30;
using Brackets = std::array<int16_t, kMaxBrackets>;

}  // namespace tolvane
