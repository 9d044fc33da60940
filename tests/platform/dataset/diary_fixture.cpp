/*
 * Builds the diary on disk through the engine and opens it through datasets. MakeDiary creates the
 * table and appends one encoded record per DiaryRow. Only after all rows are appended does it
 * build the index with its three tags, so every row is covered. OpenDiary sets the table path and
 * attaches the index from on_open, and the remaining helpers read through a dataset's cursor.
 */
#include "diary_fixture.h"

#include <gtest/gtest.h>

namespace jtest {

std::vector<xb::FieldDef> DiaryFields() {
  std::vector<xb::FieldDef> f = {
      {"FECHA", 'D', 8, 0},     {"HORA", 'C', 4, 0},      {"EVENTO", 'C', 2, 0},
      {"TRABAJO", 'C', 2, 0},   {"CONTROLA", 'C', 2, 0},  {"ESTADO", 'C', 1, 0},
      {"PROTOCOLO", 'C', 1, 0}, {"ESPONJAS", 'C', 1, 0},  {"ENVIADO", 'C', 1, 0},
      {"NUMERO", 'N', 4, 0},    {"TIPOINSEM", 'C', 1, 0}, {"CONFIRMADO", 'C', 1, 0},
      {"NOTAS", 'C', 4, 0},
  };
  xb::LayoutFields(&f);
  return f;
}

void MakeDiary(const std::string& dir, const std::vector<DiaryRow>& rows) {
  const std::string dat = dir + "/Jornel.dat";
  ASSERT_TRUE(xb::DbfTable::Create(dat, DiaryFields()).ok());
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(dat, xb::OpenMode::kExclusive, false, &t).ok());
  const auto& f = t->fields();
  for (const DiaryRow& r : rows) {
    std::string rec = t->BlankRecord();
    // Encodes each value as a character value and copies the bytes over the field's offset and
    // width. Indices 0, 1, 2, 4 and 5 are FECHA, HORA, EVENTO, CONTROLA and ESTADO, so every other
    // field stays as BlankRecord left it.
    auto put = [&](int i, const std::string& v) {
      std::string bytes;
      ASSERT_TRUE(xb::EncodeField(f[i], xb::Value::Char(v), &bytes).ok());
      rec.replace(f[i].offset, f[i].width, bytes);
    };
    put(0, r.fecha);
    put(1, r.hora);
    put(2, r.evento);
    put(4, r.controla);
    put(5, r.estado);
    // The first byte is the deletion flag, so such a row is appended already flagged and keeps its
    // values.
    if (r.deleted) rec[0] = '*';
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append(rec, &recno).ok());
  }
  std::vector<xb::TagSpec> tags = {{"Fecha", "Dtos(Fecha)+Hora+Evento"},
                                   {"Controlador", "Controla+Dtos(Fecha)+Hora"},
                                   {"Evento", "Evento+Dtos(Fecha)+Hora"}};
  xb::Status s = xb::CdxFile::Create(dir + "/Jornel.ind", t.get(), tags);
  ASSERT_TRUE(s.ok()) << s.ToString();
}

bool OpenDiary(xb::Dataset* ds, const std::string& dir) {
  ds->table = dir + "/jornel.dat";
  ds->on_open = [dir](xb::Dataset& d) { return d.AddIndex(dir + "/Jornel.ind"); };
  return ds->Open();
}

std::vector<uint32_t> VisibleRecnos(xb::Dataset* ds) {
  std::vector<uint32_t> out;
  // The loop leaves the dataset at end of file, so callers must reposition before reading a
  // record.
  for (ds->GoTop(); !ds->Eof(); ds->Skip()) out.push_back(ds->RecNo());
  return out;
}

std::string Str(xb::Dataset* ds, const char* field) { return ds->FieldGet(field).str; }

}  // namespace jtest
