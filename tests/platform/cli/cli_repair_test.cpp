// jornel-dbf's check, index and reindex commands, run as a real process on small
// tables and on copies of files another program wrote.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli_support.h"
#include "engine/expression.h"
#include "temp_dir.h"

namespace {

using clitest::Field;
using clitest::RunTool;

// Both substrings must be on the same line. The default empty b is found in every line, so a
// one-argument call tests a alone.
bool AnyLineHas(const clitest::Run& run, const std::string& a, const std::string& b = "") {
  for (const std::string& line : run.lines()) {
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
  }
  return false;
}

// Changes a table behind its index's back.
bool WithTable(const std::string& path, const std::function<xb::Status(xb::DbfTable*)>& fn) {
  std::unique_ptr<xb::DbfTable> table;
  // Exclusive open; fn runs only if the open succeeded. No index is opened, so no keys are
  // updated.
  xb::Status st = xb::DbfTable::Open(path, xb::OpenMode::kExclusive, false, &table);
  if (st.ok()) st = fn(table.get());
  // Reports the status text in the test output, so a failing change is visible as well as the
  // false return.
  if (!st.ok()) ADD_FAILURE() << st.ToString();
  return st.ok();
}

// Same diary table as the read tests minus ESTADO; record 3 is deleted. No index exists until
// MakeDiaryIndex, so some tests can build one through the tool instead.
class CliRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = dir_.File("Jornel.dat");
    index_ = dir_.File("Jornel.ind");
    ASSERT_TRUE(clitest::MakeTable(
        table_,
        {Field("FECHA", 'D', 8), Field("HORA", 'C', 4), Field("EVENTO", 'C', 2),
         Field("CONTROLA", 'C', 2), Field("NUMERO", 'N', 4)},
        {{"20240517", "0930", "A7", "03", "12"},
         {"20240516", "1200", "B1", "01", "0"},
         {"*", "20240517", "0800", "A7", "02", "5"},
         {"20240516", "0700", "C3", "01", "-7"}}));
  }

  void MakeDiaryIndex() {
    ASSERT_TRUE(clitest::MakeIndex(index_, table_,
                                   {{"FECHA", "Dtos(Fecha)+Hora+Evento"},
                                    {"CONTROLADOR", "Controla+Dtos(Fecha)+Hora"},
                                    {"NUMERO", "Numero"}}));
  }

  clitest::Run Tool(const std::vector<std::string>& args) { return RunTool(args, dir_.path()); }

  jtest::TempDir dir_;
  std::string table_, index_;
};

// The count of 4 records includes the deleted one.
TEST_F(CliRepair, CheckClean) {
  MakeDiaryIndex();
  clitest::Run run = Tool({"check", table_, index_});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, index_ + ": no problems (3 tags, 4 records)\n");
}

// Each kind of damage makes check fail and print a line that names the index and
// the fault.
TEST_F(CliRepair, CheckFindsDamage) {
  struct Damage {
    const char* what;
    std::function<bool()> apply;
    const char* mentions;  // a word the problem line must contain
  };
  const std::vector<Damage> cases = {
      {"record changed behind the index",
       [this] {
         return WithTable(table_, [](xb::DbfTable* table) {
           std::string rec;
           XB_RETURN_IF_ERROR(table->ReadRecord(2, &rec));
           // Offset 9 is 1 flag byte plus the 8-byte FECHA, so HORA of record 2 changes from 1200
           // to 2359. Its FECHA and CONTROLADOR keys become stale.
           rec.replace(9, 4, "2359");
           return table->WriteRecord(2, rec);
         });
       },
       "record 2 "},
      {"record appended behind the index",
       [this] {
         return WithTable(table_, [](xb::DbfTable* table) {
           uint32_t recno = 0;
           // Record 5 now exists in the table but has no keys in any tag.
           return table->Append(table->BlankRecord(), &recno);
         });
       },
       "record 5 "},
      {"index pages overwritten",
       [this] {
         // The index must be longer than 1024 bytes, so that overwriting only its last 512 bytes
         // leaves the start of the file untouched. A shorter file returns false and fails the
         // ASSERT.
         std::string bytes = clitest::ReadWholeFile(index_);
         return bytes.size() > 1024 &&
                clitest::PatchFile(index_, bytes.size() - 512, std::string(512, '\xA5'));
       },
       "page"},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    // The index is rebuilt for every case, because the previous case damaged either it or the
    // table.
    MakeDiaryIndex();
    ASSERT_TRUE(d.apply());
    clitest::Run run = Tool({"check", table_, index_});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_TRUE(AnyLineHas(run, index_ + ": ", d.mentions)) << run.out;
    EXPECT_FALSE(AnyLineHas(run, "no problems")) << run.out;
    SetUp();  // a fresh table for the next case
  }
}

