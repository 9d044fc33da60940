/*
 * Builds the tables the import tests start from and checks what the import leaves behind.
 * Sources() holds three steps. Each step has a source's rows, including deleted, blank-keyed and
 * single-byte encoded records, and the rows its local table should hold afterwards. ImportDir
 * writes each source under Velmo(), writes an older local table with its index, saves the local
 * bytes and writes jornel.ini pointing at that folder. ExpectReplaced then compares each local
 * table with its expected rows or its saved bytes. HeldBySeat keeps a table open in another
 * process, with signal files for both sides.
 */
#include "import_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "data/index_build.h"
#include "engine/dbf_table.h"
#include "seat.h"

namespace itest {

namespace {

// Character fields take a width, while date fields are always 8 wide; neither has decimals.
xb::FieldDef C(const char* name, uint16_t width) { return {name, 'C', width, 0}; }
xb::FieldDef D(const char* name) { return {name, 'D', 8, 0}; }

// Takes r by value, so the model row is left untouched; each given key is added or overwritten.
Row With(Row r, std::initializer_list<std::pair<const std::string, std::string>> more) {
  for (const auto& [k, v] : more) r[k] = v;
  return r;
}

// 850 bytes and their Windows-1252 counterparts.
//   a1 í->ed  a4 ñ->f1  a2 ó->f3  e0 Ó->d3  82 é->e9  b5 Á->c1  a0 á->e1  a5 Ñ->d1
//   90 É->c9  f8 °->b0
const Row kFarmAB = {
    {"SIGLA", "AB"},          {"GANADERO", "Ganader\xA1""a Nu\xA4""ez"},
    {"DIRECCION", "Calle Espa\xA4""a 1"}, {"POBLACION", "Le\xA2n"},
    {"PROVINCIA", "LE\xE0N"}, {"EXPLOTAC", "La Ca\xA4""ada"},
    {"TELEFONO", "987-65\xF8"}, {"NUMEXPLOT", "  12"},
    {"CODEXPLOT", "ES240010012"}, {"NUCLEO", "N1"},
    {"CONTROLADO", "07"},     {"CPOSTAL", "24001"},
    {"CPROVINCIA", "24"},     {"CIF", "1234567\xA5"},
    {"CHURRA", "S"},          {"ALTA", "20200115"},
    {"OTROSCODEX", "X9"},     {"PROLIFIC", "N"},
    {"NOMPOSTAL", "Jos\x82 P\x82rez"}, {"DIRPOSTAL1", "Apartado 5"},
    {"DIRPOSTAL2", "Portal \x90"}, {"POBPOSTAL", "\xB5vila"},
    {"CODPOSTAL", "05001"},   {"PROVPOSTAL", "\xB5VILA"},
    {"OBSERVA", "no copiar"}, {"CABEZAS", "  350"},
};
// The same farm as the local table must hold it: the OEM fields converted, TELEFONO
// and CIF byte for byte, the fields the import does not list left out.
const Row kFarmABAnsi = [] {
  Row r = With(kFarmAB, {{"GANADERO", "Ganader\xED""a Nu\xF1""ez"},
                         {"DIRECCION", "Calle Espa\xF1""a 1"}, {"POBLACION", "Le\xF3n"},
                         {"PROVINCIA", "LE\xD3N"}, {"EXPLOTAC", "La Ca\xF1""ada"},
                         {"NOMPOSTAL", "Jos\xE9 P\xE9rez"}, {"DIRPOSTAL2", "Portal \xC9"},
                         {"POBPOSTAL", "\xC1vila"}, {"PROVPOSTAL", "\xC1VILA"}});
  // Records fills fields absent from a row with spaces, so the expected local rows carry no values
  // for these two.
  r.erase("OBSERVA");
  r.erase("CABEZAS");
  return r;
}();

// Each entry lists the source file, local table, index, layout, source rows and expected rows.
// Rows marked "*" and rows with a blank key are absent from the expected rows.
std::vector<SourceTable> MakeSources() {
  std::vector<SourceTable> s(3);
  s[0] = {"ganaderi.dbf", "ganaderi.dat", "ganaderi.ind", FarmLayout(false),
          {kFarmAB,
           {{"*", ""}, {"SIGLA", "ZZ"}, {"GANADERO", "Borrada"}},
           {{"SIGLA", "  "}, {"GANADERO", "Sin c\xA2""digo"}},
           {{"SIGLA", "CD"}, {"GANADERO", "Pe\xA4""a Garc\xA1""a"}, {"CIF", "B24\xA4"}}},
          {kFarmABAnsi, {{"SIGLA", "CD"}, {"GANADERO", "Pe\xF1""a Garc\xED""a"}, {"CIF", "B24\xA4"}}}};
  // The source and the local table share a name and differ only in folder, the source lying under
  // Velmo().
  s[1] = {"GanBaja.dat", "GanBaja.dat", "GanBaja.ind", FarmLayout(true),
          {With(kFarmAB, {{"BAJA", "20190301"}}),
           {{"SIGLA", "EF"}, {"GANADERO", "Ca\xA4""ada Real"}, {"BAJA", "20180101"}},
           {{"*", ""}, {"SIGLA", "GH"}, {"BAJA", "20170101"}},
           {{"SIGLA", ""}, {"GANADERO", "Sin sigla"}, {"BAJA", "20160101"}}},
          {With(kFarmABAnsi, {{"BAJA", "20190301"}}),
           {{"SIGLA", "EF"}, {"GANADERO", "Ca\xF1""ada Real"}, {"BAJA", "20180101"}}}};
  // MOVIL is filled in the source but absent from the expected rows, so it is expected as spaces.
  s[2] = {"Controla.dbf", "Controla.dat", "Controla.ind", TechnicianLayout(),
          {{{"CODIGO", "07"}, {"NOMBRE", "Jos\x82 Mu\xA4oz"}, {"DIRECCION", "Ctra. Le\xA2n"},
            {"POBLACION", "Astorga"}, {"PROVINCIA", "Le\xA2n"}, {"TELEFONO", "98761\xA4"},
            {"CPOSTAL", "24700"}, {"CIF", "7654321\xA5"}, {"MOVIL", "600111222"}},
           {{"*", ""}, {"CODIGO", "99"}, {"NOMBRE", "Borrado"}},
           {{"CODIGO", "  "}, {"NOMBRE", "Sin c\xA2""digo"}},
           {{"CODIGO", "12"}, {"NOMBRE", "Mar\xA1""a Ib\xA0\xA4""ez"}}},
          {{{"CODIGO", "07"}, {"NOMBRE", "Jos\xE9 Mu\xF1oz"}, {"DIRECCION", "Ctra. Le\xF3n"},
            {"POBLACION", "Astorga"}, {"PROVINCIA", "Le\xF3n"}, {"TELEFONO", "98761\xA4"},
            {"CPOSTAL", "24700"}, {"CIF", "7654321\xA5"}},
           {{"CODIGO", "12"}, {"NOMBRE", "Mar\xED""a Ib\xE1\xF1""ez"}}}};
  return s;
}

}  // namespace

const std::vector<SourceTable>& Sources() {
  // Built once, on first use, and shared by every test in the process.
  static const std::vector<SourceTable> s = MakeSources();
  return s;
}

std::vector<xb::FieldDef> FarmLayout(bool retired) {
  std::vector<xb::FieldDef> f = {
      C("SIGLA", 2),       C("GANADERO", 30),   C("DIRECCION", 25), C("POBLACION", 20),
      C("PROVINCIA", 15),  C("EXPLOTAC", 25),   C("TELEFONO", 12),  {"NUMEXPLOT", 'N', 4, 0},
      C("CODEXPLOT", 14),  C("NUCLEO", 3),      C("CONTROLADO", 2), C("CPOSTAL", 5),
      C("CPROVINCIA", 2),  C("CIF", 10),        C("CHURRA", 1),     D("ALTA"),
      C("OTROSCODEX", 10), C("PROLIFIC", 1),    C("NOMPOSTAL", 30), C("DIRPOSTAL1", 25),
      C("DIRPOSTAL2", 25), C("POBPOSTAL", 20),  C("CODPOSTAL", 5),  C("PROVPOSTAL", 15),
  };
  // BAJA goes in before OBSERVA and CABEZAS, so those two stay the last fields.
  if (retired) f.push_back(D("BAJA"));
  // Fields of the association's own that the import leaves empty.
  f.push_back(C("OBSERVA", 12));
  f.push_back({"CABEZAS", 'N', 5, 0});
  return f;
}

std::vector<xb::FieldDef> TechnicianLayout() {
  return {C("CODIGO", 2),    C("NOMBRE", 35),   C("DIRECCION", 30), C("POBLACION", 30),
          C("PROVINCIA", 19), C("TELEFONO", 9), C("CPOSTAL", 5),    C("CIF", 9),
          C("MOVIL", 9)};
}

// LayoutFields sets the offsets on a copy and returns the record length. Each record starts as all
// spaces, and a "*" key marks it by its first byte. Each value is cut or padded to its field's
// width at its offset. For example, GANADERO "Borrada" (7 bytes) is followed by 23 spaces. An
// unknown name fails the test, but the record is still kept.
std::vector<std::string> Records(const std::vector<xb::FieldDef>& fields,
                                 const std::vector<Row>& rows) {
  std::vector<xb::FieldDef> laid = fields;
  const uint32_t length = xb::LayoutFields(&laid);
  std::vector<std::string> out;
  for (const Row& row : rows) {
    std::string rec(length, ' ');
    for (const auto& [name, value] : row) {
      if (name == "*") {
        rec[0] = '*';
        continue;
      }
      bool found = false;
      for (const xb::FieldDef& f : laid) {
        if (f.name != name) continue;
        std::string v = value;
        v.resize(f.width, ' ');
        rec.replace(f.offset, f.width, v);
        found = true;
      }
      EXPECT_TRUE(found) << "no field " << name;
    }
    out.push_back(rec);
  }
  return out;
}

void WriteRows(const std::string& path, const std::vector<xb::FieldDef>& fields,
               const std::vector<Row>& rows) {
  // The table is created, then reopened exclusively to append all records in one call. The append
  // is skipped when there are no rows.
  ASSERT_TRUE(xb::DbfTable::Create(path, fields).ok()) << path;
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(path, xb::OpenMode::kExclusive, false, &t).ok()) << path;
  std::string all;
  for (const std::string& rec : Records(fields, rows)) all += rec;
  uint32_t first = 0;
  if (!all.empty()) {
    ASSERT_TRUE(t->AppendRecords(all, &first).ok()) << path;
  }
}

