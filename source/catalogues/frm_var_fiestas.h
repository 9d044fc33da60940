// "Festivos": the holidays in date order, each with its name and whether nobody
// works on it (FESTIVO "S", shown as a tick), and their editor "Edición de días
// festivos" (frm_var_fiestas_edit.h). Insert, Delete, Enter and a double click always
// work. The day view paints a non-working holiday like a Sunday and names every
// holiday: it reads the table as it paints, so a change shows at its next repaint.
//
// Layout: client area 422 x 250; oBrowse with "Fecha" (FECHA as dd/mm/yy, centred,
// 60), "Descripción" (NOMBRE, 276) and "F." (FESTIVO, centred, 30).
#pragma once

#include "catalogues/frm_var_lista.h"

class TFrmVarFiestas : public TFrmVarLista {
  Q_OBJECT

 public:
  explicit TFrmVarFiestas(QWidget* oParent = nullptr);

  xb::Dataset* oDbfFiesta = nullptr;

  bool Permite(TAccion) const override { return true; }

 protected:
  void Editor(bool lAlta) override;
  QString PreguntaBorrar() override;
};

// Brings the open holiday list to the front, or opens one owned by oParent. Returns
// the window opened, or nullptr.
TFrmVarFiestas* MNUVARFIESTAS(QWidget* oParent);

