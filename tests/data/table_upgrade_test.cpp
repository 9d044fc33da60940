// Layout merging, value conversion and the crash safety of upgrades: a run stopped
// between any two steps (by a seat process that ends itself there) leaves the data
// whole, and the next start finishes the work.
#include "data/table_upgrade.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "data/field_convert.h"
#include "data/file_dat.h"
#include "data/index_build.h"
#include "data/make_files.h"
#include "data_test_util.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "port/path.h"
#include "seat.h"

namespace {

using xb::FieldDef;

// Renders each field as "NAME TypeWidth[.decimals]@offset;" so a whole layout compares as one
// string; decimals show only when nonzero, e.g. {"OTRO",'N',5,2} at offset 3 gives "OTRO N5.2@3;".
std::string Layout(const std::vector<FieldDef>& fields) {
  std::string s;
  for (const FieldDef& f : fields) {
    s += f.name + " " + f.type + std::to_string(f.width);
    if (f.decimals) s += "." + std::to_string(f.decimals);
    s += "@" + std::to_string(f.offset) + ";";
  }
  return s;
}

// The expected layouts show the rules: the file's fields keep their order, declared fields the
// file lacks go after them, a width or type that differs takes the declared one in place, and a
// field only the file has stays and is no change. Offsets start at 1 and each field follows the
// last, e.g. CODIGO C2 at 1, NOMBRE at 1+2=3, ALTA at 3+40=43.
TEST(MergeLayout, KeepsFileFieldsInPlaceAndAddsMissingOnesLast) {
  const std::vector<FieldDef> declared = {
      {"CODIGO", 'C', 2, 0}, {"NOMBRE", 'C', 40, 0}, {"ALTA", 'D', 8, 0}};
  struct Case {
    const char* name;
    std::vector<FieldDef> file;
    bool changed;
    std::string merged;
  };
  const Case cases[] = {
      {"matching",
       {{"CODIGO", 'C', 2, 0}, {"NOMBRE", 'C', 40, 0}, {"ALTA", 'D', 8, 0}},
       false,
       "CODIGO C2@1;NOMBRE C40@3;ALTA D8@43;"},
      {"missing at the end", {{"CODIGO", 'C', 2, 0}}, true, "CODIGO C2@1;NOMBRE C40@3;ALTA D8@43;"},
      {"missing in the middle goes last",
       {{"CODIGO", 'C', 2, 0}, {"ALTA", 'D', 8, 0}},
       true,
       "CODIGO C2@1;ALTA D8@3;NOMBRE C40@11;"},
      {"width grew in place",
       {{"CODIGO", 'C', 2, 0}, {"NOMBRE", 'C', 30, 0}, {"ALTA", 'D', 8, 0}},
       true,
       "CODIGO C2@1;NOMBRE C40@3;ALTA D8@43;"},
      {"type changed in place",
       {{"CODIGO", 'N', 2, 0}, {"NOMBRE", 'C', 40, 0}, {"ALTA", 'D', 8, 0}},
       true,
       "CODIGO C2@1;NOMBRE C40@3;ALTA D8@43;"},
      {"extra field stays where it is",
       {{"CODIGO", 'C', 2, 0}, {"OTRO", 'N', 5, 2}, {"NOMBRE", 'C', 40, 0}, {"ALTA", 'D', 8, 0}},
       false,
       "CODIGO C2@1;OTRO N5.2@3;NOMBRE C40@8;ALTA D8@48;"},
      // A field name written in lower case by some other program is still that field.
      {"names compared in upper case",
       {{"codigo", 'C', 2, 0}, {"nombre", 'C', 40, 0}},
       true,
       "codigo C2@1;nombre C40@3;ALTA D8@43;"},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so the check passes only if MergeLayout writes
    // the flag, whether true or false.
    bool changed = !c.changed;
    std::vector<FieldDef> file = c.file;
    // The cases give only name, type, width and decimals; LayoutFields assigns the offsets
    // MergeLayout and the expected strings rely on.
    xb::LayoutFields(&file);
    EXPECT_EQ(Layout(maint::MergeLayout(file, declared, &changed)), c.merged) << c.name;
    EXPECT_EQ(changed, c.changed) << c.name;
  }
}

// The extension becomes .BAK, or .BAK is added when there is none; the dot in "dir.x" is not taken
// as an extension, and the base name keeps its case.
TEST(MergeLayout, BackupName) {
  EXPECT_EQ(maint::BackupName("JORNEL.DAT"), "JORNEL.BAK");
  EXPECT_EQ(maint::BackupName("GANBAJA"), "GANBAJA.BAK");
  EXPECT_EQ(maint::BackupName("dir.x/Fiestas.dat"), "dir.x/Fiestas.BAK");
}

// A value is carried over only when nothing is lost: text may drop trailing blanks only, numbers
// right-align and may gain but not lose decimals, text becomes a number only if it is numeric,
// dates must be real days, and blank or NUL-filled values become blanks.
TEST(ConvertField, CarriesValuesOverOnlyWithoutLoss) {
  struct Case {
    FieldDef from;
    std::string raw;
    FieldDef to;
    bool ok;
    std::string out;
  };
  const Case cases[] = {
      {{"A", 'C', 3, 0}, "ab ", {"A", 'C', 5, 0}, true, "ab   "},
      {{"A", 'C', 5, 0}, " ab  ", {"A", 'C', 3, 0}, true, " ab"},  // leading blank kept
      {{"A", 'C', 5, 0}, "abcd ", {"A", 'C', 3, 0}, false, ""},    // would be cut
      {{"A", 'N', 3, 0}, "999", {"A", 'N', 4, 0}, true, " 999"},
      {{"A", 'N', 4, 0}, "1234", {"A", 'N', 3, 0}, false, ""},
      {{"A", 'N', 4, 0}, "  12", {"A", 'N', 3, 0}, true, " 12"},
      {{"A", 'N', 5, 1}, " 12.5", {"A", 'N', 6, 2}, true, " 12.50"},
      {{"A", 'N', 5, 1}, " 12.5", {"A", 'N', 4, 0}, false, ""},  // would be rounded
      {{"A", 'N', 5, 1}, " 12.0", {"A", 'N', 4, 0}, true, "  12"},
      {{"A", 'N', 4, 0}, "  42", {"A", 'C', 4, 0}, true, "42  "},
      {{"A", 'C', 4, 0}, "42  ", {"A", 'N', 4, 0}, true, "  42"},
      {{"A", 'C', 4, 0}, "4x  ", {"A", 'N', 4, 0}, false, ""},
      {{"A", 'C', 8, 0}, "20240229", {"A", 'D', 8, 0}, true, "20240229"},
      {{"A", 'C', 8, 0}, "20230229", {"A", 'D', 8, 0}, false, ""},  // no such day
      {{"A", 'D', 8, 0}, "20240229", {"A", 'C', 10, 0}, true, "20240229  "},
      {{"A", 'D', 8, 0}, "20240229", {"A", 'N', 8, 0}, false, ""},
      {{"A", 'C', 1, 0}, "s", {"A", 'L', 1, 0}, false, ""},
      {{"A", 'C', 1, 0}, "y", {"A", 'L', 1, 0}, true, "T"},
      {{"A", 'D', 8, 0}, "        ", {"A", 'N', 4, 0}, true, "    "},  // blank stays blank
      {{"A", 'C', 3, 0}, std::string("\0\0\0", 3), {"A", 'C', 2, 0}, true, "  "},
  };
  for (const Case& c : cases) {
    std::string out;
    const bool ok = maint::ConvertField(c.from, c.raw, c.to, &out);
    EXPECT_EQ(ok, c.ok) << c.from.type << c.from.width << " '" << c.raw << "' -> " << c.to.type
                        << c.to.width;
    // The output is compared only when both sides report success, so a wrong result flag is not
    // also reported as a wrong value.
    if (ok && c.ok) {
      EXPECT_EQ(out, c.out) << "'" << c.raw << "'";
    }
  }
}

// ------------------------------------------------------------------ crash safety

constexpr int kRows = 1200;  // enough for the copy to pass a repaint point

// Cycles through the sample rows and gives each a different HORA; for the 1200 rows here i % 2400
// is just i, so row 37 gets "0037".
std::vector<std::vector<std::string>> ManyRows() {
  std::vector<std::vector<std::string>> rows;
  const auto sample = dtest::OldDiaryRows();
  for (int i = 0; i < kRows; ++i) {
    std::vector<std::string> row = sample[i % sample.size()];
    // A sample row that begins with "*" carries the deletion mark as its first entry, which shifts
    // every field one place to the right.
    const size_t at = row[0] == "*" ? 1 : 0;
    char hora[8];
    std::snprintf(hora, sizeof hora, "%04d", i % 2400);
    row[at + 1] = hora;
    rows.push_back(row);
  }
  return rows;
}

// Runs the upgrade of the diary in `args[0]` and ends the process at the point
// args[1] names, as a power cut would: no destructor, no flush, files left open.
JTEST_SEAT(upgrade_stopped_at) {
  // Runs in its own process inside the test's directory; each early failure returns its own code
  // from 2 to 7, so only the _exit calls at the stop point end it with 0.
  if (chdir(args.at(0).c_str()) != 0) return 2;
  const std::string at = args.at(1);
  const TFileDat d = FILEDAT("JORNEL");
  std::vector<FieldDef> merged;
  {
    std::unique_ptr<xb::DbfTable> t;
    if (!xb::DbfTable::Open(d.GetFileDat(), xb::OpenMode::kExclusive, true, &t).ok()) return 3;
    bool changed = false;
    // The merged layout comes from the file's current fields against the declared ones, as a real
    // start computes it; the changed flag is not used.
    merged = maint::MergeLayout(t->fields(), d.aEstruct, &changed);
  }
  const std::pair<const char*, maint::UpgradeStep> steps[] = {
      {"copy written", maint::UpgradeStep::kCopyWritten},
      {"index erased", maint::UpgradeStep::kIndexErased},
      {"old backup erased", maint::UpgradeStep::kOldBackupErased},
      {"table to backup", maint::UpgradeStep::kTableToBackup},
      {"copy to table", maint::UpgradeStep::kCopyToTable},
  };
  // Called as the upgrade reaches each step; _exit skips destructors and buffered output, so files
  // are left as a cut at that point would leave them.
  maint::SetUpgradeStepHook([&](maint::UpgradeStep step) {
    for (const auto& [name, s] : steps) {
      if (s == step && at == name) _exit(0);
    }
  });
  // Passed to RebuildTable as its progress callback; kRows is large enough that it is called at
  // least once during the copy.
  auto tick = [&] {
    if (at == "copying") _exit(0);
  };
  if (!maint::RebuildTable(d.GetFileDat(), d.GetFileInd(), merged, nullptr, tick).ok()) return 4;
  // Only "indexing" goes past a finished rebuild; any other name reaching here means the stop
  // point was never hit, and the nonzero code fails the test.
  if (at != "indexing") return 5;
  std::unique_ptr<xb::DbfTable> t;
  if (!xb::DbfTable::Open(d.GetFileDat(), xb::OpenMode::kExclusive, true, &t).ok()) return 6;
  std::vector<xb::TagSpec> tags;
  for (const TIndiceDef& tag : d.aIndices) tags.push_back({tag.cNombre, tag.cExpresion});
  // The callback gets the number of the tag being built; the process ends when tag 1 comes up,
  // leaving the index file unfinished.
  maint::BuildIndexFile(t.get(), d.GetFileInd(), tags, [](size_t tag) {
    if (tag == 1) _exit(0);
  });
  // Reached only when the index build ran to the end, which the test counts as a failure.
  return 7;
}

class UpgradeCrashBase : public ::testing::Test {
 protected:
  // The backup holds only one row, so it differs from the real table and the later checks can tell
  // the old table took its place.
  void SetUp() override {
    // A backup of an earlier upgrade, and the diary with its index as an older
    // version of the program left them.
    dtest::WriteTable("JORNEL.BAK", dtest::OldDiaryLayout(), {dtest::OldDiaryRows()[0]});
    dtest::WriteTable("Jornel.dat", dtest::OldDiaryLayout(), ManyRows());
    std::unique_ptr<xb::DbfTable> t;
    ASSERT_TRUE(xb::DbfTable::Open("Jornel.dat", xb::OpenMode::kExclusive, true, &t).ok());
    std::vector<xb::TagSpec> tags;
    for (const TIndiceDef& tag : FILEDAT("JORNEL").aIndices) {
      tags.push_back({tag.cNombre, tag.cExpresion});
    }
    // The index is built over the old table with the tags the current declaration gives.
    ASSERT_TRUE(xb::CdxFile::Create("Jornel.ind", t.get(), tags).ok());
    // A snapshot of the old table's bytes, which a table still in the old layout, or its backup,
    // must match exactly.
    old_ = dtest::Bytes(dir_.File("Jornel.dat"));
  }

