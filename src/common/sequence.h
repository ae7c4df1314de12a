// Sequence: the letters of the input's first line and their codes.
#pragma once
#include <cstdint>

namespace tolvane {

struct Sequence {
  char text[301] = {'*'};   // 1-based, lower case, u stored as t; NUL after N
  int8_t codes[301] = {};   // index of the letter in "actg"
  int N = 0;                // length 0..299
};

}  // namespace tolvane
