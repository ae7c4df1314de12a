// Leader records: FASTA or single-line sequence files, checked with the
// program's own rules before anything is simulated.
//
// Sections: the record; reading; amino-acid tags; the leader peptide.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::sweep {

// What went wrong.
enum class Problem {
  input,       // a file, a record, a leader that cannot be simulated
  usage,       // an option or a combination of options
  simulation,  // a simulation ended with an error
  nomemory,    // memory ran out
};

// A bad input, a bad option or a failed simulation: what() is the one-line
// message the tool prints (without the program name).
class SweepError : public std::runtime_error {
 public:
  explicit SweepError(const std::string& message, Problem p = Problem::input)
      : std::runtime_error(message), problem(p) {}
  Problem problem;
};

struct Record {
  std::string name;             // first word of the FASTA header, or the file's stem
  std::string letters;          // the sequence as read (checked: a c g t u, 1..299 letters)
  std::vector<std::string> aa;  // regulating amino acids from "aa=", upper case; empty = none
  std::string file;             // where it came from ("-" for standard input)
  int index = 0;                // 1-based record number in its file
};

// Reads every record of one text. FASTA when the first line that is not
// blank starts with '>': several records, wrapped lines, either case, T or
// U, blank lines, "\r\n" line ends, "aa=NAME[,NAME[,NAME]]" in the header.
// A header holding a control byte, a tab or a byte that is not UTF-8 is
// refused (names go into tables, terminals and plots).
// Otherwise the single-line file of tolvane: the sequence on the first
// line, nothing but blank lines after it. `file` names the text in
// messages. Throws SweepError naming file, record and position.
std::vector<Record> readrecords(std::string_view text, const std::string& file);
// The largest input file read (the genome's leaders take a few MB).
inline constexpr size_t kMaxInputBytes = 256u << 20;

// One record from a name and letters given apart (by a front end), checked
// as the reader checks a FASTA record: the name one word of printable
// UTF-8, the letters tolvane's. Throws SweepError naming `file` and `index`.
Record makerecord(const std::string& name, const std::string& letters, const std::string& file,
                  int index);

// Reads the file at path ("-" is standard input) with readrecords; refuses
// a file larger than kMaxInputBytes.
std::vector<Record> readfasta(const std::string& path);
// Reads several files in order; a record name met twice is an error.
std::vector<Record> readinputs(const std::vector<std::string>& paths);

// Text as messages show it: printable ASCII as it is, every other byte as
// \xNN.
std::string visible(std::string_view text);

// Parses "THR,ILE" (case-insensitive) into full upper-case names: one to
// three of the twenty names, no repeats. Throws SweepError(what it found).
std::vector<std::string> parseaminoacids(std::string_view list);

}  // namespace tolvane::sweep
