// The HTML post-processing: the first byte picks the operation (bit 0:
// the unique-lines filter, else the line limit), the next two the -OL
// limit, and the rest is the finished trajectory file.
#include "report/htmlpost.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common.h"
#include "driver/sim.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string& dir = fuzz::scratch();
  const bool unique = (data[0] & 1) != 0;
  const int limit = (data[1] | (data[2] << 8)) % 3000;

  auto s = std::make_unique<Sim>();
  s->console = fuzz::nowhere();
  s->errout = fuzz::nowhere();
  s->p.outfile = dir + "/post.out";
  s->p.htmlfile = dir + "/post.html";
  s->p.html = unique ? 5 : 1;
  s->p.htmllines = limit;
  FILE* html = std::fopen(s->p.htmlfile.c_str(), "w+");
  if (!html) std::abort();
  if (size > 3 && std::fwrite(data + 3, 1, size - 3, html) != size - 3) std::abort();
  s->html = html;
  s->ownsfiles = true;
  if (unique)
    htmlunique(*s);
  else
    htmllimit(*s);
  return 0;
}
