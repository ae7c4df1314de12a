// The five uniform generators of -N and their states.
#pragma once
#include <cstdint>

namespace tolvane {

struct RngState {
  int32_t etastate = 0;   // state integer of the eta stream
  int32_t xistate = 0;    // state integer of the xi stream
  uint32_t ansinext = 1;  // the 15-bit ANSI generator behind -N 5
  struct {
    int32_t iy = 0;
    int32_t iv[32] = {};
  } shuffled;
  struct {
    int32_t x2 = 123456789;
    int32_t iy = 0;
    int32_t iv[32] = {};
  } longperiod;
  struct {
    bool init = false;
    int32_t inext = 0, inextp = 0;
    int32_t ma[56] = {};
  } subtractive;
};

float minstd(int32_t& x);
float shuffled(RngState& r, int32_t& x);
float longperiod(RngState& r, int32_t& x);
float subtractive(RngState& r, int32_t& x);
void ansiseed(RngState& r, uint32_t seed);  // srand
// Seeds every stream from the run seed as the command line's -SV does.
void seedstreams(RngState& r, int32_t seed);
int ansirandint(RngState& r);               // rand: 0..32767
double ansirand(RngState& r);
// Draws eta then xi with the generators that `generator` (-N) selects;
// 0 and 0 for a number the command line refuses.
void drawpair(RngState& r, int generator, double& eta, double& xi);
// The drawing of one generator choice as a function of its own, the
// generators' steps inlined into it: what drawpair does for that choice.
// Null for a number the command line refuses. The run loop looks it up
// once per run.
using DrawFn = void (*)(RngState& r, double& eta, double& xi);
DrawFn drawerof(int generator);
// Whether -N names one of the generators: 0, 1, 2, 3 or 5.
constexpr bool validgenerator(int generator) {
  return generator == 0 || generator == 1 || generator == 2 || generator == 3 || generator == 5;
}

}  // namespace tolvane
