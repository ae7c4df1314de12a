// Leader records: reading FASTA and single-line files, the amino-acid tags
// of the headers.
//
// Sections: helpers; readrecords; files; amino acids.
#include "sweep/records.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>

#include "common/params.h"
#include "driver/options.h"
#include "driver/simulation.h"

#include "sweep/grid.h"

namespace tolvane::sweep {
namespace {

// ------------------------------------------------------------------- helpers

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Both trims return a view into the same text, so the caller must keep that text alive.
std::string_view trimright(std::string_view s) {
  while (!s.empty() && isblank(s.back())) s.remove_suffix(1);
  return s;
}
std::string_view trim(std::string_view s) {
  s = trimright(s);
  while (!s.empty() && isblank(s.front())) s.remove_prefix(1);
  return s;
}

// A character as the messages show it: itself when printable, else \xNN.
std::string shown(char c) {
  // Without the cast a byte such as 0xE9 could be negative and print as more than two hex digits.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f) return std::string(1, c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", u);
  return buf;
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// The lines of a text, each without its "\n"; a last line without a
// newline counts, an empty text has none.
std::vector<std::string_view> splitlines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) nl = text.size();
    out.push_back(text.substr(at, nl - at));
    // Steps over the newline. "a\nb" and "a\nb\n" both give two lines: in the second, at then
    // equals the size and the loop ends without an empty third line. "\n\n" gives two empty lines.
    at = nl + 1;
  }
  return out;
}

// A name for the record of a single-line file: the file name without its
// folders and its last extension ("examples/trpL.seq" gives "trpL").
std::string stem(const std::string& file) {
  if (file == "-") return "stdin";
  std::string base =
      file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
  size_t dot = base.rfind('.');
  // A dot in first place is part of the name, so ".seq" stays ".seq". A path that ends in a slash
  // leaves no base, and the whole path is used.
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base.empty() ? file : base;
}

struct Pending {
  Record rec;
  // Grows in step with rec.letters, so the letter at index k came from line lineof[k]. check()
  // reads it only for FASTA input.
  std::vector<int> lineof;  // input line of each letter, for messages
  int headerline = 0;
};

// The common start of messages about a record. It puts the name in as it stands, so call it only
// once the name has been set and passed badbyte().
std::string where(const Record& r) {
  return r.file + ": record " + std::to_string(r.index) + " \"" + r.name + "\"";
}

// tolvane's checks, in tolvane's order: the length, then each letter.
void check(const Pending& p, bool fasta) {
  const Record& r = p.rec;
  const int n = static_cast<int>(r.letters.size());
  if (n == 0)
    throw SweepError(where(r) + ": empty sequence" +
                     (fasta ? " (no sequence lines after the header)" : ""));
  if (n > kMaxSeq)
    throw SweepError(where(r) + ": Too long input sequence (" + std::to_string(n) +
                     " letters, at most " + std::to_string(kMaxSeq) + ")");
  // tolvane's own rule for the letters
  if (const int at = badletter(r.letters); at > 0) {
    // badletter() counts from 1, and 0 or less means that no letter is bad; the vectors count from
    // 0.
    const auto k = static_cast<size_t>(at - 1);
    std::string msg = where(r) + ": Invalid nucleotide '" + shown(r.letters[k]) + "' at position " +
                      std::to_string(at);
    if (fasta) msg += " (line " + std::to_string(p.lineof[k]) + ")";
    throw SweepError(msg);
  }
}

