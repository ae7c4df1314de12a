// The run configuration: start values, the command line and the help text.
//
// Sections: reading numbers; the option table; parseargs; printhelp.
#include "driver/commandline.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/format.h"

namespace tolvane {

namespace {

constexpr size_t kMaxArgument = 255;  // the work buffer holds 255 characters
constexpr size_t kMaxFileName = 127;
// Start positions and machine lengths far beyond any sequence; the window
// arithmetic (xwin = ribolen + ribstart, ywin + polylen, ...) then stays
// well inside an int.
constexpr int kMaxStart = 10000;
constexpr int kMaxLength = 10000;

// ------------------------------------------------------------ reading numbers

bool isdigitc(char c) { return c >= '0' && c <= '9'; }
const char* skipblanks(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Reads a decimal integer from the start of t: blanks, a sign, digits. A
// text without digits reads as 0 and leaves t where it was; otherwise t
// moves past the digits. False when the value does not fit 32 bits.
bool readint(const char*& t, int32_t& v) {
  const char* p = skipblanks(t);
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  if (!isdigitc(*p)) {
    v = 0;
    return true;
  }
  int64_t acc = 0;
  bool big = false;
  for (; isdigitc(*p); ++p) {
    if (!big) acc = acc * 10 + (*p - '0');
    if (acc > 2147483648LL) big = true;
  }
  t = p;
  if (neg) acc = -acc;
  if (big || acc > INT32_MAX || acc < INT32_MIN) return false;
  v = static_cast<int32_t>(acc);
  return true;
}

// Reads a decimal real from the start of t: blanks, a sign, digits with an
// optional fraction, an optional decimal exponent. Only this plain form is
// read (no "inf", "nan" or hexadecimal); a text without digits reads as 0.
// False when the value does not fit a double.
bool readreal(const char* t, double& v) {
  const char* start = skipblanks(t);
  const char* p = start;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  for (; isdigitc(*p); ++p) digits = true;
  if (*p == '.') {
    for (++p; isdigitc(*p); ++p) digits = true;
  }
  if (!digits) {
    v = 0;
    return true;
  }
  if (*p == 'E' || *p == 'e') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (isdigitc(*q)) {
      while (isdigitc(*q)) ++q;
      p = q;
    }
  }
  std::string text(start, p);
  v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(v);
}

// ----------------------------------------------------------- the option table

enum class Kind {
  Int,      // an integer field
  Real,     // a real field
  Append,   // -A alone
  Simple,   // -FA: sets fa, the rest of the argument is ignored
  Amino,    // an amino-acid name
  Exclude,  // the -X list
  Qfactor,  // -Q: qf and the q-factor bit of ef
};

enum class Check {
  None,
  AtLeast,    // value >= lo
  Above,      // value > lo
  Between,    // lo <= value <= hi
  Generator,  // 0, 1, 2, 3 or 5
  NonZero,
};

struct Option {
  const char* key;  // the letters after the dash, upper case
  Kind kind;
  int Params::*ifield;
  double Params::*dfield;
  Check check;
  double lo, hi;
  bool keepbad;  // store the value even when the check refuses it
};

constexpr Option intopt(const char* key, int Params::*f, Check c = Check::None, double lo = 0,
                        double hi = 0, bool keepbad = false) {
  return {key, Kind::Int, f, nullptr, c, lo, hi, keepbad};
}
constexpr Option realopt(const char* key, double Params::*f, Check c = Check::None,
                         double lo = 0, double hi = 0) {
  return {key, Kind::Real, nullptr, f, c, lo, hi, false};
}
constexpr Option special(const char* key, Kind k, int Params::*f = nullptr) {
  return {key, k, f, nullptr, Check::None, 0, 0, false};
}

// Matched in this order on the letters after the dash: every keyword comes
// before the shorter keywords it begins with. The value starts right after
// the keyword. Letters without a catch-all entry (F G L M P S) and V W Y
// match nothing, which makes the argument an error.
constexpr Option kOptions[] = {
    realopt("AL", &Params::alpha),
    special("A", Kind::Append),
    realopt("B", &Params::beta),
    realopt("CZ", &Params::conc0, Check::AtLeast, 0),
    realopt("C", &Params::conc, Check::AtLeast, 0),
    special("D2", Kind::Amino, &Params::aacid2),
    special("D3", Kind::Amino, &Params::aacid3),
    special("D", Kind::Amino, &Params::aacid),
    intopt("E", &Params::rateformula, Check::Between, 0, 3),
    special("FA", Kind::Simple, &Params::fsimple),
    realopt("FL", &Params::L1),
    realopt("FP", &Params::p0),
    realopt("FR", &Params::r0, Check::NonZero),
    realopt("FD", &Params::delta),
    intopt("FM", &Params::fmode),
    realopt("GLB", &Params::loopb),
    realopt("GLP", &Params::bulgeb),
    realopt("GLI", &Params::internalb),
    realopt("GLC", &Params::loopc),
    intopt("HH", &Params::minhypo, Check::AtLeast, 1),
    intopt("H", &Params::minhelix, Check::AtLeast, 1),
    intopt("I", &Params::maxiter, Check::AtLeast, 0),
    intopt("JI", &Params::eqlast, Check::AtLeast, 0),
    intopt("JF", &Params::eqbyfreq, Check::Between, 0, 1),
    intopt("J", &Params::eqstates, Check::AtLeast, 0),
    realopt("KN", &Params::knot, Check::AtLeast, 0),
    realopt("K", &Params::slowclosure),
    realopt("LAPO", &Params::lapo, Check::Above, 0),
    realopt("LARI", &Params::lari, Check::AtLeast, 0),
    realopt("LAUR", &Params::laur, Check::AtLeast, 0),
    intopt("LMIN", &Params::minloop, Check::AtLeast, 1),  // a loop holds a base
    intopt("LMAX", &Params::maxloop, Check::AtLeast, 0),
    intopt("LPOL", &Params::polylen, Check::Between, 0, kMaxLength),
    intopt("LRIB", &Params::ribolen, Check::Between, 0, kMaxLength),
    intopt("LURA", &Params::uralen, Check::AtLeast, 0),
    realopt("ME", &Params::manenergy),
    intopt("MH", &Params::manhh, Check::AtLeast, 0),
    realopt("ML", &Params::maxlength),
    intopt("MN", &Params::manhelix, Check::AtLeast, 0),
    intopt("N", &Params::generator, Check::Generator),
    intopt("OI", &Params::outindex, Check::Between, 0, 1),
    intopt("OR", &Params::outrel, Check::Between, 0, 2),
    intopt("OH", &Params::html, Check::Between, 0, 63),
    intopt("OL", &Params::htmllines, Check::AtLeast, 0),
    intopt("O", &Params::out, Check::Between, 0, 63),
    intopt("PR", &Params::maxbulge, Check::AtLeast, 0),
    intopt("PS", &Params::maxinternal, Check::AtLeast, 0),
    special("Q", Kind::Qfactor),
    intopt("R", &Params::sort, Check::Between, 0, 7),
    intopt("SP", &Params::polstart, Check::Between, 1, kMaxStart),
    intopt("SR", &Params::ribstart, Check::Between, 1, kMaxStart),
    intopt("SV", &Params::seed),
    realopt("T", &Params::kelvin, Check::Between, 100, 400),
    intopt("UN", &Params::maxurun, Check::AtLeast, 1),
    intopt("UG", &Params::ugap),
    realopt("U", &Params::ufrac),
    special("X", Kind::Exclude),
    intopt("Z", &Params::runs, Check::AtLeast, 0, 0, true),
};

bool passes(const Option& o, double v) {
  switch (o.check) {
    case Check::None:
      return true;
    case Check::AtLeast:
      return v >= o.lo;
    case Check::Above:
      return v > o.lo;
    case Check::Between:
      return v >= o.lo && v <= o.hi;
    case Check::Generator:
      return v == 0 || v == 1 || v == 2 || v == 3 || v == 5;
    case Check::NonZero:
      return v != 0;
  }
  return false;
}

// The -X list "pos1,len1,...": replaces any earlier list. A start of 0 (or
// no number) ends it; an error ends it too, keeping the pairs before it.
bool exclude(Params& p, const char* t) {
  p.nex = 0;
  for (int k = 0; k < kMaxExcluded; ++k) p.exstart[k] = p.exend[k] = 0;
  while (p.nex < kMaxExcluded) {
    int32_t start = 0, len = 0;
    if (!readint(t, start)) return false;
    if (start == 0) return true;
    if (start < 1 || start > kMaxSeq) return false;
    if (*t != ',') return false;
    ++t;
    if (!readint(t, len)) return false;
    if (len < 1 || int64_t{start} + len - 1 > kMaxSeq) return false;
    p.exstart[p.nex] = start;
    p.exend[p.nex] = start + len - 1;
    ++p.nex;
    if (*t != ',') return true;
    ++t;
  }
  return true;
}

// Applies one option; false when it is refused.
bool apply(Params& p, const Option& o, const char* value) {
  switch (o.kind) {
    case Kind::Int: {
      int32_t v = 0;
      if (!readint(value, v)) return false;
      bool ok = passes(o, v);
      if (ok || o.keepbad) p.*o.ifield = v;
      return ok;
    }
    case Kind::Real: {
      double v = 0;
      if (!readreal(value, v) || !passes(o, v)) return false;
      p.*o.dfield = v;
      return true;
    }
    case Kind::Append:
      if (*value) return false;
      p.append = 1;
      return true;
    case Kind::Simple:
      p.*o.ifield = 1;
      return true;
    case Kind::Amino: {
      // The first occurrence of the text in the name list picks the name
      // it begins in; an empty text picks ALA.
      const char* at = std::strstr(kAminoAcids, value);
      if (!at) return false;
      p.*o.ifield = static_cast<int>(at - kAminoAcids) / 4;
      return true;
    }
    case Kind::Exclude:
      return exclude(p, value);
    case Kind::Qfactor: {
      double v = 0;
      if (!readreal(value, v) || v < 0) return false;
      if (v > 0) {
        p.qf = v;
        p.rateformula |= 2;
      }
      return true;
    }
  }
  return false;
}

// One option argument, already upper-cased; false when it is refused.
bool option(Params& p, const std::string& arg) {
  const char* rest = arg.c_str() + 1;
  for (const Option& o : kOptions) {
    size_t n = std::strlen(o.key);
    if (std::strncmp(rest, o.key, n) == 0) return apply(p, o, rest + n);
  }
  return false;
}

bool helprequest(const char* a) {
  if (a[0] == '?') return true;
  if ((a[0] == '-' || a[0] == '/') && a[1] == '?') return true;
  return std::strcmp(a, "-h") == 0 || std::strcmp(a, "-H") == 0 || std::strcmp(a, "/h") == 0 ||
         std::strcmp(a, "/H") == 0;
}

// A dash starts an option; so does a slash, unless a second slash follows
// later (then it is an absolute path).
bool isoption(const char* a) {
  if (a[0] == '-') return true;
  return a[0] == '/' && std::strchr(a + 1, '/') == nullptr;
}

// stem + suffix into name, unless it is too long (then an error).
void derive(std::string& name, const std::string& stem, const char* suffix, int& errors) {
  std::string full = stem + suffix;
  if (full.size() > kMaxFileName)
    ++errors;
  else
    name = full;
}

}  // namespace

// ------------------------------------------------------------------ parseargs

int parseargs(Params& p, int argc, const char* const* argv, FILE* console, Clock now) {
  if (argc <= 1 || !argv[1] || helprequest(argv[1])) {
    printhelp(console);
    return -1;
  }

  int errors = 0;
  int names = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg) continue;
    size_t len = std::strlen(arg);
    if (isoption(arg)) {
      if (len > kMaxArgument) {
        ++errors;
        continue;
      }
      std::string up(arg);
      for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!option(p, up)) ++errors;
      continue;
    }
    if (names >= 2) {
      outf(console, "Extra name \"%s\" in arguments\n\n", arg);
      ++errors;
      continue;
    }
    // A name keeps its place (first: input, second: report) even when it is
    // too long to be taken.
    std::string& slot = names++ == 0 ? p.infile : p.outfile;
    if (len > kMaxFileName) {
      ++errors;
      continue;
    }
    slot = arg;
  }

  p.RT = p.kelvin * 0.001986;

  if (p.seed == kNoSeed) p.seed = clockseed(now);

  if (!p.infile.empty()) {
    // Up to two leading dots belong to the stem; a last dot after them
    // (also one in a directory part) starts the cut-off extension.
    size_t skip = 0;
    while (skip < 2 && skip < p.infile.size() && p.infile[skip] == '.') ++skip;
    size_t dot = p.infile.rfind('.');
    std::string stem = dot != std::string::npos && dot >= skip ? p.infile.substr(0, dot) : p.infile;
    if (p.outfile.empty()) derive(p.outfile, stem, ".out", errors);
    if (p.eqmode() || p.html != 0) derive(p.htmlfile, stem, ".html", errors);
  }

  // Without any amino acid the ribosome rate is undefined.
  if (p.conc + p.conc0 == 0) ++errors;

  if (errors == 0) return 0;
  outf(console, "%d error(s) in command arguments\n", errors);
  return -errors;
}

