// The run configuration: start values, the command line and the help text.
//
// Sections: reading numbers; the option table; checkparams; parseargs;
// printhelp.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/format.h"
#include "driver/commandline.h"
#include "driver/options.h"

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
// read (no "inf", "nan" or hexadecimal); a text without digits reads as 0
// and leaves t where it was; otherwise t moves past the number. False when
// the value does not fit a double.
bool readreal(const char*& t, double& v) {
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
  t = p;
  return std::isfinite(v);
}

// ----------------------------------------------------------- the option table

enum class Kind {
  Int,       // an integer field
  Real,      // a real field
  Append,    // -A alone
  Simple,    // -FA: sets its field to 1, the rest of the argument is ignored
  Amino,     // an amino-acid name
  Exclude,   // the -X list
  Qfactor,   // -Q: qf and the q-factor bit of rateformula
  HelpLine,  // a line of the help text that is no option (-H alone)
};

enum class Check {
  None,
  AtLeast,    // value >= lo
  Above,      // value > lo
  Between,    // lo <= value <= hi
  Generator,  // 0, 1, 2, 3 or 5
  NonZero,
};

// How the help line shows the built-in default: "{}" in the line.
enum class Shown { None, Int, F53, F64, F52, F51, F3, F2, F1, E73, Amino, MaxExcluded };

struct Option {
  const char* key;  // the letters after the dash, upper case
  Kind kind;
  int Params::*ifield;
  double Params::*dfield;
  Check check;
  double lo, hi;
  bool keepbad;  // the parser stores the value even when it is refused
  OptionUse use;
  const char* what;  // what the value is, for the messages
  const char* help;  // the help line(s)
  Shown shown;
};

constexpr Option intopt(const char* key, int Params::*f, Check c, double lo, double hi,
                        OptionUse use, const char* what, const char* help, Shown shown = Shown::Int,
                        bool keepbad = false) {
  return {key, Kind::Int, f, nullptr, c, lo, hi, keepbad, use, what, help, shown};
}
constexpr Option realopt(const char* key, double Params::*f, Check c, double lo, double hi,
                         OptionUse use, const char* what, const char* help, Shown shown) {
  return {key, Kind::Real, nullptr, f, c, lo, hi, false, use, what, help, shown};
}
constexpr Option special(const char* key, Kind k, int Params::*f, OptionUse use, const char* what,
                         const char* help, Shown shown = Shown::None) {
  return {key, k, f, nullptr, Check::None, 0, 0, false, use, what, help, shown};
}

constexpr OptionUse M = OptionUse::model;
constexpr Check None = Check::None, AtLeast = Check::AtLeast, Between = Check::Between;

