// "Seleccionar ganadería": the farm picker. It is TFrmSelect with the farm columns,
// "Sigla" (field Sigla, 50, centred) and "Ganadero" (field Ganadero, 228), and it
// leaves the Sigla of the farm taken in Cargo when it closes with kAceptar. Its grid
// is the caller's farms dataset itself, as in TFrmSelect.
#pragma once

#include <QString>
#include <functional>

#include "lib/frm_select.h"

class TFrmSelectGan : public TFrmSelect {
  Q_OBJECT

 public:
  explicit TFrmSelectGan(QWidget* oParent = nullptr);

  QString Cargo;  // the Sigla taken, as stored; empty until one is

  void BtnAceptarClick() override;

  // As TFrmSelect::SetShowHook, for the farm picker.
  static void SetShowHook(std::function<void(TFrmSelectGan*)> bHook);

 protected:
  void ArmaShowHook() override;
};