  // Starts the seat with this test's directory and the stop name; exit code 0 comes only from one
  // of its _exit calls.
  void StopAt(const char* at) {
    const pid_t seat = jtest::StartSeat("upgrade_stopped_at", {dir_.dir().path(), at});
    ASSERT_EQ(jtest::WaitSeat(seat), 0) << "the seat did not stop at " << at;
  }

  // Wherever the run stopped, the diary's records are whole in the table or, when it
  // is missing, in its backup.
  void ExpectDataWhole() {
    // A table in the new layout is only counted; one still in the old layout must be byte for byte
    // the original, and a missing table must survive whole as the backup.
    if (xb::port::Exists("JORNEL.DAT")) {
      const dtest::Table t = dtest::ReadTable("JORNEL.DAT");
      ASSERT_EQ(t.records.size(), static_cast<size_t>(kRows));
      if (t.fields.size() == dtest::OldDiaryLayout().size()) {
        // ResolveCase finds the spelling the file actually has on disk, since the table was
        // written as "Jornel.dat".
        EXPECT_EQ(dtest::Bytes(dir_.File(xb::port::ResolveCase("JORNEL.DAT"))), old_);
      }
    } else {
      EXPECT_EQ(dtest::Bytes(dir_.File("JORNEL.BAK")), old_);
    }
  }