// The first byte of a header that cannot stand in a name, a table or a
// plot: a control byte, a tab, or a byte that is not UTF-8. Its offset in
// the line, or npos.
size_t badbyte(std::string_view line, std::string& what) {
  // Goes forward one whole character at a time, so a bad sequence is reported at its lead byte
  // even when a later byte is the wrong one. what is set only when an offset is returned.
  for (size_t k = 0; k < line.size();) {
    const auto u = static_cast<unsigned char>(line[k]);
    if (u == '\t') {
      what = "a tab";
      return k;
    }
    if (u < 0x20 || u == 0x7f) {
      what = "the control byte " + shown(line[k]);
      return k;
    }
    if (u < 0x80) {
      ++k;
      continue;
    }
    // UTF-8: a lead byte and its continuation bytes, shortest form, no
    // surrogates, at most U+10FFFF
    size_t len = u >= 0xC2 && u <= 0xDF ? 2 : u >= 0xE0 && u <= 0xEF ? 3 : u >= 0xF0 && u <= 0xF4 ? 4 : 0;
    // Tested before the continuation bytes are read, so a character cut off at the end of the line
    // is refused without reading past it.
    bool ok = len != 0 && k + len <= line.size();
    for (size_t j = 1; ok && j < len; ++j)
      ok = (static_cast<unsigned char>(line[k + j]) & 0xC0) == 0x80;
    if (ok && len == 3) {
      const auto b = static_cast<unsigned char>(line[k + 1]);
      // The second byte settles the range: E0 9F would be an overlong form, and ED A0 starts the
      // surrogates at U+D800.
      ok = !(u == 0xE0 && b < 0xA0) && !(u == 0xED && b >= 0xA0);
    }
    if (ok && len == 4) {
      const auto b = static_cast<unsigned char>(line[k + 1]);
      // F0 8F would be an overlong form, and F4 90 would start at U+110000, past the last code
      // point.
      ok = !(u == 0xF0 && b < 0x90) && !(u == 0xF4 && b >= 0x90);
    }
    if (!ok) {
      what = "the byte " + shown(line[k]) + ", which is not UTF-8";
      return k;
    }
    k += len;
  }
  return std::string_view::npos;
}

// Fills in the name and the amino acids of p.rec from a line that starts with '>' and is already
// trimmed on the right. p.rec.file and p.rec.index must be set before, as the messages use them.
// Bytes are checked first, so every later message can show the name as it is.
void header(Pending& p, std::string_view line, int lineno, const std::string& file) {
  std::string what;
  if (const size_t at = badbyte(line, what); at != std::string_view::npos)
    throw SweepError(file + ": record " + std::to_string(p.rec.index) + ": line " +
                     std::to_string(lineno) + ": the header holds " + what + " (column " +
                     std::to_string(at + 1) + "): names must be printable text");
  std::string_view rest = line.substr(1);
  std::vector<std::string_view> words;
  size_t at = 0;
  // Blanks after '>' are skipped, so "> trpL aa=Trp" and ">trpL aa=Trp" give the same words.
  while (at < rest.size()) {
    while (at < rest.size() && isblank(rest[at])) ++at;
    size_t end = at;
    while (end < rest.size() && !isblank(rest[end])) ++end;
    if (end > at) words.push_back(rest.substr(at, end - at));
    at = end;
  }
  if (words.empty())
    throw SweepError(file + ": line " + std::to_string(lineno) +
                     ": a record header needs a name after '>'");
  p.rec.name = std::string(words[0]);
  bool tagged = false;
  // Starts at the second word: the first is the name even if it looks like a tag. Words other than
  // aa= are free description and are ignored, and the tag may be in either case.
  for (size_t k = 1; k < words.size(); ++k) {
    std::string_view w = words[k];
    if (w.size() < 3 || upper(w.substr(0, 3)) != "AA=") continue;
    if (tagged) throw SweepError(where(p.rec) + ": more than one aa= tag");
    tagged = true;
    try {
      p.rec.aa = parseaminoacids(w.substr(3));
    } catch (const SweepError& e) {
      throw SweepError(where(p.rec) + ": aa= tag: " + e.what());
    }
  }
}

}  // namespace

// -------------------------------------------------------------- readrecords

