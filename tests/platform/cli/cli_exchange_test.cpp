// A table written on one system and changed on the other. The two seats here are
// also run by windows-test.sh, once as Windows programs under Wine and once as Linux
// ones, on each other's files, with jornel-dbf of the other system checking the result
// and the files compared byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli_support.h"
#include "seat.h"
#include "temp_dir.h"

namespace {

using clitest::Field;

const char kTable[] = "Cambio.dat";
const char kIndex[] = "Cambio.ind";

std::string In(const std::string& dir, const char* name) {
  return dir + jtest::TempDir::kSeparator + name;
}

// The tags jornel-dbf is asked to build: a character key over Windows-1252 text, a
// date key and a numeric one.
std::vector<std::string> IndexArgs(const std::string& dir) {
  return {"index", In(dir, kTable), In(dir, kIndex), "NOMBRE=Upper(Nombre)",
          "ALTA=Dtos(Alta)+Nombre", "OVEJAS=Ovejas"};
}

std::string WithField(const xb::DbfTable& t, std::string rec, const char* name,
                      const std::string& text) {
  for (const xb::FieldDef& f : t.fields()) {
    if (f.name != name) continue;
    std::string bytes = text.substr(0, f.width);
    bytes.resize(f.width, ' ');
    if (f.type == 'N') bytes = std::string(f.width - text.size(), ' ') + text;
    rec.replace(f.offset, f.width, bytes);
  }
  return rec;
}

// exchange_write DIR: the table, written through the engine alone (no index yet).
JTEST_SEAT(exchange_write) {
  const bool made = clitest::MakeTable(
      In(args[0], kTable),
      {Field("NOMBRE", 'C', 20), Field("OVEJAS", 'N', 6), Field("PESO", 'N', 8, 2),
       Field("ALTA", 'D', 8), Field("ACTIVA", 'L', 1)},
      {{"Casa Pe\xF1" "a", "120", "52.50", "20240517", "T"},
       {"Ganader\xED" "a Ib\xE1\xF1" "ez", "4500", "61.25", "19991231", "F"},
       {"*", "Borde\xF1" "a", "7", "40.00", "20000229", "T"},
       {"\xC1lvarez", "0", "0.00", "", "F"},
       {"aprisco del r\xEDo", "-3", "-1.50", "20261214", "T"}});
  if (!made) return 1;
  std::unique_ptr<xb::DbfTable> t;
  if (!xb::DbfTable::Open(In(args[0], kTable), xb::OpenMode::kShared, false, &t).ok()) return 2;
  std::string rec;
  if (!t->ReadRecord(2, &rec).ok()) return 3;
  if (!t->WriteRecord(2, WithField(*t, rec, "OVEJAS", "4499")).ok()) return 4;
  return t->SetDeleted(4, true).ok() ? 0 : 5;
}

// exchange_update DIR: appends, moves a key and undeletes, keeping the index in step,
// as a seat sharing the table would.
JTEST_SEAT(exchange_update) {
  std::unique_ptr<xb::DbfTable> t;
  if (!xb::DbfTable::Open(In(args[0], kTable), xb::OpenMode::kShared, false, &t).ok()) return 1;
  std::unique_ptr<xb::CdxFile> index;
  if (!xb::CdxFile::Open(In(args[0], kIndex), xb::OpenMode::kShared, false, &t->fields(), &index)
           .ok()) {
    return 2;
  }
  auto change = [&](uint32_t recno, const std::string& old_rec, const std::string& new_rec) {
    if (!index->BeginUpdate().ok()) return false;
    const bool ok = index->UpdateRecordKeys(recno, old_rec, new_rec).ok();
    return index->EndUpdate().ok() && ok;
  };
  const std::string blank = t->BlankRecord();
  for (const char* name : {"Z\xE9nit", "majada", "Ca\xF1" "ada Real"}) {
    std::string rec = WithField(*t, WithField(*t, blank, "NOMBRE", name), "ALTA", "20261215");
    rec = WithField(*t, rec, "OVEJAS", "33");
    uint32_t recno = 0;
    if (!t->Append(rec, &recno).ok() || !change(recno, "", rec)) return 3;
  }
  std::string old_rec;
  if (!t->LockRecord(1).ok() || !t->ReadRecord(1, &old_rec).ok()) return 4;
  const std::string new_rec = WithField(*t, old_rec, "NOMBRE", "Casa Pe\xF1" "a Vieja");
  if (!t->WriteRecord(1, new_rec).ok() || !change(1, old_rec, new_rec)) return 5;
  if (!t->UnlockRecord(1).ok()) return 6;
  return t->SetDeleted(3, false).ok() ? 0 : 7;
}

TEST(Exchange, TheSeatsLeaveATableTheToolFindsSound) {
  jtest::TempDir dir;
  ASSERT_EQ(jtest::WaitSeat(jtest::StartSeat("exchange_write", {dir.path()})), 0);
  clitest::Run run = clitest::RunTool(IndexArgs(dir.path()), dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(jtest::WaitSeat(jtest::StartSeat("exchange_update", {dir.path()})), 0);

  run = clitest::RunTool({"check", In(dir.path(), kTable), In(dir.path(), kIndex)}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  run = clitest::RunTool({"keys", In(dir.path(), kTable), In(dir.path(), kIndex), "NOMBRE"},
                         dir.path());
  // Byte order, as the index stores it: accented capitals come after Z.
  EXPECT_EQ(run.lines(), (std::vector<std::string>{
                             "5\tAPRISCO DEL R\xCDO     ",
                             "3\tBORDE\xD1" "A             ",
                             "1\tCASA PE\xD1" "A VIEJA     ",
                             "8\tCA\xD1" "ADA REAL         ",
                             "2\tGANADER\xCD" "A IB\xC1\xD1" "EZ    ",
                             "7\tMAJADA              ",
                             "6\tZ\xC9NIT               ",
                             "4\t\xC1LVAREZ             ",
                         }))
      << run.err;
}

}  // namespace
