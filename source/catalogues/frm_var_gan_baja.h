// "Datos de las ganaderías de baja": the farms that left the association, one at a
// time, read only, with the dates of joining and leaving. One code may stand for
// several retired farms, one after the other: "other farm" lands on the first of them
// and "next" steps through the rest.
#pragma once

#include "catalogues/frm_var_gan_ficha.h"

class TFrmVarGanBaja : public TFrmVarGanFicha {
  Q_OBJECT

 public:
  explicit TFrmVarGanBaja(QWidget* oParent = nullptr);

  xb::Dataset* oDbfGanBaja = nullptr;  // "GanBaja.dat", in code order

 protected:
  // "Otra ganadería de baja".
  QString PideCodigo() override;
};

// As MNUVARGANADERIA, for the retired farms: "No existe el fichero de ganaderías de
// baja" when their table is not there.
TFrmVarGanBaja* MNUVARGANBAJA(QWidget* oParent);