void WriteIndex(const std::string& table, const std::string& index) {
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(table, xb::OpenMode::kExclusive, false, &t).ok()) << table;
  // Farm tables are indexed on Sigla and technician tables on Codigo, using the same text as the
  // key and the tag name.
  const std::string key = t->FieldIndex("SIGLA") >= 0 ? "Sigla" : "Codigo";
  ASSERT_TRUE(maint::BuildIndexFile(t.get(), index, {{key, key}}).ok()) << index;
}

// Older local layouts differ from the sources: GANADERO is 40 wide in the farm tables. Their keys
// AB and 07 also appear in the sources.
void WriteOldLocal(size_t step, const std::string& path) {
  if (step < 2) {
    WriteRows(path, {C("SIGLA", 2), C("GANADERO", 40), C("CIF", 10), D("ALTA")},
              {{{"SIGLA", "OL"}, {"GANADERO", step == 0 ? "Antigua" : "Antigua de baja"}},
               {{"SIGLA", "AB"}, {"GANADERO", "Anterior"}}});
  } else {
    WriteRows(path, {C("CODIGO", 2), C("NOMBRE", 35), C("CIF", 9)},
              {{{"CODIGO", "07"}, {"NOMBRE", "Nombre anterior"}}});
  }
}

// Row counts are n, n/5 and n/50, so n = 1000 gives 1000, 200 and 20. Codes come from i in base 26
// and repeat after 676 rows, and every tenth row is deleted.
void WriteLargeSources(const std::string& folder, int n) {
  const int counts[] = {n, n / 5, n / 50};
  for (size_t step = 0; step < 3; ++step) {
    const SourceTable& s = Sources()[step];
    const Row& model = s.rows[0];
    std::vector<Row> rows;
    rows.reserve(counts[step]);
    for (int i = 0; i < counts[step]; ++i) {
      Row r = model;
      const char code[3] = {static_cast<char>('A' + (i / 26) % 26), static_cast<char>('A' + i % 26), 0};
      r[step == 2 ? "CODIGO" : "SIGLA"] = code;
      if (i % 10 == 9) r["*"] = "";
      rows.push_back(std::move(r));
    }
    WriteRows(folder + s.file, s.fields, rows);
  }
}