// In the order of the help text. An argument selects the longest key its
// letters after the dash begin with; the value starts right after the key.
// Letters without an entry of their own (F G L M P S alone) and V W Y
// select nothing, which makes the argument an error.
constexpr Option kOptions[] = {
    special("A", Kind::Append, nullptr, OptionUse::append, "append to the report (no value)",
            " -A       output in append mode (overwrite default)"),
    realopt("AL", &Params::alpha, None, 0, 0, M, "coefficient alpha",
            " -AL      coefficient alpha in helix energy calculation ({} default)", Shown::F53),
    realopt("B", &Params::beta, None, 0, 0, M, "coefficient beta",
            " -Bn      coefficient beta in transcendent equation ({} default)", Shown::F53),
    realopt("C", &Params::conc, AtLeast, 0, 0, OptionUse::conc, "concentration",
            " -Cn      concentration of the aminoacid ({} default)", Shown::F53),
    realopt("CZ", &Params::conc0, AtLeast, 0, 0, M, "reference concentration",
            " -CZn     reference concentration of the amino acid ({} default)", Shown::F53),
    special("D", Kind::Amino, &Params::aacid, OptionUse::aminoacid, "amino acid",
            " -Dxxx    amino acid: ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU\n"
            "          LYS MET PHE PRO SER TRP THR TYR VAL ({} default)",
            Shown::Amino),
    special("D2", Kind::Amino, &Params::aacid2, OptionUse::aminoacid, "second amino acid",
            " -D2xxx   2nd amino acid (in case of furcated amino acids) (none default)"),
    special("D3", Kind::Amino, &Params::aacid3, OptionUse::aminoacid, "third amino acid",
            " -D3xxx   3rd amino acid (in case of furcated amino acids) (none default)"),
    intopt("E", &Params::rateformula, Between, 0, 3, M, "transition rate formula",
           " -En      transition rate formula: 0=asymm 1=symm 2=qfactor ({} default)"),
    special("FA", Kind::Simple, &Params::fsimple, M, "simplified F formula (no value)",
            " -FA      use another (simplified) F formula (not use by default)"),
    realopt("FL", &Params::L1, None, 0, 0, M, "constant L of the F formula",
            " -FLn     constant L2 in F formula ({} default)", Shown::F53),
    realopt("FP", &Params::p0, None, 0, 0, M, "constant p0 of the F formula",
            " -FPn     constant p0 in F formula ({} default)", Shown::F64),
    realopt("FR", &Params::r0, Check::NonZero, 0, 0, M, "constant r0 of the F formula",
            " -FRn     constant r0 in F formula ({} default)", Shown::F53),
    realopt("FD", &Params::delta, None, 0, 0, M, "constant delta of the F formula",
            " -FDn     constant delta in F formula ({} default)", Shown::F53),
    intopt("FM", &Params::fmode, None, 0, 0, M, "F calculation mode",
           " -FMn     F calculation mode (0=max, 1=sum)  ({} default)"),
    realopt("GLB", &Params::loopb, None, 0, 0, M, "loop energy constant B for loops",
            " -GLBn    constant B in Gloop formula for loops ({} default)", Shown::F53),
    realopt("GLP", &Params::bulgeb, None, 0, 0, M, "loop energy constant B for bulges",
            " -GLPn    constant B in Gloop formula for bulges ({} default)", Shown::F53),
    realopt("GLI", &Params::internalb, None, 0, 0, M, "loop energy constant B for internal loops",
            " -GLIn    constant B in Gloop formula for internal loops ({} default)", Shown::F53),
    realopt("GLC", &Params::loopc, None, 0, 0, M, "loop energy constant C",
            " -GLCn    constant C in Gloop formula ({} default)", Shown::F53),
    special("H", Kind::HelpLine, nullptr, M, "", " -H       display this help information"),
    intopt("H", &Params::minhelix, AtLeast, 1, 0, M, "minimum helix length",
           " -Hn      min length of helix ({} default)"),
    intopt("HH", &Params::minhypo, AtLeast, 1, 0, M, "minimum hypohelix length",
           " -HHn     min length of hypohelix ({} default)"),
    intopt("I", &Params::maxiter, AtLeast, 0, 0, M, "macrostate changes per window",
           " -In      limit of macrostate changes per window ({} default)"),
    intopt("J", &Params::eqstates, AtLeast, 0, 0, OptionUse::eqmode, "equilibrium states",
           " -Jn      EQ: Just find n equilibrium states for given sequence ({} default)"),
    intopt("JF", &Params::eqbyfreq, Between, 0, 1, OptionUse::eqmode,
           "equilibrium ranking (0 energy, 1 frequency)",
           " -JFn     select most energy (0) or frequent (1) macrostates if EQ ({} default)"),
    intopt("JI", &Params::eqlast, AtLeast, 0, 0, OptionUse::eqmode,
           "last macrostate changes analysed",
           " -JIn     analyse only last n macrostates (0=all) in EQ mode ({} default)"),
    realopt("K", &Params::slowclosure, None, 0, 0, M, "constant of slow closure",
            " -Kn      constant of slow closure ({} default)", Shown::E73),
    realopt("KN", &Params::knot, AtLeast, 0, 0, M, "pseudoknot entropy factor",
            " -KNn     pseudoknot allowed: 0=none 1=entropy factor ({} default)", Shown::F3),
    realopt("LAPO", &Params::lapo, Check::Above, 0, 0, M, "rate of the polymerase shift",
            " -LAPOn   rate constant of polymerase shift ({} default)", Shown::F52),
    realopt("LARI", &Params::lari, AtLeast, 0, 0, M, "rate of the ribosome shift",
            " -LARIn   rate constant of ribosome shift per codon ({} default)", Shown::F52),
    realopt("LAUR", &Params::laur, AtLeast, 0, 0, M, "rate of the polymerase disengagement",
            " -LAURn   rate constant of polymerase disengage ({} default)", Shown::F52),
    // a loop holds a base
    intopt("LMIN", &Params::minloop, AtLeast, 1, 0, M, "minimum loop length",
           " -LMINn   min loop length of helix ({} default)"),
    intopt("LMAX", &Params::maxloop, AtLeast, 0, 0, M, "maximum loop length",
           " -LMAXn   max loop length of helix ({} default)"),
    intopt("LPOL", &Params::polylen, Between, 0, kMaxLength, M, "polymerase length",
           " -LPOLn   length of polymerase from Y to Z ({} default)"),
    intopt("LRIB", &Params::ribolen, Between, 0, kMaxLength, M, "ribosome length",
           " -LRIBn   length of ribosome from center to X ({} default)"),
    intopt("LURA", &Params::uralen, AtLeast, 0, 0, M, "minimum U-run length",
           " -LURAn   min length of T-rich segment (t...t) (aka U-run) ({} default)"),
    realopt("ME", &Params::manenergy, None, 0, 0, M, "energy subtracted from the helix",
            " -MEn     energy to subtract from specified helix (0 default)", Shown::None),
    intopt("MH", &Params::manhh, AtLeast, 0, 0, M, "minimum hypohelix length of the helix",
           " -MHn     min length threshold for hypohelix of particular helix ({} default)"),
    realopt("ML", &Params::maxlength, None, 0, 0, M, "constant \"max length\"",
            " -MLn     constant \"max length\" in helix energy calculation ({} default)",
            Shown::F2),
    intopt("MN", &Params::manhelix, AtLeast, 0, 0, M, "helix number",
           " -MNn     number of particular helix to control energy (none default)", Shown::None),
    intopt("N", &Params::generator, Check::Generator, 0, 0, M, "random generator",
           " -Nn      random gen: 0=min_std 1=w/shuffle 2=l_period 3=Knuth 5=ANSI ({} deft)"),
    intopt("O", &Params::out, Between, 0, 63, OptionUse::report, "report output bits",
           " -On      output: 1=digest 2=helix 4=tlist 8=macro 16=micro 32=trans ({} deft)"),
    intopt("OH", &Params::html, Between, 0, 63, OptionUse::html, "HTML output bits",
           " -OHn     html: 1=diagram 2=macro 4=unique 8=new 16=1micro 32=fin ({} default)"),
    intopt("OI", &Params::outindex, Between, 0, 1, OptionUse::report, "index output",
           " -OIn     output index with helices: 0=no 1=yes ({} default)"),
    intopt("OL", &Params::htmllines, AtLeast, 0, 0, OptionUse::html, "HTML lines",
           " -OLn     max number of lines in html file ({} default, 0=no limit)"),
    intopt("OR", &Params::outrel, Between, 0, 2, OptionUse::report, "relations output",
           " -ORn     output relations with helices: 0=no 1=sparse 2=full ({} default)"),
    intopt("PR", &Params::maxbulge, AtLeast, 0, 0, M, "maximum bulge",
           " -PRn     maximum bulge (one side) of hairpin ({} default)"),
    intopt("PS", &Params::maxinternal, AtLeast, 0, 0, M, "maximum internal loop",
           " -PSn     maximum internal loop (two side bulge) of hairpin ({} default)"),
    special("Q", Kind::Qfactor, nullptr, M, "probability weight factor",
            " -Qn      probability weight factor to reduce looping ({} default)", Shown::F1),
    intopt("R", &Params::sort, Between, 0, 7, OptionUse::listing, "helix sort order",
           " -Rn      sort helices by: 0=bc 1=abcd 2=length 4=energy ({} default)"),
    intopt("SP", &Params::polstart, Between, 1, kMaxStart, M, "polymerase start",
           " -SPn     start position (1+Y) of polymerase ({} default)"),
    intopt("SR", &Params::ribstart, Between, 1, kMaxStart, M, "ribosome start",
           " -SRn     start position (1+center) of ribosome ({} default)"),
    intopt("SV", &Params::seed, None, 0, 0, OptionUse::seed, "seed",
           " -SVn     initial seed value for random number generator (to debug)", Shown::None),
    realopt("T", &Params::kelvin, Between, 100, 400, M, "temperature in kelvin",
            " -Tn      thermodynamic temperature ({} default)", Shown::F51),
    realopt("U", &Params::ufrac, None, 0, 0, M, "fraction of U's in a U-run",
            " -Un      min fraction of U's in U-run (# of U's if n>1) ({} default)", Shown::F53),
    intopt("UG", &Params::ugap, None, 0, 0, M, "gap within a U-run",
           " -UGn     max non-U gap within U-run ({} default)"),
    intopt("UN", &Params::maxurun, AtLeast, 1, 0, M, "terminating U-runs",
           " -UNn     max number of terminating U-runs ({} default)"),
    special("X", Kind::Exclude, nullptr, M, "excluded segments",
            " -Xs      list of excluded segments: pos1,len1,... (up to {}, none default)",
            Shown::MaxExcluded),
    intopt("Z", &Params::runs, AtLeast, 0, 0, OptionUse::runs, "number of runs",
           " -Zn      randomize execution n times (don't randomize by default)", Shown::None, true),
};

