// "Datos de las ganaderías": the active farms, one at a time, read only. The farms are
// kept in the association's program and copied here by the import; this window never
// changes them.
#pragma once

#include "catalogues/frm_var_gan_ficha.h"

class TFrmVarGanaderia : public TFrmVarGanFicha {
  Q_OBJECT

 public:
  explicit TFrmVarGanaderia(QWidget* oParent = nullptr);

  xb::Dataset* oDbfGanaderia = nullptr;  // "Ganaderi.dat", in code order

 protected:
  // "Otra ganadería".
  QString PideCodigo() override;
};

// Brings the open farm window to the front, or opens one owned by oParent; "No existe
// el fichero de ganaderías" when the table is not there. Returns the window shown, or
// nullptr.
TFrmVarGanaderia* MNUVARGANADERIA(QWidget* oParent);

// True when the table exists in the data directory (names compared without regard to
// case).
bool EXISTETABLA(const std::string& cTabla);
// The second line of the notice for a catalogue the association's files bring: where
// a new office gets it.
QString SEIMPORTA();
