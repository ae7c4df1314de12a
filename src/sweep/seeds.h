// Run seeds: every run of a sweep gets its own seed, derived from the base
// seed and the run's identity (never from the order in which threads pick
// work up, nor from how the runs are cut into chunks), so the output is
// the same whatever the number of threads and the chunk size.
//
//   h = splitmix64(base)
//   h = splitmix64(h ^ fnv1a64(leader name))
//   h = splitmix64(h ^ concentration index)      (left out with --common-seed)
//   h = splitmix64(h ^ run index)
//   seed = h >> 33, a 31-bit number; while it is 0 or 20061954 (tolvane's
//   "take the clock" value), h = splitmix64(h) and again.
//
// splitmix64(x): z = x + 0x9E3779B97F4A7C15; z = (z ^ z>>30) * 0xBF58476D1CE4E5B9;
// z = (z ^ z>>27) * 0x94D049BB133111EB; return z ^ z>>31 (all modulo 2^64).
// fnv1a64(s): h = 0xCBF29CE484222325; for each byte b: h = (h ^ b) * 0x100000001B3.
// Indices are 0-based: the first concentration of the grid and the first run
// of a point are 0. Run r of a point is then exactly
//   tolvane -Z1 -SV<seed> -C<conc> <model options> -D<aa> leader.seq
#pragma once
#include <cstdint>
#include <string_view>

namespace tolvane::sweep {

inline constexpr uint64_t kDefaultSeed = 2024;

uint64_t splitmix64(uint64_t x);
uint64_t fnv1a64(std::string_view s);
// The seed of one run: 1..2^31-1, never 20061954.
int32_t runseed(uint64_t base, std::string_view leader, uint64_t concindex, uint64_t runindex,
                bool common);

}  // namespace tolvane::sweep
