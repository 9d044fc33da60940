#include "lookup_fixture.h"

#include <gtest/gtest.h>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "qt/text_codec.h"

namespace ltest {

void WriteCatalogue(const std::string& table, const std::string& index,
                    const std::vector<std::pair<std::string, int>>& fields,
                    const std::vector<Fila>& rows) {
  std::vector<xb::FieldDef> defs;
  for (const auto& [name, width] : fields) {
    defs.push_back({name, 'C', static_cast<uint16_t>(width), 0});
  }
  xb::LayoutFields(&defs);
  ASSERT_TRUE(xb::DbfTable::Create(table, defs).ok()) << table;
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(table, xb::OpenMode::kExclusive, false, &t).ok()) << table;
  for (const Fila& row : rows) {
    std::string rec = t->BlankRecord();
    for (size_t i = 0; i < row.size() && i < t->fields().size(); ++i) {
      const xb::FieldDef& f = t->fields()[i];
      std::string bytes;
      ASSERT_TRUE(xb::EncodeField(f, xb::Value::Char(xb::qt::ToAnsi(row[i])), &bytes).ok());
      rec.replace(f.offset, f.width, bytes);
    }
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append(rec, &recno).ok());
  }
  const std::string key = fields.front().first;
  ASSERT_TRUE(xb::CdxFile::Create(index, t.get(), {{key, key}}).ok()) << index;
}

Catalogos::Catalogos() {
  src_.directory = dir_.path();
  std::vector<Fila> farms = {
      {"AA", "Juan Pérez Gómez"},   {"AB", "Pérez Martín, Juan"}, {"AC", "Ganados Sanjuan"},
      {"AD", "Íscar Hermanos"},     {"AE", "Hermanos Martín"},    {"AF", "Cristina Rodríguez"},
  };
  for (int i = 1; i <= 12; ++i) {
    const QString sigla = i <= 9 ? QStringLiteral("C%1").arg(i) : QStringLiteral("D%1").arg(i - 9);
    farms.push_back({sigla, QStringLiteral("Cooperativa %1").arg(i)});
  }
  WriteCatalogue(dir_.File("Ganaderi.dat"), dir_.File("ganaderi.ind"),
                 {{"SIGLA", 2}, {"GANADERO", 40}}, farms);
  WriteCatalogue(dir_.File("Evento.dat"), dir_.File("Evento.ind"), {{"CODIGO", 2}, {"NOMBRE", 40}},
                 {{"10", "Reunión técnica"}, {"11", "Curso de formación"}, {"12", "Feria de ganado"}});
  WriteCatalogue(dir_.File("Trabajo.dat"), dir_.File("Trabajo.ind"),
                 {{"CODIGO", 2}, {"NOMBRE", 40}},
                 {{"01", "Inseminación"}, {"02", "Ecografías"}, {"03", "Control lechero"}});
  WriteCatalogue(dir_.File("Controla.dat"), dir_.File("Controla.ind"),
                 {{"CODIGO", 2}, {"NOMBRE", 35}},
                 {{"01", "Luis Pérez Sanz"}, {"02", "Ana Gómez Ruiz"}});
}

xb::Dataset* Catalogos::Abre(std::unique_ptr<xb::Dataset>& ds, const char* table,
                             const char* index) {
  if (ds == nullptr) {
    ds = std::make_unique<xb::Dataset>(&src_);
    ds->table = table;
    const std::string ind = index;
    ds->on_open = [ind](xb::Dataset& d) { return d.AddIndex(ind); };
    EXPECT_TRUE(ds->Open()) << table;
    ds->GoTop();
  }
  return ds.get();
}

QString Codigo(xb::Dataset* ds, const char* field) {
  QString c = xb::qt::FromAnsi(ds->FieldGet(field).str);
  while (c.endsWith(' ')) c.chop(1);
  return c;
}

}  // namespace ltest
