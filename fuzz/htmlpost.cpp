// The HTML post-processing: the first byte picks the operation (bit 0:
// the unique-lines filter, else the line limit), the next two the -OL
// limit, and the rest is the finished trajectory file.
#include "report/htmlpost.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common.h"
#include "common/status.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string& dir = fuzz::scratch();
  const bool unique = (data[0] & 1) != 0;
  const int limit = (data[1] | (data[2] << 8)) % 3000;

  HtmlPost post;
  post.console = fuzz::nowhere();
  post.errout = fuzz::nowhere();
  post.htmlpath = dir + "/post.html";
  post.limit = limit;
  FILE* html = std::fopen(post.htmlpath.c_str(), "w+");
  if (!html) std::abort();
  if (size > 3 && std::fwrite(data + 3, 1, size - 3, html) != size - 3) std::abort();
  post.html = html;
  // Whatever the trajectory holds, a healthy disk gives a rewritten file.
  const Outcome done = unique ? htmlunique(post) : htmllimit(post);
  std::fclose(html);
  if (!done.ok()) std::abort();
  return 0;
}