// The entry an argument's letters after the dash select: the longest key
// they begin with.
const Option* lookup(std::string_view letters) {
  const Option* best = nullptr;
  for (const Option& o : kOptions) {
    if (o.kind == Kind::HelpLine) continue;
    const std::string_view key(o.key);
    if (letters.substr(0, key.size()) == key && (!best || key.size() > std::strlen(best->key)))
      best = &o;
  }
  return best;
}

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

// "temperature in kelvin, 100..400"
std::string allowed(const Option& o) {
  std::string t = o.what;
  switch (o.check) {
    case Check::None:
      break;
    case Check::AtLeast:
      t += strf(", at least %g", o.lo);
      break;
    case Check::Above:
      t += strf(", above %g", o.lo);
      break;
    case Check::Between:
      t += strf(", %g..%g", o.lo, o.hi);
      break;
    case Check::Generator:
      t += ", one of 0 1 2 3 5";
      break;
    case Check::NonZero:
      t += ", not 0";
      break;
  }
  return t;
}

}  // namespace

// ------------------------------------------------------------- checkparams

const OptionInfo* findoption(std::string_view word) {
  // One entry per key, in the table's order.
  static constexpr auto infos = [] {
    std::array<OptionInfo, std::size(kOptions)> out{};
    for (size_t k = 0; k < std::size(kOptions); ++k) out[k] = {kOptions[k].key, kOptions[k].use};
    return out;
  }();
  if (word.empty() || (word[0] != '-' && word[0] != '/')) return nullptr;
  std::string up(word.substr(1));
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Option* o = lookup(up);
  return o ? &infos[static_cast<size_t>(o - kOptions)] : nullptr;
}