  // The "/A" start, and then the state a run that was never stopped leaves.
  void ExpectNextStartFinishes() {
    // No message may be shown, the backup must be the untouched old table, both temporary files
    // must be gone, and the table must have the new fields and every record.
    MAKEFILES();
    MAKEINDICES(false);
    EXPECT_TRUE(dialogs_.texts().isEmpty()) << dialogs_.texts().join("|").toStdString();
    EXPECT_EQ(dtest::Bytes(dir_.File("JORNEL.BAK")), old_);
    EXPECT_FALSE(xb::port::Exists("MakeFile.tmp"));
    EXPECT_FALSE(xb::port::Exists("MakeIndice.tmp"));
    const dtest::Table t = dtest::ReadTable("JORNEL.DAT");
    EXPECT_EQ(t.fields.size(), 14u);
    ASSERT_EQ(t.records.size(), static_cast<size_t>(kRows));
    const auto rows = ManyRows();
    // Samples every 97th record, 13 of the 1200 (0, 97, …, 1164), spread across the whole copy.
    for (size_t r = 0; r < t.records.size(); r += 97) {
      const size_t at = rows[r][0] == "*" ? 1 : 0;
      EXPECT_EQ(t.Get(r, "HORA"), rows[r][at + 1]) << r;
      EXPECT_EQ(t.Get(r, "OBSERVA"), rows[r][at + 11]) << r;
      // Byte 0 of a record is the deletion flag: it must still be '*' where the sample row was
      // marked deleted and blank elsewhere.
      EXPECT_EQ(t.records[r][0], at ? '*' : ' ') << r;
    }
    EXPECT_TRUE(dtest::IndexProblems("JORNEL.DAT", "JORNEL.IND").empty());
    EXPECT_EQ(dtest::IndexTags("JORNEL.IND").size(), 3u);
  }