// The lowercase tag name "numero" is listed as NUMERO by tags.
TEST_F(CliRepair, IndexThenCheck) {
  clitest::Run run =
      Tool({"index", table_, index_, "FECHA=Dtos(Fecha)+Hora+Evento", "numero=Numero"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

  run = Tool({"check", table_, index_});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;

  run = Tool({"tags", index_});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(AnyLineHas(run, "FECHA", "Dtos(Fecha)+Hora+Evento")) << run.out;
  EXPECT_TRUE(AnyLineHas(run, "NUMERO", "Numero")) << run.out;

  run = Tool({"keys", table_, index_, "FECHA"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.lines(), (std::vector<std::string>{"4\t202405160700C3", "2\t202405161200B1",
                                                   "3\t202405170800A7", "1\t202405170930A7"}));
}

TEST_F(CliRepair, ReindexRepairsAStaleIndex) {
  MakeDiaryIndex();
  ASSERT_TRUE(WithTable(table_, [](xb::DbfTable* table) {
    std::string rec;
    XB_RETURN_IF_ERROR(table->ReadRecord(1, &rec));
    // Offset 1, just past the deletion flag, is FECHA, so record 1 moves to 20240101. The appended
    // record 5 is a copy of it, with an equal key that sorts after record 1 by record number.
    rec.replace(1, 8, "20240101");
    XB_RETURN_IF_ERROR(table->WriteRecord(1, rec));
    uint32_t recno = 0;
    return table->Append(rec, &recno);
  }));
  // Fails before the repair, so the later clean check shows that reindex did the work.
  EXPECT_EQ(Tool({"check", table_, index_}).exit_code, 1);

  clitest::Run run = Tool({"reindex", table_, index_});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  run = Tool({"check", table_, index_});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;

  run = Tool({"keys", table_, index_, "FECHA"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.lines(),
            (std::vector<std::string>{"1\t202401010930A7", "5\t202401010930A7",
                                      "4\t202405160700C3", "2\t202405161200B1",
                                      "3\t202405170800A7"}));
}

// A table in use by the program cannot be indexed or reindexed underneath it.
TEST_F(CliRepair, IndexingNeedsTheTableToItself) {
  MakeDiaryIndex();
  std::unique_ptr<xb::DbfTable> in_use;
  // Keeps the table open in this test process while the tool runs as a separate process.
  ASSERT_TRUE(xb::DbfTable::Open(table_, xb::OpenMode::kShared, true, &in_use).ok());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"reindex", table_, index_},
        std::vector<std::string>{"index", table_, dir_.File("other.ind"), "A=Hora"}}) {
    clitest::Run run = Tool(args);
    EXPECT_EQ(run.exit_code, 1) << args[0] << ": " << run.out << run.err;
    EXPECT_NE(run.err.find("jornel-dbf: "), std::string::npos) << run.err;
  }
  in_use.reset();
  // Once the table is released, check passes, so the refused reindex left the existing index
  // consistent.
  EXPECT_EQ(Tool({"check", table_, index_}).exit_code, 0);
}

// Several indexes: every one is checked, a clean one is reported as such.
TEST_F(CliRepair, CheckSeveralIndexes) {
  MakeDiaryIndex();
  std::string other = dir_.File("Other.ind");
  ASSERT_TRUE(clitest::MakeIndex(other, table_, {{"HORA", "Hora"}}));
  // Filling the first 16 bytes with 0xFF damages Other.ind. It is listed first, so the clean index
  // after it must still be checked and reported.
  ASSERT_TRUE(clitest::PatchFile(other, 0, std::string(16, '\xFF')));
  clitest::Run run = Tool({"check", table_, other, index_});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_TRUE(AnyLineHas(run, other + ": ")) << run.out;
  EXPECT_TRUE(AnyLineHas(run, index_ + ": no problems")) << run.out;
}

// An index whose key names a function only the program registers: keys can still be
// listed, but checking needs the function and says so.
TEST_F(CliRepair, KeyFunctionOnlyTheProgramKnows) {
  // The function is registered only in this test process. The tool process lacks it, so keys can
  // still list the stored keys, but check, which has to evaluate the expression, fails and names
  // it.
  xb::RegisterFunction("TestProgramKey", 1, 1, [](const std::vector<xb::Value>& args) {
    return xb::Value::Char("k" + args[0].str);
  });
  ASSERT_TRUE(clitest::MakeIndex(index_, table_, {{"PROG", "TestProgramKey(Evento)"}}));
  clitest::Run run = Tool({"keys", table_, index_, "PROG"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Two records share kA7 and are ordered by record number, 1 then 3.
  EXPECT_EQ(run.lines(), (std::vector<std::string>{"1\tkA7", "3\tkA7", "2\tkB1", "4\tkC3"}));
  run = Tool({"check", table_, index_});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(AnyLineHas(run, "TestProgramKey")) << run.out << run.err;
}

// Each test gets its own copies of the six sample files, so the damage and reindex below touch
// only the copies.
class CliForeignRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    foreign_ = jtest::ForeignDataDir();
    // GTEST_SKIP in SetUp skips the test body as well.
    if (foreign_.empty()) GTEST_SKIP() << "shared/testdata/foreign is not beside the project";
    for (const char* f : {"TIPOVACU.DBF", "TIPOVACU.CDX", "TIPODIAG.DBF", "TIPODIAG.CDX",
                          "RESULTAD.DBF", "RESULTAD.CDX"}) {
      ASSERT_TRUE(jtest::CopyFile(foreign_ + "/foxpro2dos-vetgh/" + f, dir_.File(f)));
    }
  }
  clitest::Run Tool(const std::vector<std::string>& args) { return RunTool(args, dir_.path()); }

  std::string foreign_;
  jtest::TempDir dir_;
};

TEST_F(CliForeignRepair, ChecksClean) {
  for (const char* name : {"TIPOVACU", "TIPODIAG", "RESULTAD"}) {
    std::string base = dir_.File(name);
    clitest::Run run = Tool({"check", base + ".DBF", base + ".CDX"});
    EXPECT_EQ(run.exit_code, 0) << name << "\n" << run.out << run.err;
  }
}

// Offset 1 is just past the deletion flag. The six bytes written are a right-aligned number, so
// the record's stored key for the tag no longer matches its data.
TEST_F(CliForeignRepair, DamagedRecordIsNamed) {
  std::string table = dir_.File("RESULTAD.DBF");
  // Record 982 (CODIMASC 0, the first key of the tag) gets another pet code.
  ASSERT_TRUE(WithTable(table, [](xb::DbfTable* t) {
    std::string rec;
    XB_RETURN_IF_ERROR(t->ReadRecord(982, &rec));
    rec.replace(1, 6, "  9999");
    return t->WriteRecord(982, rec);
  }));
  clitest::Run run = Tool({"check", table, dir_.File("RESULTAD.CDX")});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_TRUE(AnyLineHas(run, "RESULTAD.CDX: ", "record 982 ")) << run.out;
}

// Rebuilding another program's index from its stored expression must give back the
// very same key sequence.
TEST_F(CliForeignRepair, ReindexKeepsTheKeySequence) {
  // Keys are listed before and after reindex and compared byte for byte, so the rebuilt tag must
  // reproduce both the order and the stored key text. A check afterwards confirms the rebuilt
  // index is sound.
  struct {
    const char* name;
    const char* tag;
  } cases[] = {{"RESULTAD", "MASCDIAG"}, {"TIPODIAG", "DESCDIAG"}, {"TIPODIAG", "CODIDIAG"}};
  for (const auto& c : cases) {
    std::string base = dir_.File(c.name);
    clitest::Run before = Tool({"keys", base + ".DBF", base + ".CDX", c.tag});
    ASSERT_EQ(before.exit_code, 0) << before.err;
    clitest::Run run = Tool({"reindex", base + ".DBF", base + ".CDX"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    clitest::Run after = Tool({"keys", base + ".DBF", base + ".CDX", c.tag});
    ASSERT_EQ(after.exit_code, 0) << after.err;
    EXPECT_EQ(after.out, before.out) << c.name << " " << c.tag;
    run = Tool({"check", base + ".DBF", base + ".CDX"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  }
}

}  // namespace
