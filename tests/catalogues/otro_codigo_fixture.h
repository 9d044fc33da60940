// The catalogues the other-code dialogs open, in a temporary folder the test runs in
// (the dialogs open their tables relative to the working directory), with file names
// in another case than the catalogue writes them, as a copy from another system may
// leave them.
//
//   ganaderi.dat  AA Juan Pérez Gómez, AB Hermanos Martín, AC Cristina Rodríguez
//   GANBAJA.DAT   PA Pedro Antón Gallego, PB Viuda de Ruiz
//   CONTROLA.DAT  01 Luis Pérez Sanz, 02 Ana Gómez Ruiz
//   evento.dat    10 Reunión técnica, 11 Feria de ganado (registered with
//                 SETEVENTOSLEE as the day view does)
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "temp_dir.h"

namespace ctest {

class Catalogos {
 public:
  // `tables` false leaves the folder empty.
  explicit Catalogos(bool tables = true);
  ~Catalogos();
  const std::string& path() const { return dir_.path(); }
  xb::Dataset* eventos() { return eventos_.get(); }

 private:
  jtest::TempDir dir_;
  std::filesystem::path previous_;
  xb::DataSource src_;
  std::unique_ptr<xb::Dataset> eventos_;
};

}  // namespace ctest