std::vector<Record> readrecords(std::string_view text, const std::string& file) {
  // A UTF-8 byte order mark would otherwise hide a '>' at the start and make a FASTA file look
  // like a single-line one.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::vector<std::string_view> lines = splitlines(text);
  size_t first = 0;
  while (first < lines.size() && trim(lines[first]).empty()) ++first;
  // Also true of an empty text, which has no lines at all.
  if (first == lines.size()) throw SweepError(file + ": no sequence in the file");

  std::vector<Record> out;
  // front() is valid because this line has something other than blanks in it. A '>' after leading
  // blanks does not count as a header.
  if (lines[first].front() != '>') {
    // tolvane's own file: the first line, without its line end.
    std::string_view seq = lines[0];
    // Only the "\r" of a Windows line end goes. Other blanks stay among the letters and count in
    // the length and in positions.
    if (!seq.empty() && seq.back() == '\r') seq.remove_suffix(1);
    for (size_t k = 1; k < lines.size(); ++k) {
      if (!trim(lines[k]).empty())
        throw SweepError(file + ": line " + std::to_string(k + 1) +
                         ": text after the sequence line (a sequence on several lines needs a "
                         "FASTA header line \">name\" before it)");
    }
    Pending p;
    p.rec = Record{stem(file), std::string(seq), {}, file, 1};
    check(p, false);
    out.push_back(std::move(p.rec));
    return out;
  }

  Pending cur;
  bool open = false;
  for (size_t k = first; k < lines.size(); ++k) {
    const int lineno = static_cast<int>(k) + 1;
    std::string_view line = trimright(lines[k]);
    if (!line.empty() && line.front() == '>') {
      // A record is complete only when the next header or the end of the text is reached, so it is
      // checked and stored here, and the last one after the loop.
      if (open) {
        check(cur, true);
        out.push_back(std::move(cur.rec));
      }
      cur = Pending{};
      cur.rec.file = file;
      // The record before has just been stored, so the index counts from 1 over the file: with two
      // in out, this is record 3.
      cur.rec.index = static_cast<int>(out.size()) + 1;
      cur.headerline = lineno;
      header(cur, line, lineno, file);
      open = true;
      continue;
    }
    // Lines of one record are joined with blanks at their right end dropped; a blank inside a line
    // or at its start is kept as a letter for check() to see. An empty line adds nothing.
    for (char c : line) {
      cur.rec.letters.push_back(c);
      cur.lineof.push_back(lineno);
      // Enough to know it is too long; the letters are not looked at then.
      if (cur.rec.letters.size() > 100000) break;
    }
  }
  // The first line looked at was a header, so there is always a record open here.
  check(cur, true);
  out.push_back(std::move(cur.rec));
  return out;
}

// Makes a record from parts given separately, under the same rules as one that is read: the name
// must be what header() could have taken as its first word, and the letters pass check(). The
// amino acids are left empty for the caller.
Record makerecord(const std::string& name, const std::string& letters, const std::string& file,
                  int index) {
  Pending p;
  p.rec = Record{name, letters, {}, file, index};
  std::string what;
  if (name.empty())
    throw SweepError(file + ": record " + std::to_string(index) + ": the name is empty");
  // This message needs visible(), since the name holds a byte that cannot be printed. The next one
  // can show the name as it is, because badbyte() has passed it.
  if (const size_t at = badbyte(name, what); at != std::string_view::npos)
    throw SweepError(file + ": record " + std::to_string(index) + " \"" + visible(name) +
                     "\": the name holds " + what + ": names must be printable text");
  // Only a space needs looking for: tabs and carriage returns were refused above. front() is valid
  // because an empty name was too.
  if (name.find(' ') != std::string::npos || name.front() == '>')
    throw SweepError(file + ": record " + std::to_string(index) + " \"" + name +
                     "\": a name is one word (no spaces, no leading '>'; the amino acids go in "
                     "aa=)");
  for (size_t k = 0; k < letters.size(); ++k) p.lineof.push_back(1);
  check(p, false);
  return std::move(p.rec);
}

// -------------------------------------------------------------------- files

std::vector<Record> readfasta(const std::string& path) {
  const std::string tooLarge = path + ": larger than " + std::to_string(kMaxInputBytes) +
                               " bytes: not a file of leaders";
  std::string text;
  if (path == "-") {
    char buf[65536];
    // The last, short read sets the fail state but still delivers bytes, so gcount() decides
    // whether there is something to add. The next read gives 0 and ends the loop.
    while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
      text.append(buf, static_cast<size_t>(std::cin.gcount()));
      // Checked after each block, so endless input stops within one block of the limit instead of
      // filling memory.
      if (text.size() > kMaxInputBytes) throw SweepError("-: larger than " +
                                                          std::to_string(kMaxInputBytes) +
                                                          " bytes: not a file of leaders");
    }
    // The end of input also leaves the stream in a fail state; only bad() means a real read error.
    if (std::cin.bad()) throw SweepError("-: cannot read standard input");
    return readrecords(text, path);
  }
  struct stat st {};
  // On Linux fopen can open a folder for reading and only the read fails, so it is caught here
  // with a clearer message.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw SweepError(path + ": cannot open (it is a folder)");
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw SweepError(path + ": cannot open (" + std::strerror(errno) + ")");
  char buf[65536];
  size_t n;
  bool large = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    text.append(buf, n);
    if (text.size() > kMaxInputBytes) {
      large = true;
      break;
    }
  }
  // Read before fclose(), after which the stream may not be used. Both errors are thrown only once
  // the file is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (large) throw SweepError(tooLarge);
  if (failed) throw SweepError(path + ": cannot read");
  return readrecords(text, path);
}

