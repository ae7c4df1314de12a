// Run seeds (the mixing function is written out in seeds.h).
#include "sweep/seeds.h"

namespace tolvane::sweep {

uint64_t splitmix64(uint64_t x) {
  uint64_t z = x + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t fnv1a64(std::string_view s) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : s) {
    // Goes through unsigned char because, where char is signed, a byte from 0x80 up would be
    // sign-extended and change the upper bits of h too.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

int32_t runseed(uint64_t base, std::string_view leader, uint64_t concindex, uint64_t runindex,
                bool common) {
  uint64_t h = splitmix64(base);
  h = splitmix64(h ^ fnv1a64(leader));
  // Without the concentration index, run r of a leader has the same seed at every concentration.
  if (!common) h = splitmix64(h ^ concindex);
  h = splitmix64(h ^ runindex);
  while (true) {
    const auto seed = static_cast<int32_t>(h >> 33);
    if (seed != 0 && seed != 20061954) return seed;
    h = splitmix64(h);
  }
}

}  // namespace tolvane::sweep