  // The test's temporary directory, whose path the seat gets; dialogs_ collects the text of any
  // message shown during the restart.
  dtest::InTempDir dir_;
  dtest::DialogRecorder dialogs_;
  std::string old_;
};

class UpgradeStoppedAt : public UpgradeCrashBase,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(UpgradeStoppedAt, LeavesTheDataWholeAndTheNextStartFinishes) {
  StopAt(GetParam());
  ExpectDataWhole();
  ExpectNextStartFinishes();
}

// One instance per stop point, in the order the upgrade reaches them.
INSTANTIATE_TEST_SUITE_P(EveryStep, UpgradeStoppedAt,
                         ::testing::Values("copying", "copy written", "index erased",
                                           "old backup erased", "table to backup", "copy to table",
                                           "indexing"));

// Between renaming the table to its backup and the copy to the table, a copy that is
// not a whole upgrade of that backup is never taken for the table: the backup goes
// back and the upgrade runs again.
struct Spoil {
  // Also names the test instance, once spaces are replaced.
  const char* name;
  // Run in the test process after the seat stopped, to damage the copy it left.
  void (*apply)();
};

// Each spoil leaves MakeFile.tmp in place but unlike a whole upgrade: truncated, right layout with
// no records, or the declared layout with the right count but without a field the backup has.
const Spoil kSpoils[] = {
    {"cut short", [] { std::filesystem::resize_file("MakeFile.tmp", 4000); }},
    {"fewer records",
     [] {
       std::vector<FieldDef> fields;
       {
         std::unique_ptr<xb::DbfTable> t;
         // Opened only to read the copy's fields; the scope closes it before the file is removed.
         ASSERT_TRUE(xb::DbfTable::Open("MakeFile.tmp", xb::OpenMode::kExclusive, true, &t).ok());
         fields = t->fields();
       }
       ASSERT_TRUE(xb::port::RemoveFile("MakeFile.tmp").ok());
       dtest::WriteTable("MakeFile.tmp", fields, {});
     }},
    {"a field of the backup missing",
     [] {
       ASSERT_TRUE(xb::port::RemoveFile("MakeFile.tmp").ok());
       // kRows rows with no values given, so the record count matches and only the layout betrays
       // the copy.
       dtest::WriteTable("MakeFile.tmp", FILEDAT("JORNEL").aEstruct,
                         std::vector<std::vector<std::string>>(kRows));
     }},
};

class UnusableCopy : public UpgradeCrashBase, public ::testing::WithParamInterface<Spoil> {};

// Stopping just after the table became the backup leaves no JORNEL.DAT and the copy waiting as
// MakeFile.tmp, which is then spoiled before the restart.
TEST_P(UnusableCopy, IsNotTakenForTheTable) {
  StopAt("table to backup");
  ASSERT_FALSE(xb::port::Exists("JORNEL.DAT"));
  GetParam().apply();
  ExpectNextStartFinishes();
}

// Spaces become underscores because test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Copies, UnusableCopy, ::testing::ValuesIn(kSpoils),
                         [](const ::testing::TestParamInfo<Spoil>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

}  // namespace
