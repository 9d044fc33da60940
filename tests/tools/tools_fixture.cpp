/*
 * Builds two small tables on disk in a temporary directory, opens each as a dataset with its index
 * file attached, and positions them for tests that need open work areas. The first table is plain
 * text written through the text-table helper. The second is written row by row with encoded values
 * for character, numeric, date and logical fields. It gets a two-tag index. The constructor sets
 * the source directory before opening either dataset, and the destructor closes both before the
 * directory member is destroyed.
 */
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "text_table.h"

namespace ttest {

namespace {

// Writes MEDIDAS: create the table, append three encoded rows, then build the index from the
// stored rows. Any failed ASSERT returns early and leaves the files unfinished.
void WriteMedidas(const std::string& table, const std::string& index) {
  std::vector<xb::FieldDef> defs = {
      {"NOMBRE", 'C', 10, 0}, {"PESO", 'N', 8, 2}, {"FECHA", 'D', 8, 0}, {"ACTIVO", 'L', 1, 0}};
  // Fills in each field's offset, which the record-building loop below uses to place the bytes.
  xb::LayoutFields(&defs);
  ASSERT_TRUE(xb::DbfTable::Create(table, defs).ok());
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(table, xb::OpenMode::kExclusive, false, &t).ok());
  // Values sit in the same order as the field definitions, because index i also selects
  // t->fields()[i].
  const std::vector<std::vector<xb::Value>> rows = {
      {xb::Value::Char("ALFA"), xb::Value::Num(0), xb::Value::Date(0), xb::Value::Logical(false)},
      {xb::Value::Char("BETA"), xb::Value::Num(1234.5), xb::Value::Date(xb::JdnFromYmd(2026, 3, 5)),
       xb::Value::Logical(true)},
      {xb::Value::Char("GAMMA"), xb::Value::Num(-7.25), xb::Value::Date(xb::JdnFromYmd(1999, 12, 31)),
       xb::Value::Logical(false)},
  };
  for (const auto& row : rows) {
    std::string rec = t->BlankRecord();
    for (size_t i = 0; i < row.size(); ++i) {
      const xb::FieldDef& f = t->fields()[i];
      std::string bytes;
      ASSERT_TRUE(xb::EncodeField(f, row[i], &bytes).ok());
      // Overwrites exactly f.width bytes at the field's offset inside the blank record.
      rec.replace(f.offset, f.width, bytes);
    }
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append(rec, &recno).ok());
  }
  // Runs after every row is appended, so both tags, on NOMBRE and on DTOS(FECHA), cover all three
  // records.
  ASSERT_TRUE(xb::CdxFile::Create(index, t.get(), {{"NOMBRE", "NOMBRE"}, {"FECHA", "DTOS(FECHA)"}}).ok());
}

// Uses EXPECT rather than ASSERT because the function returns a value. A failed open is reported,
// but the dataset is still returned.
std::unique_ptr<xb::Dataset> Abre(xb::DataSource* source, const std::string& table,
                                  const std::string& index) {
  auto d = std::make_unique<xb::Dataset>(source);
  d->table = table;
  d->on_open = [index](xb::Dataset& ds) { return ds.AddIndex(index); };
  EXPECT_TRUE(d->Open()) << table << ": " << d->last_status().ToString();
  return d;
}

}  // namespace

TwoTables::TwoTables() {
  source.directory = dir.path();
  jtest::WriteTextTable(dir.File("GANADERIA.DAT"), dir.File("GANADERIA.IND"),
                        {{"SIGLA", 2}, {"GANADERO", 30}},
                        {{"AB", QString::fromUtf8("Peña Grande")}, {"CD", "Los Llanos"}});
  WriteMedidas(dir.File("MEDIDAS.DAT"), dir.File("MEDIDAS.IND"));
  ganaderia = Abre(&source, "GANADERIA.DAT", "GANADERIA.IND");
  medidas = Abre(&source, "MEDIDAS.DAT", "MEDIDAS.IND");
  ganaderia->GoTop();
  // "BETA" is the second appended row, so a successful seek leaves MEDIDAS on record 2.
  EXPECT_TRUE(medidas->Seek("BETA"));
}

// Closes in reverse order of opening. Members are destroyed after this body, and dir last, so the
// files still exist while they are closed.
TwoTables::~TwoTables() {
  if (medidas) medidas->Close();
  if (ganaderia) ganaderia->Close();
}

}  // namespace ttest
