// Test support for the helix layer alone (its test program links nothing
// above it): the records the layer works on, sequences encoded as the
// program encodes them, hand-set helix tables, relation cells and bracket
// lists. Header-only.
#pragma once
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/params.h"
#include "common/sequence.h"
#include "helix/brackets.h"
#include "helix/helix.h"
#include "helix/relation.h"
#include "helix/urun.h"
#include "helix/window.h"

namespace tolvane::test {

// The helix layer's records of one simulation, at their defaults.
struct HelixSim {
  Params params;
  const Params& p = params;  // as the engine's record has it
  Sequence seq;
  UrunMask urun{};
  HelixTable helices;
  RelationMatrix rel;
  InvolvementIndex inv;
  Window win;
};

// letters (a c g t u, either case) into s.seq: lower case, u as t, the code
// of each letter in "actg".
inline void setsequence(HelixSim& s, const std::string& letters) {
  static const char* const kAlphabet = "actg";
  s.seq = Sequence{};
  s.seq.text[0] = '*';
  int n = 0;
  for (char ch : letters) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (c == 'u') c = 't';
    ++n;
    s.seq.text[n] = c;
    s.seq.codes[n] = static_cast<int8_t>(std::strchr(kAlphabet, c) - kAlphabet);
  }
  s.seq.text[n + 1] = '\0';
  s.seq.N = n;
}

// The letters of the trp leader, the first line of examples/trpL.seq.
inline std::string trpl() {
  std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/examples/trpL.seq");
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

// A helix by its four ends.
struct Abcd {
  int a, b, c, d;
};
// Replaces the helix table of s (a HelixSim or a Sim) with these helices,
// numbered in the order given.
template <class S>
void sethelices(S& s, const std::vector<Abcd>& hs) {
  s.helices.clear();
  for (const Abcd& x : hs) {
    Helix h;
    h.a = x.a;
    h.b = x.b;
    h.c = x.c;
    h.d = x.d;
    s.helices.slot.push_back(h);
  }
}

// A quadruple written as "(e1,e2,s1,s2)", "-" when absent.
inline std::string quadtext(const Quad& x) {
  if (!x.present()) return "-";
  return "(" + std::to_string(x.e1) + "," + std::to_string(x.e2) + "," + std::to_string(x.s1) +
         "," + std::to_string(x.s2) + ")";
}
// One relation cell of s (a HelixSim or a Sim) written as "L R X Y".
template <class S>
std::string cell(const S& s, int k, int l) {
  const RelationCell& c = s.rel.at(k, l);
  return quadtext(c.L) + " " + quadtext(c.R) + " " + quadtext(c.X) + " " + quadtext(c.Y);
}

// A bracket list from its entries (zero tail).
inline Brackets brackets(const std::vector<int>& v) {
  Brackets b{};
  for (size_t i = 0; i < v.size() && i < b.size(); ++i) b[i] = static_cast<int16_t>(v[i]);
  return b;
}

}  // namespace tolvane::test
