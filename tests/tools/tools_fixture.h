// Two tables open in work areas, as forms hold them: "GANADERIA" (character fields,
// one tag) and "MEDIDAS" (character, numeric, date and logical fields, two tags),
// left on its second record by a successful seek.
#pragma once

#include <memory>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "temp_dir.h"

namespace ttest {

class TwoTables {
 public:
  TwoTables();
  ~TwoTables();

  jtest::TempDir dir;
  xb::DataSource source;
  std::unique_ptr<xb::Dataset> ganaderia;
  std::unique_ptr<xb::Dataset> medidas;
};

}  // namespace ttest
