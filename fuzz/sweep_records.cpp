// The sweep's record reader: the input is a whole FASTA or single-line
// file. It is either refused with a one-line SweepError or read into
// records whose names are printable UTF-8 without tabs, whose letters are
// 1 to 299 nucleotides, and whose amino acids are known names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common.h"
#include "sweep/records.h"

using namespace tolvane::sweep;
using tolvane::fuzz::require;
using tolvane::fuzz::requireoneline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<Record> records;
  try {
    records = readrecords(text, "in.fa");
  } catch (const SweepError& e) {
    requireoneline(e.what());
    return 0;
  }
  require(!records.empty());
  for (const Record& r : records) {
    require(!r.name.empty());
    for (char c : r.name) {
      const auto u = static_cast<unsigned char>(c);
      require(u >= 0x20 && u != 0x7f);
    }
    require(!r.letters.empty() && r.letters.size() <= 299);
    for (char c : r.letters) require(std::string("acgtuACGTU").find(c) != std::string::npos);
    require(r.aa.size() <= 3);
    for (const std::string& a : r.aa) {
      try {
        require(parseaminoacids(a) == std::vector<std::string>{a});
      } catch (const SweepError&) {
        require(false);
      }
    }
  }
  return 0;
}