std::vector<OptionInfo> options() {
  std::vector<OptionInfo> out;
  for (const Option& o : kOptions)
    if (o.kind != Kind::HelpLine) out.push_back({o.key, o.use});
  return out;
}

int aminoacid(std::string_view text) {
  const std::string_view names(kAminoAcids);
  const size_t at = names.find(text);
  return at == std::string_view::npos ? -1 : static_cast<int>(at / 4);
}

std::string aminoacidname(int k) {
  if (k < 0 || k >= kAminoAcidCount) return "";
  return std::string(kAminoAcids + 4 * k, 3);
}

std::vector<ParamProblem> checkparams(const Params& p) {
  std::vector<ParamProblem> out;
  auto bad = [&](const Option& o, std::string message) {
    out.push_back({o.key, std::move(message)});
  };
  for (const Option& o : kOptions) {
    switch (o.kind) {
      case Kind::Int:
        if (!passes(o, p.*o.ifield)) bad(o, allowed(o));
        break;
      case Kind::Real:
        if (!std::isfinite(p.*o.dfield) || !passes(o, p.*o.dfield)) bad(o, allowed(o));
        break;
      case Kind::Append:
      case Kind::Simple: {
        const int v = o.ifield ? p.*o.ifield : p.append;
        if (v != 0 && v != 1) bad(o, std::string(o.what) + ", 0 or 1");
        break;
      }
      case Kind::Amino: {
        const int v = p.*o.ifield;
        const int slot = o.ifield == &Params::aacid ? 0 : o.ifield == &Params::aacid2 ? 1 : 2;
        const double c = p.aaconc[slot];
        if (v < -1 || v >= kAminoAcidCount)
          bad(o, std::string(o.what) + ", none or one of " + kAminoAcids);
        else if (!std::isfinite(c) || (c < 0 && c != -1) || (v < 0 && c >= 0))
          bad(o, std::string(o.what) + ": its own concentration is a number >= 0");
        break;
      }
      case Kind::Exclude: {
        bool good = p.nex >= 0 && p.nex <= kMaxExcluded;
        for (int k = 0; good && k < p.nex; ++k)
          good = p.exstart[k] >= 1 && p.exstart[k] <= p.exend[k] && p.exend[k] <= kMaxSeq;
        if (!good)
          bad(o, strf("excluded segments pos1,len1,...: at most %d, each inside 1..%d",
                      kMaxExcluded, kMaxSeq));
        break;
      }
      case Kind::Qfactor:
        if (!std::isfinite(p.qf) || !(p.qf > 0)) bad(o, std::string(o.what) + ", above 0");
        break;
      case Kind::HelpLine:
        break;
    }
  }
  // Without any amino acid the ribosome rate is undefined.
  if (p.conc + p.conc0 == 0)
    out.push_back({"", "-C0 with -CZ0: the ribosome's rate at a regulating codon is undefined"});
  for (int k = 0; k < 3; ++k)
    if (p.aaconc[k] >= 0 && p.aaconc[k] + p.conc0 == 0)
      out.push_back({"", strf("-D%s:0 with -CZ0: the ribosome's rate at a regulating codon is "
                              "undefined",
                              k == 0   ? ""
                              : k == 1 ? "2"
                                       : "3")});
  if (p.RT != p.kelvin * 0.001986)
    out.push_back({"", "the energy unit RT is not the temperature's (kelvin * 0.001986)"});
  return out;
}

