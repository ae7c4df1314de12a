// The calls into the simulator.
#include "sweep/engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/params.h"
#include "driver/program.h"
#include "driver/sim.h"
#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "helix/urun.h"
#include "kinetics/rng.h"
#include "kinetics/runloop.h"
#include "kinetics/solution.h"

namespace tolvane::sweep {
namespace {

// A memory FILE* whose text can be read back.
struct MemFile {
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  ~MemFile() {
    if (f) std::fclose(f);
    std::free(buf);
  }
  std::string text() {
    std::fflush(f);
    return std::string(buf, size);
  }
};

}  // namespace

int parsemodel(Params& p, const std::vector<std::string>& args, FILE* console) {
  auto s = std::make_unique<Sim>();
  s->console = console;
  s->errout = nullptr;
  setdefaults(*s);
  std::vector<const char*> argv{"tolvane"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const int r = parseargs(*s, static_cast<int>(argv.size()), argv.data());
  p = s->p;
  return r;
}

bool encodeleader(std::string_view letters, Sequence& seq, std::string& message) {
  if (letters.size() > static_cast<size_t>(kMaxSeq)) {
    message = "Too long input sequence";
    return false;
  }
  auto s = std::make_unique<Sim>();
  for (size_t k = 0; k < letters.size(); ++k) {
    const char c = letters[k];
    if (!std::strchr("acgtuACGTU", c) || c == 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "Invalid nucleotide '%c' at position %d", c,
                    static_cast<int>(k) + 1);
      message = buf;
      return false;
    }
    encode(*s, static_cast<int>(k) + 1, c);
  }
  s->seq.text[letters.size() + 1] = '\0';
  s->seq.N = static_cast<int>(letters.size());
  seq = s->seq;
  return true;
}

UnitOutcome simulateunit(const Params& p, const Sequence& seq, bool keepruns) {
  UnitOutcome u;
  MemFile console;
  auto s = std::make_unique<Sim>();
  setdefaults(*s);
  s->p = p;
  s->seq = seq;
  s->console = console.f;
  s->errout = nullptr;
  s->report = nullptr;
  s->html = nullptr;
  ansiseed(s->rng, static_cast<uint32_t>(p.seed));
  s->rng.etastate = s->rng.xistate = static_cast<int32_t>(0u - static_cast<uint32_t>(p.seed));
  uruns(*s);
  int r = findhelices(*s, 0);
  if (r == 0 && s->helices.count() == 0) {
    u.ok = false;
    u.message = "No helices found";
    return u;
  }
  if (r == 0) {
    involvement(*s);
    helixrelation(*s);
    (void)solution(*s, s->p.HH, s->p.minloop);
    sorthelices(*s);
    r = simulate(*s);
  }
  const std::string text = console.text();
  if (r != 0) {
    u.ok = false;
    u.message = text.substr(0, text.find('\n'));
    return u;
  }
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    at = nl + 1;
    RunDetail d;
    int run = 0;
    char word[32] = {};
    double secs = 0;
    if (std::sscanf(line.c_str(), "%d: %31s x=%d(%c) y=%d:%d iter (ov%d kn%d) %lf/%lf", &run, word,
                    &d.x, &d.mark, &d.y, &d.iterations, &d.overruns, &d.knots, &secs,
                    &d.simtime) == 10) {
      d.terminated = std::strcmp(word, "Terminated") == 0;
      if (keepruns) u.runs.push_back(d);
    } else if (line.rfind("P(termination)=", 0) == 0) {
      double prob = 0;
      (void)std::sscanf(line.c_str(), "P(termination)=%lf (Y=%d N=%d O=%d I=%lld R=%d S=%d X=%d)",
                        &prob, &u.Y, &u.N, &u.O, &u.I, &u.R, &u.S, &u.X);
    }
  }
  return u;
}

}  // namespace tolvane::sweep
