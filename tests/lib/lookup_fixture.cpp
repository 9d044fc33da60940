/*
 * Builds the catalogues the lookup tests read. The constructor writes four text tables with their
 * index files into a temporary directory. Abre opens a table on first request, with its index, and
 * leaves it on the first record. Codigo reads a field back as text without its trailing padding.
 */
#include "lookup_fixture.h"

#include <gtest/gtest.h>

#include "qt/text_codec.h"
#include "text_table.h"

namespace ltest {

Catalogos::Catalogos() {
  src_.directory = dir_.path();
  std::vector<Fila> farms = {
      {"AA", "Juan Pérez Gómez"},   {"AB", "Pérez Martín, Juan"}, {"AC", "Ganados Sanjuan"},
      {"AD", "Íscar Hermanos"},     {"AE", "Hermanos Martín"},    {"AF", "Cristina Rodríguez"},
  };
  // Twelve extra farms follow AA to AF: i up to 9 gives C1 to C9, then i = 10 to 12 gives D1 to
  // D3, for 18 in all.
  for (int i = 1; i <= 12; ++i) {
    const QString sigla = i <= 9 ? QStringLiteral("C%1").arg(i) : QStringLiteral("D%1").arg(i - 9);
    farms.push_back({sigla, QStringLiteral("Cooperativa %1").arg(i)});
  }
  jtest::WriteTextTable(dir_.File("Ganaderi.dat"), dir_.File("ganaderi.ind"),
                        {{"SIGLA", 2}, {"GANADERO", 40}}, farms);
  jtest::WriteTextTable(
      dir_.File("Evento.dat"), dir_.File("Evento.ind"), {{"CODIGO", 2}, {"NOMBRE", 40}},
      {{"10", "Reunión técnica"}, {"11", "Curso de formación"}, {"12", "Feria de ganado"}});
  jtest::WriteTextTable(dir_.File("Trabajo.dat"), dir_.File("Trabajo.ind"),
                        {{"CODIGO", 2}, {"NOMBRE", 40}},
                        {{"01", "Inseminación"}, {"02", "Ecografías"}, {"03", "Control lechero"}});
  jtest::WriteTextTable(dir_.File("Controla.dat"), dir_.File("Controla.ind"),
                        {{"CODIGO", 2}, {"NOMBRE", 35}},
                        {{"01", "Luis Pérez Sanz"}, {"02", "Ana Gómez Ruiz"}});
}

xb::Dataset* Catalogos::Abre(std::unique_ptr<xb::Dataset>& ds, const char* table,
                             const char* index) {
  // A dataset is opened only once; later calls return the same one, standing wherever earlier code
  // left it.
  if (ds == nullptr) {
    ds = std::make_unique<xb::Dataset>(&src_);
    ds->table = table;
    const std::string ind = index;
    // The index is added in the open hook, so it is in place each time the dataset opens.
    ds->on_open = [ind](xb::Dataset& d) { return d.AddIndex(ind); };
    EXPECT_TRUE(ds->Open()) << table;
    ds->GoTop();
  }
  return ds.get();
}

QString Codigo(xb::Dataset* ds, const char* field) {
  // FromAnsi decodes the stored bytes, and the loop drops the spaces that pad the fixed-width
  // field.
  QString c = xb::qt::FromAnsi(ds->FieldGet(field).str);
  while (c.endsWith(' ')) c.chop(1);
  return c;
}

}  // namespace ltest
