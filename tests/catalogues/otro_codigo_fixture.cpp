#include "otro_codigo_fixture.h"

#include <gtest/gtest.h>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "lib/lee_codigos.h"
#include "qt/text_codec.h"

namespace ctest {

namespace {

using Fila = std::vector<QString>;

void Escribe(const std::string& table, const std::string& index,
             std::vector<xb::FieldDef> fields, const std::vector<Fila>& rows) {
  xb::LayoutFields(&fields);
  ASSERT_TRUE(xb::DbfTable::Create(table, fields).ok()) << table;
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(table, xb::OpenMode::kExclusive, false, &t).ok()) << table;
  for (const Fila& row : rows) {
    std::string rec = t->BlankRecord();
    for (size_t i = 0; i < row.size(); ++i) {
      const xb::FieldDef& f = t->fields()[i];
      std::string bytes;
      ASSERT_TRUE(xb::EncodeField(f, xb::Value::Char(xb::qt::ToAnsi(row[i])), &bytes).ok());
      rec.replace(f.offset, f.width, bytes);
    }
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append(rec, &recno).ok());
  }
  const std::string key = fields.front().name;
  ASSERT_TRUE(xb::CdxFile::Create(index, t.get(), {{key, key}}).ok()) << index;
}

xb::FieldDef C(const char* name, int width) { return {name, 'C', static_cast<uint16_t>(width), 0}; }

}  // namespace

Catalogos::Catalogos(bool tables) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_.path());
  if (!tables) return;
  Escribe("ganaderi.dat", "GANADERI.IND", {C("SIGLA", 2), C("GANADERO", 40), C("CONTROLADO", 2)},
          {{"AA", "Juan Pérez Gómez", "01"},
           {"AB", "Hermanos Martín", "02"},
           {"AC", "Cristina Rodríguez", "01"}});
  Escribe("GANBAJA.DAT", "GANBAJA.IND", {C("SIGLA", 2), C("GANADERO", 40), C("CONTROLADO", 2)},
          {{"PA", "Pedro Antón Gallego", "01"}, {"PB", "Viuda de Ruiz", "02"}});
  Escribe("CONTROLA.DAT", "controla.ind", {C("CODIGO", 2), C("NOMBRE", 35)},
          {{"01", "Luis Pérez Sanz"}, {"02", "Ana Gómez Ruiz"}});
  Escribe("evento.dat", "evento.ind", {C("CODIGO", 2), C("NOMBRE", 40)},
          {{"10", "Reunión técnica"}, {"11", "Feria de ganado"}});
  eventos_ = std::make_unique<xb::Dataset>(&src_);
  eventos_->table = "Evento.dat";
  eventos_->on_open = [](xb::Dataset& d) { return d.AddIndex("Evento.ind"); };
  EXPECT_TRUE(eventos_->Open());
  eventos_->GoTop();
  SETEVENTOSLEE([this] { return eventos_.get(); });
}

Catalogos::~Catalogos() {
  SETEVENTOSLEE({});
  eventos_.reset();
  std::filesystem::current_path(previous_);
}

}  // namespace ctest