namespace {

// The message of p's problem with option o; empty when there is none.
std::string problemof(const Params& p, const Option& o) {
  for (const ParamProblem& q : checkparams(p))
    if (q.key == o.key) return q.message;
  return "";
}

// What the parser makes of one option argument: why it is refused (empty:
// it is taken) and what is worth a warning.
struct Verdict {
  std::string why;
  std::string warning;
};

// The value text as typed, when the number read from it is not all of it.
std::string notanumber(std::string_view typed, const std::string& read) {
  std::string text = "\"";
  text.append(typed).append("\" is not a number; read as ").append(read);
  return text;
}

// The value of a refused option with the note on its text.
std::string withnote(std::string why, const std::string& note) {
  return note.empty() ? why : why + " (" + note + ")";
}

// The -X list "pos1,len1,...": replaces any earlier list. A start of 0 (or
// no number) ends it; an error ends it too, keeping the pairs before it.
// `t` is left where reading stopped.
bool exclude(Params& p, const Option& o, const char*& t, std::string& why) {
  p.nex = 0;
  for (int k = 0; k < kMaxExcluded; ++k) p.exstart[k] = p.exend[k] = 0;
  while (p.nex < kMaxExcluded) {
    int32_t start = 0, len = 0;
    if (!readint(t, start)) {
      why = "excluded segments: a start does not fit 32 bits";
      return false;
    }
    if (start == 0) return true;
    if (*t != ',') {
      why = "excluded segments are pos1,len1,...: a comma follows each start";
      return false;
    }
    ++t;
    if (!readint(t, len)) {
      why = "excluded segments: a length does not fit 32 bits";
      return false;
    }
    const int k = p.nex;
    p.exstart[k] = start;
    p.exend[k] = static_cast<int>(std::min<int64_t>(int64_t{start} + len - 1, kMaxSeq + 1));
    ++p.nex;
    why = problemof(p, o);
    if (!why.empty()) {
      p.exstart[k] = p.exend[k] = 0;
      --p.nex;
      return false;
    }
    if (*t != ',') return true;
    ++t;
  }
  return true;
}

// Applies one option; the record is as it was when it is refused, but for
// a keepbad option's value. `value` is the upper-cased text after the key,
// `typed` the same text as it was given.
Verdict apply(Params& p, const Option& o, const char* value, std::string_view arg) {
  const std::string_view typed = arg.substr(1 + std::strlen(o.key));
  Verdict v;
  Params trial = p;
  switch (o.kind) {
    case Kind::Int: {
      const char* t = value;
      int32_t n = 0;
      if (!readint(t, n)) {
        v.why = std::string(o.what) + ": the number does not fit 32 bits";
        return v;
      }
      const std::string note = t != value && !*t ? "" : notanumber(typed, strf("%d", n));
      trial.*o.ifield = n;
      v.why = problemof(trial, o);
      if (v.why.empty() || o.keepbad) p.*o.ifield = n;
      if (v.why.empty() && !note.empty())
        v.warning = std::string(arg) + ": " + note;
      else
        v.why = withnote(v.why, note);
      return v;
    }
    case Kind::Real:
    case Kind::Qfactor: {
      const char* t = value;
      double x = 0;
      if (!readreal(t, x)) {
        v.why = std::string(o.what) + ": the number is too large";
        return v;
      }
      const std::string note = t != value && !*t ? "" : notanumber(typed, strf("%g", x));
      if (o.kind == Kind::Real) {
        trial.*o.dfield = x;
      } else if (x != 0) {
        // 0 changes nothing; a positive value also sets the q-factor bit.
        trial.qf = x;
        trial.rateformula |= 2;
      }
      v.why = problemof(trial, o);
      if (!v.why.empty()) {
        v.why = withnote(v.why, note);
        return v;
      }
      p = trial;
      if (!note.empty()) v.warning = std::string(arg) + ": " + note;
      return v;
    }
    case Kind::Append:
      if (*value)
        v.why = "-A takes no value";
      else
        p.append = 1;
      return v;
    case Kind::Simple:
      p.*o.ifield = 1;
      return v;
    case Kind::Amino: {
      const int slot = o.ifield == &Params::aacid ? 0 : o.ifield == &Params::aacid2 ? 1 : 2;
      // NONE: no amino acid in this slot (for -D2 and -D3 the same as not
      // giving them).
      if (std::strcmp(value, "NONE") == 0) {
        p.*o.ifield = -1;
        p.aaconc[slot] = -1;
        return v;
      }
      // name:conc, the slot's own concentration: wholly a number.
      std::string name(value);
      double own = -1;
      if (const size_t colon = name.find(':'); colon != std::string::npos) {
        const char* t = value + colon + 1;
        double x = 0;
        if (!readreal(t, x) || t == value + colon + 1 || *t) {
          v.why = "the concentration after the colon is not a number";
          return v;
        }
        name.resize(colon);
        if (x < 0) {
          v.why = "the concentration after the colon is below 0";
          return v;
        }
        if (name == "NONE") {
          v.why = "NONE takes no concentration";
          return v;
        }
        trial.aaconc[slot] = x;
        trial.*o.ifield = 0;
        v.why = problemof(trial, o);
        if (!v.why.empty()) return v;
        own = x;
      }
      const int k = aminoacid(name);
      if (k < 0) {
        v.why = "no amino acid name holds \"" + std::string(typed) + "\" (" + kAminoAcids + ")";
        return v;
      }
      p.*o.ifield = k;
      p.aaconc[slot] = own;
      const size_t at = std::string_view(kAminoAcids).find(name);
      if (name.empty() || at % 4 != 0 || name.size() > 3)
        v.warning =
            std::string(arg) + " selects " + aminoacidname(k) + "; give the three-letter name";
      return v;
    }
    case Kind::Exclude: {
      const char* t = value;
      if (exclude(p, o, t, v.why) && *t)
        v.warning = std::string(arg) + ": the list ends before \"" +
                    std::string(typed.substr(static_cast<size_t>(t - value))) +
                    "\", which is ignored";
      return v;
    }
    case Kind::HelpLine:
      break;
  }
  v.why = "no such option";
  return v;
}

// Whether `word`, given after the option's letters and a blank, looks like
// the value the option reads ("-D LEU", "-I 20000").
bool looksvalue(const Option& o, const char* word) {
  switch (o.kind) {
    case Kind::Amino: {
      std::string up(word);
      for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return up.size() <= 3 && aminoacid(up) >= 0;
    }
    case Kind::Int:
    case Kind::Real:
    case Kind::Exclude:
    case Kind::Qfactor: {
      const char* t = word + (*word == '+' || *word == '-');
      return isdigitc(*t) || (*t == '.' && isdigitc(t[1]));
    }
    default:
      return false;
  }
}

// The built-in default as the help line shows it.
std::string shown(const Option& o, const Params& d) {
  const double x = o.dfield ? d.*o.dfield : d.qf;
  switch (o.shown) {
    case Shown::None:
      return "";
    case Shown::Int:
      return strf("%d", d.*o.ifield);
    case Shown::F53:
      return strf("%5.3f", x);
    case Shown::F64:
      return strf("%6.4f", x);
    case Shown::F52:
      return strf("%5.2f", x);
    case Shown::F51:
      return strf("%5.1f", x);
    case Shown::F3:
      return strf("%.3f", x);
    case Shown::F2:
      return strf("%.2f", x);
    case Shown::F1:
      return strf("%.1f", x);
    case Shown::E73:
      return strf("%7.3e", x);
    case Shown::Amino:
      return strf("%.3s", kAminoAcids + 4 * d.aacid);
    case Shown::MaxExcluded:
      return strf("%d", kMaxExcluded);
  }
  return "";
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
void derive(std::string& name, const std::string& stem, const char* suffix, int& errors,
            FILE* errout) {
  std::string full = stem + suffix;
  if (full.size() > kMaxFileName) {
    outf(errout, "%s: the derived file name is longer than %zu characters\n", full.c_str(),
         kMaxFileName);
    ++errors;
  } else {
    name = full;
  }
}

}  // namespace

// ------------------------------------------------------------------ parseargs

int parseargs(Params& p, int argc, const char* const* argv, FILE* console, Clock now,
              FILE* errout) {
  if (argc <= 1 || !argv[1] || helprequest(argv[1])) {
    printhelp(console);
    return -1;
  }

  int errors = 0;
  int names = 0;
  auto refuse = [&](const char* arg, const std::string& why) {
    outf(errout, "%s: %s\n", arg, why.c_str());
    ++errors;
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg) continue;
    size_t len = std::strlen(arg);
    if (isoption(arg)) {
      if (len > kMaxArgument) {
        refuse(arg, strf("longer than %zu characters", kMaxArgument));
        continue;
      }
      std::string up(arg);
      for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const Option* o = lookup(up.c_str() + 1);
      if (!o) {
        const bool conventional =
            std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--version") == 0;
        refuse(arg, conventional ? "taken only as the first argument"
                                 : "no such option (tolvane -h lists them)");
        continue;
      }
      const size_t keylen = std::strlen(o->key);
      Verdict v = apply(p, *o, up.c_str() + 1 + keylen, arg);
      // "-D LEU": the value was meant to follow, but is a file name.
      const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
      if (up.size() == 1 + keylen && next && !isoption(next) && looksvalue(*o, next))
        v.warning = strf(
            "%s %s: the value follows the option letters directly (%s%s): \"%s\" "
            "is read as a file name",
            arg, next, arg, next, next);
      if (!v.why.empty()) {
        if (o->ifield == &Params::minhelix && up.size() == 2)
          v.why += "; -h asks for the help text only as the first argument";
        refuse(arg, v.why);
      }
      if (!v.warning.empty()) outf(errout, "warning: %s\n", v.warning.c_str());
      continue;
    }
    if (names >= 2) {
      outf(console, "Extra name \"%s\" in arguments\n\n", arg);
      refuse(arg, "a third file name (tolvane takes infile and outfile)");
      continue;
    }
    // A name keeps its place (first: input, second: report) even when it is
    // too long to be taken.
    std::string& slot = names++ == 0 ? p.infile : p.outfile;
    if (len > kMaxFileName) {
      refuse(arg, strf("a file name longer than %zu characters", kMaxFileName));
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
    if (p.outfile.empty()) derive(p.outfile, stem, ".out", errors, errout);
    if (p.eqmode() || p.html != 0) derive(p.htmlfile, stem, ".html", errors, errout);
  }

  // The combinations; each option's own range was checked where it was read.
  for (const ParamProblem& q : checkparams(p))
    if (q.key.empty()) {
      outf(errout, "%s\n", q.message.c_str());
      ++errors;
    }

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
  for (const Option& o : kOptions) {
    const std::string_view line(o.help);
    const size_t at = line.find("{}");
    if (at == std::string_view::npos) {
      outf(f, "%s\n", o.help);
      continue;
    }
    outf(f, "%.*s%s%s\n", static_cast<int>(at), o.help, shown(o, d).c_str(), o.help + at + 2);
  }
}

}  // namespace tolvane