// ------------------------------------------------------------------ printhelp

int32_t clockseed(Clock now) { return static_cast<int32_t>(static_cast<uint32_t>(now())); }

void printhelp(FILE* f) {
  const Params d{};
  outf(f, "\n");
  outf(f, "Tolvane: Regulation of genes expression in bacteria  v.%s\n", kVersion);
  outf(f, "\n");
  outf(f, "Usage: tolvane [options] infile [outfile]\n");
  outf(f, "\n");
  outf(f, " infile   file containing a sequence (from leader peptide start to polyuracil)\n");
  outf(f, " outfile  result file (infile.out default)\n");
  outf(f, "\n");
  outf(f, "Options (case insensitive):\n");
  outf(f, " -A       output in append mode (overwrite default)\n");
  outf(f, " -AL      coefficient alpha in helix energy calculation (%5.3f default)\n", d.alpha);
  outf(f, " -Bn      coefficient beta in transcendent equation (%5.3f default)\n", d.beta);
  outf(f, " -Cn      concentration of the aminoacid (%5.3f default)\n", d.conc);
  outf(f, " -CZn     reference concentration of the amino acid (%5.3f default)\n", d.conc0);
  outf(f, " -Dxxx    amino acid: ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU\n");
  outf(f, "          LYS MET PHE PRO SER TRP THR TYR VAL (%.3s default)\n",
       kAminoAcids + 4 * d.aacid);
  outf(f, " -D2xxx   2nd amino acid (in case of furcated amino acids) (none default)\n");
  outf(f, " -D3xxx   3rd amino acid (in case of furcated amino acids) (none default)\n");
  outf(f, " -En      transition rate formula: 0=asymm 1=symm 2=qfactor (%d default)\n",
       d.rateformula);
  outf(f, " -FA      use another (simplified) F formula (not use by default)\n");
  outf(f, " -FLn     constant L2 in F formula (%5.3f default)\n", d.L1);
  outf(f, " -FPn     constant p0 in F formula (%6.4f default)\n", d.p0);
  outf(f, " -FRn     constant r0 in F formula (%5.3f default)\n", d.r0);
  outf(f, " -FDn     constant delta in F formula (%5.3f default)\n", d.delta);
  outf(f, " -FMn     F calculation mode (0=max, 1=sum)  (%d default)\n", d.fmode);
  outf(f, " -GLBn    constant B in Gloop formula for loops (%5.3f default)\n", d.loopb);
  outf(f, " -GLPn    constant B in Gloop formula for bulges (%5.3f default)\n", d.bulgeb);
  outf(f, " -GLIn    constant B in Gloop formula for internal loops (%5.3f default)\n",
       d.internalb);
  outf(f, " -GLCn    constant C in Gloop formula (%5.3f default)\n", d.loopc);
  outf(f, " -H       display this help information\n");
  outf(f, " -Hn      min length of helix (%d default)\n", d.minhelix);
  outf(f, " -HHn     min length of hypohelix (%d default)\n", d.minhypo);
  outf(f, " -In      limit of macrostate changes per window (%d default)\n", d.maxiter);
  outf(f, " -Jn      EQ: Just find n equilibrium states for given sequence (%d default)\n",
       d.eqstates);
  outf(f, " -JFn     select most energy (0) or frequent (1) macrostates if EQ (%d default)\n",
       d.eqbyfreq);
  outf(f, " -JIn     analyse only last n macrostates (0=all) in EQ mode (%d default)\n", d.eqlast);
  outf(f, " -Kn      constant of slow closure (%7.3e default)\n", d.slowclosure);
  outf(f, " -KNn     pseudoknot allowed: 0=none 1=entropy factor (%.3f default)\n", d.knot);
  outf(f, " -LAPOn   rate constant of polymerase shift (%5.2f default)\n", d.lapo);
  outf(f, " -LARIn   rate constant of ribosome shift per codon (%5.2f default)\n", d.lari);
  outf(f, " -LAURn   rate constant of polymerase disengage (%5.2f default)\n", d.laur);
  outf(f, " -LMINn   min loop length of helix (%d default)\n", d.minloop);
  outf(f, " -LMAXn   max loop length of helix (%d default)\n", d.maxloop);
  outf(f, " -LPOLn   length of polymerase from Y to Z (%d default)\n", d.polylen);
  outf(f, " -LRIBn   length of ribosome from center to X (%d default)\n", d.ribolen);
  outf(f, " -LURAn   min length of T-rich segment (t...t) (aka U-run) (%d default)\n", d.uralen);
  outf(f, " -MEn     energy to subtract from specified helix (0 default)\n");
  outf(f, " -MHn     min length threshold for hypohelix of particular helix (%d default)\n",
       d.manhh);
  outf(f, " -MLn     constant \"max length\" in helix energy calculation (%.2f default)\n",
       d.maxlength);
  outf(f, " -MNn     number of particular helix to control energy (none default)\n");
  outf(f, " -Nn      random gen: 0=min_std 1=w/shuffle 2=l_period 3=Knuth 5=ANSI (%d deft)\n",
       d.generator);
  outf(f, " -On      output: 1=digest 2=helix 4=tlist 8=macro 16=micro 32=trans (%d deft)\n",
       d.out);
  outf(f, " -OHn     html: 1=diagram 2=macro 4=unique 8=new 16=1micro 32=fin (%d default)\n",
       d.html);
  outf(f, " -OIn     output index with helices: 0=no 1=yes (%d default)\n", d.outindex);
  outf(f, " -OLn     max number of lines in html file (%d default, 0=no limit)\n", d.htmllines);
  outf(f, " -ORn     output relations with helices: 0=no 1=sparse 2=full (%d default)\n",
       d.outrel);
  outf(f, " -PRn     maximum bulge (one side) of hairpin (%d default)\n", d.maxbulge);
  outf(f, " -PSn     maximum internal loop (two side bulge) of hairpin (%d default)\n",
       d.maxinternal);
  outf(f, " -Qn      probability weight factor to reduce looping (%.1f default)\n", d.qf);
  outf(f, " -Rn      sort helices by: 0=bc 1=abcd 2=length 4=energy (%d default)\n", d.sort);
  outf(f, " -SPn     start position (1+Y) of polymerase (%d default)\n", d.polstart);
  outf(f, " -SRn     start position (1+center) of ribosome (%d default)\n", d.ribstart);
  outf(f, " -SVn     initial seed value for random number generator (to debug)\n");
  outf(f, " -Tn      thermodynamic temperature (%5.1f default)\n", d.kelvin);
  outf(f, " -Un      min fraction of U's in U-run (# of U's if n>1) (%5.3f default)\n", d.ufrac);
  outf(f, " -UGn     max non-U gap within U-run (%d default)\n", d.ugap);
  outf(f, " -UNn     max number of terminating U-runs (%d default)\n", d.maxurun);
  outf(f, " -Xs      list of excluded segments: pos1,len1,... (up to %d, none default)\n",
       kMaxExcluded);
  outf(f, " -Zn      randomize execution n times (don't randomize by default)\n");
}

}  // namespace tolvane
