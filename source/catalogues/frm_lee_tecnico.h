// "Otro técnico": the technician view asks for the code of the technician to show.
// The field has the technician lookup over "Controla.dat".
#pragma once

#include <QString>
#include <functional>

#include "catalogues/frm_lee_codigo.h"

class TFrmLeeTecnico : public TFrmLeeCodigo {
  Q_OBJECT

 public:
  explicit TFrmLeeTecnico(QWidget* oParent = nullptr);

  QLineEdit* oCodigo = nullptr;  // the code field

  bool CodigoKeyDown(QKeyEvent* oKey) { return EditKeyDown(oKey); }
  void CodigoExit(QFocusEvent* oEvent) { EditExit(oEvent); }

  // Tests answer the dialog through this: the hook runs inside exec, once the dialog
  // is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmLeeTecnico*)> bHook);

 protected:
  void ArmaShowHook() override;
};

// Asks for the code; returns it padded with blanks to 2 characters, or 2 blanks when
// the dialog was cancelled or its catalogue could not be opened.
QString LEEOTROTECNICO(QWidget* oOwner);
