// jornel-dbf's reading commands (info, dump, tags, keys) and its argument handling,
// run as a real process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"
#include "temp_dir.h"

namespace {

using clitest::Field;
using clitest::RunTool;

// Reading with >> skips any run of spaces or tabs, so the tool's column padding does not matter:
// "Records:      4" gives {"Records:", "4"}.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// A line matches only if its words equal the list exactly and in order, so a line with an extra
// word does not count.
bool HasLineWithWords(const clitest::Run& run, const std::vector<std::string>& words) {
  for (const std::string& line : run.lines()) {
    if (Words(line) == words) return true;
  }
  return false;
}

// A small diary: one deleted entry, and a '|' in a field to show dump's escaping.
class CliRead : public ::testing::Test {
 protected:
  // The leading "*" in the third row marks that record as deleted, so the table holds four records
  // and one of them is deleted.
  void SetUp() override {
    table_ = dir_.File("Jornel.dat");
    index_ = dir_.File("Jornel.ind");
    ASSERT_TRUE(clitest::MakeTable(
        table_,
        {Field("FECHA", 'D', 8), Field("HORA", 'C', 4), Field("EVENTO", 'C', 2),
         Field("CONTROLA", 'C', 2), Field("ESTADO", 'C', 1), Field("NUMERO", 'N', 4)},
        {{"20240517", "0930", "A7", "03", " ", "12"},
         {"20240516", "1200", "B1", "01", "R", "0"},
         {"*", "20240517", "0800", "A7", "02", "C", "5"},
         {"20240516", "0700", "|x", "01", "T", "-7"}}));
    // "CONTROLADOR" is longer than ten characters on purpose; the Tags test expects it to come
    // back as "CONTROLADO".
    ASSERT_TRUE(clitest::MakeIndex(index_, table_,
                                   {{"FECHA", "Dtos(Fecha)+Hora+Evento"},
                                    {"CONTROLADOR", "Controla+Dtos(Fecha)+Hora"},
                                    {"NUMERO", "Numero"}}));
  }

  // Runs the tool as a child process with the temporary directory as its working directory.
  clitest::Run Tool(const std::vector<std::string>& args) { return RunTool(args, dir_.path()); }

  jtest::TempDir dir_;
  std::string table_, index_;
};

// A record is 22 bytes: 1 deletion-flag byte plus the field widths 8+4+2+2+1+4. Offsets count from
// the start of the record, so FECHA sits at 1, just after the flag, and NUMERO at 1+8+4+2+2+1 =
// 18.
TEST_F(CliRead, Info) {
  clitest::Run run = Tool({"info", table_});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(HasLineWithWords(run, {"Records:", "4"})) << run.out;
  EXPECT_TRUE(HasLineWithWords(run, {"Record", "length:", "22"})) << run.out;
  EXPECT_TRUE(HasLineWithWords(run, {"Version:", "0x03"})) << run.out;
  EXPECT_TRUE(HasLineWithWords(run, {"Fields:", "6"})) << run.out;
  // number, name, type, width, decimals, offset
  EXPECT_TRUE(HasLineWithWords(run, {"1", "FECHA", "D", "8", "0", "1"})) << run.out;
  EXPECT_TRUE(HasLineWithWords(run, {"6", "NUMERO", "N", "4", "0", "18"})) << run.out;
}

// Each line starts with the deletion mark, a space or '*', and then the fields joined by '|'.
// Numeric fields keep their right-aligned width of 4. The deleted record is dumped too. The '|'
// inside EVENTO comes out as \x7C, so a field's own bar cannot be mistaken for a separator.
TEST_F(CliRead, Dump) {
  clitest::Run run = Tool({"dump", table_});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            " 20240517|0930|A7|03| |  12\n"
            " 20240516|1200|B1|01|R|   0\n"
            "*20240517|0800|A7|02|C|   5\n"
            " 20240516|0700|\\x7Cx|01|T|  -7\n");
}

// The key length is the sum of the parts. Dtos gives an 8-character date, so FECHA is 8+4+2 = 14
// and CONTROLADOR is 2+8+4 = 14.
TEST_F(CliRead, Tags) {
  clitest::Run run = Tool({"tags", index_});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(HasLineWithWords(run, {"FECHA", "14", "Dtos(Fecha)+Hora+Evento"})) << run.out;
  EXPECT_TRUE(HasLineWithWords(run, {"CONTROLADO", "14", "Controla+Dtos(Fecha)+Hora"}))
      << run.out;  // tag names are cut to 10 characters
  EXPECT_TRUE(HasLineWithWords(run, {"NUMERO", "8", "Numero"})) << run.out;
}

