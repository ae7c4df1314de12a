// Reading leader records: the accepted forms, and one message for each kind
// of bad input.
#include "sweep/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/simfixture.h"

namespace tolvane::sweep {
namespace {

// Checks how leader text becomes records and which message bad text gives. The first tests feed
// strings straight to readrecords, where the file argument serves as the label in messages and as
// the source of a name when there is no header. This helper turns a refusal into its text, so a
// table can pair inputs with exact messages. The last test goes through readinputs with files on
// disk, where names must also be unique across files.
std::string message(const std::string& text, const std::string& file) {
  try {
    (void)readrecords(text, file);
  } catch (const SweepError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(SweepRecords, FastaInAllItsUsualForms) {
  // UTF-8 names are fine
  const std::vector<Record> utf = readrecords(">caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\xa7\xac\nacg\n", "u.fa");
  // The name ends at the first space; the dash and the symbol after it belong to the description
  // and are read without complaint.
  ASSERT_EQ(utf.size(), 1u);
  EXPECT_EQ(utf[0].name, "caf\xc3\xa9");
  // One text gathers the harmless variations: a byte order mark, blank lines before, inside and
  // after records, both line endings, trailing spaces, lower-case amino acids and a description
  // after the tag.
  const std::string text =
      "\xEF\xBB\xBF\n\n>trpL aa=trp the trp leader\r\nACGU\r\nacgt  \r\n\r\n"
      ">thrL  aa=THR,ile:2.50\nAAA\n\nccc\n>plain\nu\n>free aa=none\na\n";
  const std::vector<Record> r = readrecords(text, "x.fa");
  ASSERT_EQ(r.size(), 4u);
  // The explicit none is stored as an entry, unlike the empty list of a record without a tag,
  // which is free to take a default later.
  EXPECT_EQ(r[3].aa, (std::vector<std::string>{"NONE"}));  // no regulating amino acid
  EXPECT_EQ(r[0].name, "trpL");
  // Lines are joined with their letters as typed: neither the case nor U against T is changed
  // here.
  EXPECT_EQ(r[0].letters, "ACGUacgt");
  EXPECT_EQ(r[0].aa, (std::vector<std::string>{"TRP"}));
  EXPECT_EQ(r[1].name, "thrL");
  EXPECT_EQ(r[1].letters, "AAAccc");
  // The amino acid is put in capitals and its concentration rewritten in short form, 2.50 becoming
  // 2.5.
  EXPECT_EQ(r[1].aa, (std::vector<std::string>{"THR", "ILE:2.5"}));  // ILE's own concentration
  EXPECT_EQ(r[2].name, "plain");
  EXPECT_EQ(r[2].letters, "u");
  EXPECT_TRUE(r[2].aa.empty());
  EXPECT_EQ(r[2].file, "x.fa");
  // Records are numbered from 1, the count that the error messages use.
  EXPECT_EQ(r[2].index, 3);
}

TEST(SweepRecords, SingleLineFileAsTolvaneReadsIt) {
  const std::vector<Record> r = readrecords("acgu\r\n\n  \n", "dir/trp.seq");
  ASSERT_EQ(r.size(), 1u);
  // Without a header the name comes from the file name, less its folder and extension; a lone dash
  // gives "stdin".
  EXPECT_EQ(r[0].name, "trp");
  EXPECT_EQ(r[0].letters, "acgu");
  EXPECT_EQ(readrecords("acgt", "-")[0].name, "stdin");
  // 299 letters are the longest sequence accepted; the table below refuses 300, both on one line
  // and as two lines of 150.
  EXPECT_EQ(readrecords(std::string(299, 'a'), "long")[0].letters.size(), 299u);
}

TEST(SweepRecords, EachBadInputHasItsMessage) {
  const std::string names =
      "(three-letter names: ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU LYS MET PHE PRO SER TRP "
      "THR TYR VAL)";
  struct Case {
    std::string text, file, message;
  };
  const std::vector<Case> cases = {
      {"", "x.fa", "x.fa: no sequence in the file"},
      {"\n \r\n", "x.fa", "x.fa: no sequence in the file"},
      {">a\nacgx\n", "x.fa", "x.fa: record 1 \"a\": Invalid nucleotide 'x' at position 4 (line 2)"},
      {">a\nacg\n>b\nac\nga N\n", "x.fa",
       "x.fa: record 2 \"b\": Invalid nucleotide ' ' at position 5 (line 5)"},
      {">a\n" + std::string(150, 'a') + "\n" + std::string(150, 'c') + "\n", "x.fa",
       "x.fa: record 1 \"a\": Too long input sequence (300 letters, at most 299)"},
      {">a\n\n>b\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": empty sequence (no sequence lines after the header)"},
      {">\nacg\n", "x.fa", "x.fa: line 1: a record header needs a name after '>'"},
      {">a aa=XYZ\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": aa= tag: unknown amino acid \"XYZ\" " + names},
      {">a aa=\nacg\n", "x.fa", "x.fa: record 1 \"a\": aa= tag: unknown amino acid \"\" " + names},
      {">a aa=HIS aa=TRP\nacg\n", "x.fa", "x.fa: record 1 \"a\": more than one aa= tag"},
      {">a aa=HIS,his\nacg\n", "x.fa", "x.fa: record 1 \"a\": aa= tag: HIS is given twice"},
      {">a aa=HIS,his:2\nacg\n", "x.fa", "x.fa: record 1 \"a\": aa= tag: HIS is given twice"},
      {">a aa=THR,ILE:x\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": aa= tag: ILE:X: the concentration after the colon must be a "
       "number, 0 or more"},
      {">a aa=ILE:-1\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": aa= tag: ILE:-1: the concentration after the colon must be a "
       "number, 0 or more"},
      {">a aa=ILE:1e999\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": aa= tag: ILE:1E999: the concentration after the colon must be a "
       "number, 0 or more"},
      {">a aa=ILE:2x\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": aa= tag: ILE:2X: the concentration after the colon must be a "
       "number, 0 or more"},
      {">a aa=none,TRP\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": aa= tag: none means no regulating amino acid: it stands alone"},
      {">a aa=TRP,none\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": aa= tag: none means no regulating amino acid: it stands alone"},
      {">a aa=ALA,ARG,ASN,ASP\nacg\n", "x.fa",
       "x.fa: record 1 \"a\": aa= tag: more than three amino acids"},
      {"acgt\nacgt\n", "p.seq",
       "p.seq: line 2: text after the sequence line (a sequence on several lines needs a FASTA "
       "header line \">name\" before it)"},
      {"acg t\n", "p.seq", "p.seq: record 1 \"p\": Invalid nucleotide ' ' at position 4"},
      {std::string("ac\0g", 4), "p.seq",
       "p.seq: record 1 \"p\": Invalid nucleotide '\\x00' at position 3"},
      {std::string(300, 'g') + "\n", "p.seq",
       "p.seq: record 1 \"p\": Too long input sequence (300 letters, at most 299)"},
      // names go into tables, terminals and plots: printable UTF-8 only
      {">a\nacg\n>b\x01" "c\nacg\n", "x.fa",
       "x.fa: record 2: line 3: the header holds the control byte \\x01 (column 3): names must "
       "be printable text"},
      {">a\x1b[31m\nacg\n", "x.fa",
       "x.fa: record 1: line 1: the header holds the control byte \\x1B (column 3): names must "
       "be printable text"},
      {">a\fb\nacg\n", "x.fa",
       "x.fa: record 1: line 1: the header holds the control byte \\x0C (column 3): names must "
       "be printable text"},
      {">a\vb\nacg\n", "x.fa",
       "x.fa: record 1: line 1: the header holds the control byte \\x0B (column 3): names must "
       "be printable text"},
      {">a\tb\nacg\n", "x.fa",
       "x.fa: record 1: line 1: the header holds a tab (column 3): names must be printable text"},
      {">caf\xe9\nacg\n", "x.fa",
       "x.fa: record 1: line 1: the header holds the byte \\xE9, which is not UTF-8 (column 5): "
       "names must be printable text"},
      {">a \xc0\xaf\nacg\n", "x.fa",
       "x.fa: record 1: line 1: the header holds the byte \\xC0, which is not UTF-8 (column 4): "
       "names must be printable text"},
      {">a \xed\xa0\x80\nacg\n", "x.fa",
       "x.fa: record 1: line 1: the header holds the byte \\xED, which is not UTF-8 (column 4): "
       "names must be printable text"},
  };
  for (const Case& c : cases) EXPECT_EQ(message(c.text, c.file), c.message) << c.text;
}

TEST(SweepRecords, FilesNamesAndDuplicates) {
  const std::string dir = test::tempdir("sweep-records");
  // The shared name is the second record of one file and the first of the other, so the message
  // has to get both places right.
  test::writefile(dir + "/a.fa", ">x\nacg\n>a\nacg\n");
  test::writefile(dir + "/b.fa", ">a\nttt\n");
  EXPECT_EQ(readinputs({dir + "/a.fa"}).size(), 2u);
  // Both returns build a std::string, because a lambda without a declared return type needs the
  // same type from each.
  auto fails = [](const std::vector<std::string>& paths) {
    try {
      (void)readinputs(paths);
    } catch (const SweepError& e) {
      return std::string(e.what());
    }
    return std::string("(accepted)");
  };
  EXPECT_EQ(
      fails({dir + "/a.fa", dir + "/b.fa"}),
      dir + "/b.fa: record 1 \"a\": duplicate record name (also record 2 of " + dir + "/a.fa)");
  EXPECT_EQ(fails({dir + "/none.fa"}), dir + "/none.fa: cannot open (No such file or directory)");
  EXPECT_EQ(fails({dir}), dir + ": cannot open (it is a folder)");
  // Standard input is used up by the first reading, so naming it twice is refused with a message
  // of its own.
  EXPECT_EQ(fails({"-", "-"}), "-: standard input can be read only once");
}

}  // namespace
}  // namespace tolvane::sweep
