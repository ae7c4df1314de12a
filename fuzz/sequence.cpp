// The sequence reader: the input is the whole sequence file. A file is
// either refused with a message or read into a sequence of at most 299
// letters of "actg" with their codes.
#include "common/sequence.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common.h"
#include "common/params.h"
#include "common/status.h"
#include "driver/program.h"

using namespace tolvane;

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch() + "/input.seq";
  fuzz::put(path, std::string(reinterpret_cast<const char*>(data), size));

  Sequence seq;
  const Outcome r = readsequence(path, seq, fuzz::nowhere(), fuzz::nowhere());
  require(r.ok() || r.status == Status::badinput);
  if (!r.ok()) return 0;
  const Sequence& q = seq;
  require(q.N >= 0 && q.N <= kMaxSeq);
  require(q.text[0] == '*' && q.text[q.N + 1] == '\0');
  for (int k = 1; k <= q.N; ++k) {
    const char* at = std::strchr("actg", q.text[k]);
    require(q.text[k] != '\0' && at != nullptr && q.codes[k] == at - "actg");
  }
  return 0;
}