namespace {

// Polls every 10 ms up to 3000 times, about 30 seconds.
bool WaitFor(const std::string& path) {
  for (int i = 0; i < 3000; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

// args: folder, table, "x" for exclusive use. Says "ready" (a file) once the table is
// open and holds it until the file "release" appears.
JTEST_SEAT(import_holds) {
  // Runs in the seat's process with paths relative to the folder. Exit codes 2, 3 and 4 show which
  // step failed.
  if (chdir(args.at(0).c_str()) != 0) return 2;
  const bool exclusive = args.at(2) == "x";
  std::unique_ptr<xb::DbfTable> t;
  const xb::OpenMode mode = exclusive ? xb::OpenMode::kExclusive : xb::OpenMode::kShared;
  if (!xb::DbfTable::Open(args.at(1), mode, !exclusive, &t).ok()) return 3;
  // "ready" is written only after the open succeeded, so the parent knows the table is held.
  std::ofstream("ready").close();
  return WaitFor("release") ? 0 : 4;
}

HeldBySeat::HeldBySeat(const std::string& folder, const std::string& table, bool exclusive)
    : folder_(folder) {
  // ready_ stays false when the seat did not start or "ready" did not appear within the wait.
  pid_ = jtest::StartSeat("import_holds", {folder, table, exclusive ? "x" : "s"});
  ready_ = pid_ > 0 && WaitFor(folder + "/ready");
}

HeldBySeat::~HeldBySeat() {
  // "release" is written even if the seat never started. Both signal files are removed, so a later
  // holder in the same folder waits afresh.
  std::ofstream(folder_ + "/release").close();
  if (pid_ > 0) {
    EXPECT_EQ(jtest::WaitSeat(pid_), 0);
  }
  std::filesystem::remove(folder_ + "/ready");
  std::filesystem::remove(folder_ + "/release");
}

ImportDir::ImportDir() {
  // Each local table is written and indexed before its bytes are saved, so before holds the
  // indexed state.
  std::filesystem::create_directory(Velmo());
  for (size_t step = 0; step < Sources().size(); ++step) {
    const SourceTable& s = Sources()[step];
    WriteRows(Velmo() + s.file, s.fields, s.rows);
    WriteOldLocal(step, s.local);
    WriteIndex(s.local, s.index);
    before.push_back(dtest::Bytes(s.local));
  }
  WriteIni(Velmo());
}

void ImportDir::WriteIni(const std::string& path_velmo) const {
  std::ofstream ini("jornel.ini", std::ios::binary | std::ios::trunc);
  ini << "[General]\r\nPathVelmo=" << path_velmo << "\r\n";
}

// Steps below replaced must hold the expected rows, and the rest must keep their saved bytes. Step
// absent must have no local table; a value past the last step matches none.
void ImportDir::ExpectReplaced(size_t replaced, size_t absent) const {
  for (size_t step = 0; step < Sources().size(); ++step) {
    const SourceTable& s = Sources()[step];
    SCOPED_TRACE(s.local);
    if (step == absent) {
      EXPECT_FALSE(std::filesystem::exists(s.local));
      continue;
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(s.local));
    EXPECT_TRUE(dtest::IndexProblems(s.local, s.index).empty());
    if (step >= replaced) {
      EXPECT_EQ(dtest::Bytes(s.local), before[step]);
      continue;
    }
    // Compares each field's name, type, width and decimals after layout, then the raw records,
    // deletion byte included.
    const dtest::Table t = dtest::ReadTable(s.local);
    std::vector<xb::FieldDef> layout = s.fields;
    xb::LayoutFields(&layout);
    ASSERT_EQ(t.fields.size(), layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(t.fields[i].name, layout[i].name);
      EXPECT_EQ(t.fields[i].type, layout[i].type);
      EXPECT_EQ(t.fields[i].width, layout[i].width);
      EXPECT_EQ(t.fields[i].decimals, layout[i].decimals);
    }
    EXPECT_EQ(t.records, Records(s.fields, s.expected));
  }
}

}  // namespace itest
