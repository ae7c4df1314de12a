// The benchmark inputs, made exactly as bench/inputs.sh makes them: random
// sequences from fixed seeds, alternating GC runs, two short poly-U sequences
// and two real leaders (read from the source tree).
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace tolvane::bench {

// n letters of acgt from the 31-bit linear congruential generator started
// at seed; bits 16-17 of each state pick the letter.
inline std::string randomsequence(int n, int64_t seed) {
  std::string out;
  int64_t x = seed;
  for (int i = 0; i < n; ++i) {
    x = (x * 1103515245 + 12345) % 2147483648;
    out += "acgt"[(x >> 16) & 3];
  }
  return out;
}

inline std::string alternating(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += i % 2 == 0 ? 'g' : 'c';
  return out;
}

inline std::string sourcefile(const std::string& relative) {
  std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/" + relative);
  std::string line;
  std::getline(in, line);
  return line;
}

// The letters of input `name` (as bench/inputs.sh names its files, without
// ".seq"); empty for an unknown name.
inline std::string input(const std::string& name) {
  if (name == "rand200") return randomsequence(200, 4);
  if (name == "rand250") return randomsequence(250, 2);
  if (name == "rand299") return randomsequence(299, 5);
  if (name == "rand299b") return randomsequence(299, 7);
  if (name == "gc160") return alternating(160);
  if (name == "gc200") return alternating(200);
  if (name == "gc299") return alternating(299);
  if (name == "polyu27") return "auuuuuuuucuuccaaaaaaauguagc";
  if (name == "polyu45") return "auuuuuuuucuuccaaaaaaauguagcaaaaaguuuuuuugcuuu";
  if (name == "trpL") return sourcefile("examples/trpL.seq");
  if (name == "hisL") return sourcefile("bench/inputs/hisL.seq");
  return "";
}

}  // namespace tolvane::bench
