// "Otra ganadería": the farm view asks for the Sigla of the farm to show. The field
// has the farm lookup over "Ganaderi.dat" (with Shift, the day view's events).
#pragma once

#include <QString>
#include <functional>

#include "catalogues/frm_lee_codigo.h"

class TFrmLeeGanaderia : public TFrmLeeCodigo {
  Q_OBJECT

 public:
  explicit TFrmLeeGanaderia(QWidget* oParent = nullptr);

  QLineEdit* oSigla = nullptr;  // the code field

  bool GanaderiaKeyDown(QKeyEvent* oKey) { return EditKeyDown(oKey); }
  void GanaderiaExit(QFocusEvent* oEvent) { EditExit(oEvent); }

  // Tests answer the dialog through this: the hook runs inside exec, once the dialog
  // is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmLeeGanaderia*)> bHook);

 protected:
  void ArmaShowHook() override;
};

// Asks for the code; returns it padded with blanks to 2 characters, or 2 blanks when
// the dialog was cancelled or its catalogue could not be opened.
QString LEEOTRAGANADERIA(QWidget* oOwner);