std::vector<Record> readinputs(const std::vector<std::string>& paths) {
  std::vector<Record> all;
  // From a name to its record's position in all. A position stays valid when the vector grows; a
  // pointer or reference would not.
  std::map<std::string, size_t> seen;
  // The first pass would use up the input and leave the second nothing.
  if (std::count(paths.begin(), paths.end(), "-") > 1)
    throw SweepError("-: standard input can be read only once");
  for (const std::string& path : paths) {
    for (Record& r : readfasta(path)) {
      // all.size() is the position the record gets from the push_back below. Names must be unique
      // over all the files together, and case counts: "trpL" and "TRPL" are two names.
      auto [it, fresh] = seen.emplace(r.name, all.size());
      if (!fresh) {
        const Record& was = all[it->second];
        throw SweepError(where(r) + ": duplicate record name (also record " +
                         std::to_string(was.index) + " of " + was.file + ")");
      }
      all.push_back(std::move(r));
    }
  }
  return all;
}

// Works byte by byte, so a letter outside ASCII appears as its bytes: "é" in UTF-8 becomes
// \xC3\xA9.
std::string visible(std::string_view text) {
  std::string out;
  for (char c : text) out += shown(c);
  return out;
}

// -------------------------------------------------------------- amino acids

std::vector<std::string> parseaminoacids(std::string_view list) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    // An empty list or a comma at the end still gives one empty item, which is refused below as an
    // unknown amino acid. at can equal the size then, which substr() allows.
    size_t comma = list.find(',', at);
    std::string item = upper(trim(
        list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
    // NAME or NAME:CONC, the amino acid's own concentration (tolvane's -D<name>:<conc>)
    const size_t colon = item.find(':');
    const std::string name = item.substr(0, colon);
    // NONE: no amino acid regulates the leader (tolvane's -DNONE); it stands alone
    if (name == "NONE") {
      if (!out.empty() || comma != std::string_view::npos)
        throw SweepError("none means no regulating amino acid: it stands alone");
      return {name};
    }
    // A whole three-letter name of tolvane's list.
    const int index = name.size() == 3 ? aminoacid(name) : -1;
    // The name at the index is compared with the text again, so that only an exact match is
    // accepted, however aminoacid() searches.
    if (index < 0 || aminoacidname(index) != name)
      throw SweepError("unknown amino acid \"" + visible(name) +
                       "\" (three-letter names: " + kAminoAcids + ")");
    std::string entry = name;
    if (colon != std::string::npos) {
      const std::string text = item.substr(colon + 1);
      // strtod alone would also take "INF", "NAN" and hexadecimal, so the characters are limited
      // first. A small e is already a capital here.
      const bool plain =
          !text.empty() && text.find_first_not_of("0123456789.E+-") == std::string::npos;
      char* end = nullptr;
      const double c = plain ? std::strtod(text.c_str(), &end) : -1;
      // The end must be reached, so "1-2" fails although strtod reads its 1. "1E999" overflows to
      // infinity and fails isfinite().
      if (!plain || end != text.c_str() + text.size() || !std::isfinite(c) || c < 0)
        throw SweepError(name + ":" + visible(text) +
                         ": the concentration after the colon must be a number, 0 or more");
      entry.append(":").append(decimal(c));
    }
    // Only the part before the colon is compared, so "trp:1,trp:2" is a repeat despite the two
    // concentrations.
    for (const std::string& o : out)
      if (o.substr(0, o.find(':')) == name) throw SweepError(name + " is given twice");
    out.push_back(entry);
    if (out.size() > 3) throw SweepError("more than three amino acids");
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return out;
}

}  // namespace tolvane::sweep
