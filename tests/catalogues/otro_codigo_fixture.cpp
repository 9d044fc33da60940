/*
 * Builds the catalogue tables in a temporary folder and makes that folder the working directory
 * for the fixture's lifetime; the destructor restores the previous directory. The event catalogue
 * is also opened as a dataset, and SETEVENTOSLEE is given a callback that returns it. The
 * destructor clears that callback before the dataset is destroyed.
 */
#include "otro_codigo_fixture.h"

#include <gtest/gtest.h>

#include "lib/lee_codigos.h"
#include "text_table.h"

namespace ctest {

Catalogos::Catalogos(bool tables) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_.path());
  if (!tables) return;
  jtest::WriteTextTable("ganaderi.dat", "GANADERI.IND",
                        {{"SIGLA", 2}, {"GANADERO", 40}, {"CONTROLADO", 2}},
                        {{"AA", "Juan Pérez Gómez", "01"},
                         {"AB", "Hermanos Martín", "02"},
                         {"AC", "Cristina Rodríguez", "01"}});
  jtest::WriteTextTable("GANBAJA.DAT", "GANBAJA.IND",
                        {{"SIGLA", 2}, {"GANADERO", 40}, {"CONTROLADO", 2}},
                        {{"PA", "Pedro Antón Gallego", "01"}, {"PB", "Viuda de Ruiz", "02"}});
  jtest::WriteTextTable("CONTROLA.DAT", "controla.ind", {{"CODIGO", 2}, {"NOMBRE", 35}},
                        {{"01", "Luis Pérez Sanz"}, {"02", "Ana Gómez Ruiz"}});
  jtest::WriteTextTable("evento.dat", "evento.ind", {{"CODIGO", 2}, {"NOMBRE", 40}},
                        {{"10", "Reunión técnica"}, {"11", "Feria de ganado"}});
  eventos_ = std::make_unique<xb::Dataset>(&src_);
  // The names differ in case from the files written above ("evento.dat", "evento.ind"), and the
  // open is still expected to succeed.
  eventos_->table = "Evento.dat";
  eventos_->on_open = [](xb::Dataset& d) { return d.AddIndex("Evento.ind"); };
  EXPECT_TRUE(eventos_->Open());
  eventos_->GoTop();
  SETEVENTOSLEE([this] { return eventos_.get(); });
}

Catalogos::~Catalogos() {
  // This is cleared first so the registered callback can never return the pointer reset on the
  // next line.
  SETEVENTOSLEE({});
  eventos_.reset();
  std::filesystem::current_path(previous_);
}

}  // namespace ctest
