// Small catalogues for the lookup and search tests, written by the engine into a
// temporary folder and opened as the day view opens them (shared, ordered by code).
//
//   farms (SIGLA, GANADERO)            events (CODIGO, NOMBRE)
//    AA  Juan Pérez Gómez               10  Reunión técnica
//    AB  Pérez Martín, Juan             11  Curso de formación
//    AC  Ganados Sanjuan                12  Feria de ganado
//    AD  Íscar Hermanos                jobs
//    AE  Hermanos Martín                01  Inseminación   02  Ecografías
//    AF  Cristina Rodríguez             03  Control lechero
//    C1..C9, D1..D3  Cooperativa 1..12 technicians
//                                       01  Luis Pérez Sanz   02  Ana Gómez Ruiz
//
// Names are stored in Windows-1252, as the tables of the system hold them.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "temp_dir.h"

namespace ltest {

using Fila = std::vector<QString>;

class Catalogos {
 public:
  Catalogos();
  xb::Dataset* ganaderia() { return Abre(ganaderia_, "Ganaderi.dat", "ganaderi.ind"); }
  xb::Dataset* evento() { return Abre(evento_, "Evento.dat", "Evento.ind"); }
  xb::Dataset* trabajo() { return Abre(trabajo_, "Trabajo.dat", "Trabajo.ind"); }
  xb::Dataset* tecnico() { return Abre(tecnico_, "Controla.dat", "Controla.ind"); }
  const std::string& path() const { return dir_.path(); }

 private:
  xb::Dataset* Abre(std::unique_ptr<xb::Dataset>& ds, const char* table, const char* index);
  jtest::TempDir dir_;
  xb::DataSource src_;
  std::unique_ptr<xb::Dataset> ganaderia_, evento_, trabajo_, tecnico_;
};

// The code of the dataset's current record, trailing blanks removed.
QString Codigo(xb::Dataset* ds, const char* field = "CODIGO");

}  // namespace ltest