// Keys come in key order, ties by record number; deleted records are indexed too.
TEST_F(CliRead, KeysInOrder) {
  // Each case gives a tag name and the exact "recno<TAB>key" lines expected. "controlado" is in
  // lowercase and uses the cut name, so the lookup has to accept both.
  struct {
    const char* tag;
    std::vector<std::string> lines;
  } cases[] = {
      {"FECHA",
       {"4\t202405160700|x", "2\t202405161200B1", "3\t202405170800A7", "1\t202405170930A7"}},
      {"controlado",
       {"4\t01202405160700", "2\t01202405161200", "3\t02202405170800", "1\t03202405170930"}},
  };
  for (const auto& c : cases) {
    clitest::Run run = Tool({"keys", table_, index_, c.tag});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.lines(), c.lines) << c.tag;
  }
  // Only the record numbers are compared for the numeric tag, not the key text. The order shows
  // negative values sorting before zero.
  clitest::Run run = Tool({"keys", table_, index_, "NUMERO"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> recnos;
  // Keeps the text before the tab, which is the record number.
  for (const std::string& line : run.lines()) recnos.push_back(line.substr(0, line.find('\t')));
  EXPECT_EQ(recnos, (std::vector<std::string>{"4", "2", "3", "1"}));  // -7, 0, 5, 12
}

// Works on copies in a temporary directory, so the sample files themselves are never opened by the
// tool.
TEST(CliForeign, ReadsSamplesOfAnotherProgram) {
  JTEST_REQUIRE_FOREIGN(foreign);
  jtest::TempDir dir;
  const std::string vet = foreign + "/foxpro2dos-vetgh/";
  for (const char* f : {"TIPOVACU.DBF", "TIPOVACU.CDX", "RESULTAD.DBF", "RESULTAD.CDX"}) {
    ASSERT_TRUE(jtest::CopyFile(vet + f, dir.File(f)));
  }
  ASSERT_TRUE(jtest::CopyFile(foreign + "/fox2x-format-phpxbase/pr90.dbf", dir.File("pr90.dbf")));

  clitest::Run info = RunTool({"info", dir.File("TIPOVACU.DBF")}, dir.path());
  ASSERT_EQ(info.exit_code, 0) << info.err;
  EXPECT_TRUE(HasLineWithWords(info, {"Records:", "32"})) << info.out;
  // An offset of 4 for field 2 means the one field before it is 3 bytes wide, after the 1-byte
  // deletion flag.
  EXPECT_TRUE(HasLineWithWords(info, {"2", "DESCVACU", "C", "20", "0", "4"})) << info.out;

  // A 300-byte character field comes out whole.
  clitest::Run dump = RunTool({"dump", dir.File("pr90.dbf")}, dir.path());
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  // One line per record; the sample holds five.
  ASSERT_EQ(dump.lines().size(), 5u);
  std::string second = dump.lines()[1];
  std::vector<std::string> fields;
  // substr(1) drops the deletion mark, then getline splits the rest on '|'. Field 4 must keep all
  // 300 characters, so dump neither trims nor cuts long fields.
  std::istringstream split(second.substr(1));
  for (std::string f; std::getline(split, f, '|');) fields.push_back(f);
  ASSERT_EQ(fields.size(), 18u) << second;
  EXPECT_EQ(fields[3].size(), 300u);
  EXPECT_EQ(fields[3].substr(0, 13), "0000000000111");

  clitest::Run tags = RunTool({"tags", dir.File("RESULTAD.CDX")}, dir.path());
  ASSERT_EQ(tags.exit_code, 0) << tags.err;
  EXPECT_TRUE(HasLineWithWords(
      tags, {"MASCDIAG", "40", "STR(CODIMASC)+DTOC(FECHRESU)+STR(CODIDIAG)+STR(CODITRAT)"}))
      << tags.out;

  clitest::Run keys =
      RunTool({"keys", dir.File("RESULTAD.DBF"), dir.File("RESULTAD.CDX"), "MASCDIAG"},
              dir.path());
  ASSERT_EQ(keys.exit_code, 0) << keys.err;
  std::vector<std::string> lines = keys.lines();
  ASSERT_EQ(lines.size(), 2037u);
  // The tag's key has 40 characters: three STR parts with a DTOC date between them. The expected
  // lines are compared byte for byte, leading blanks included.
  EXPECT_EQ(lines[0], "982\t         001/01/1900         0         0");
  EXPECT_EQ(lines[1], "1411\t         010/09/1996      9905       114");
  // Index 2010 belongs to a deleted record, showing that deleted records stay in the key listing.
  EXPECT_EQ(lines[2010], "1999\t      384502/02/2002       510      1003");  // deleted
  EXPECT_EQ(lines.back(), "2036\t      452910/01/2004       203       508");

  keys = RunTool({"keys", dir.File("TIPOVACU.DBF"), dir.File("TIPOVACU.CDX"), "descvacu"},
                 dir.path());
  ASSERT_EQ(keys.exit_code, 0) << keys.err;
  lines = keys.lines();
  ASSERT_EQ(lines.size(), 32u);
  // The tag name is given in lowercase here. Records 31 and 32 have all-blank descriptions, so
  // they sort first, ordered between themselves by record number.
  EXPECT_EQ(lines[0], "31\t                    ");
  EXPECT_EQ(lines[1], "32\t                    ");
  EXPECT_EQ(lines[3], "23\tANTITETANICA INMUNOV");
  EXPECT_EQ(lines.back(), "5\tVANGUARD 5.CV       ");

  keys = RunTool({"keys", dir.File("TIPOVACU.DBF"), dir.File("TIPOVACU.CDX"), "CODIVACU"},
                 dir.path());
  ASSERT_EQ(keys.exit_code, 0) << keys.err;
  lines = keys.lines();
  ASSERT_EQ(lines.size(), 32u);
  std::vector<std::string> first;
  // Only the first five record numbers and the last one are checked, not the key text.
  for (size_t i = 0; i < 5; ++i) first.push_back(lines[i].substr(0, lines[i].find('\t')));
  EXPECT_EQ(first, (std::vector<std::string>{"32", "31", "26", "1", "2"}));
  EXPECT_EQ(lines.back().substr(0, 3), "21\t");
}

// Wrong argument counts, unknown commands and index specs with no '=', an empty name or an empty
// expression must all exit with 2. They print usage on stderr and nothing on stdout. --help
// instead exits 0 with usage on stdout.
TEST(CliUsage, BadUsageExitsWithTwo) {
  jtest::TempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"info"},
      {"info", "a", "b"},
      {"dump"},
      {"tags"},
      {"keys", "t", "i"},
      {"check", "t"},
      {"index", "t", "i"},
      {"index", "t", "i", "NOEQUALS"},
      {"index", "t", "i", "=Hora"},
      {"index", "t", "i", "X="},
      {"reindex", "t"},
      {"reindex", "t", "i", "j"},
  };
  for (const auto& args : cases) {
    clitest::Run run = RunTool(args, dir.path());
    // Names the failing case in the message, since an empty argument list has no args[0].
    std::string shown = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(run.exit_code, 2) << shown << " " << args.size();
    EXPECT_NE(run.err.find("usage: jornel-dbf"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  clitest::Run help = RunTool({"--help"}, dir.path());
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: jornel-dbf"), std::string::npos);
}

// Each case is a valid command line that fails at run time: a missing file, an unknown tag, an
// unknown field or an unknown function. The message must name the file, tag or word at fault.
TEST_F(CliRead, FailuresExitWithOneAndSayWhy) {
  struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"info", dir_.File("missing.dat")}, "missing.dat"},
      {{"dump", dir_.File("missing.dat")}, "missing.dat"},
      {{"tags", dir_.File("missing.ind")}, "missing.ind"},
      {{"keys", table_, index_, "NOSUCHTAG"}, "NOSUCHTAG"},
      {{"keys", table_, dir_.File("missing.ind"), "FECHA"}, "missing.ind"},
      {{"index", table_, dir_.File("new.ind"), "BAD=Dtos(Fecha)+Nope"}, "Nope"},
      {{"index", table_, dir_.File("new.ind"), "BAD=Frob(Fecha)"}, "Frob"},
  };
  for (const auto& c : cases) {
    clitest::Run run = Tool(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.args[0] << " " << c.args.back() << "\n" << run.err;
    // rfind with position 0 can only match at the start, so this checks that stderr begins with
    // the prefix.
    EXPECT_EQ(run.err.rfind("jornel-dbf: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // A refused expression leaves no index file behind.
  EXPECT_TRUE(clitest::ReadWholeFile(dir_.File("new.ind")).empty());
}

}  // namespace
