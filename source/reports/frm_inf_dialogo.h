// What the report dialogs share: the tables they read, opened with the dialog (a
// failure is said at once, and again at "&Aceptar"); a fixed-size dialog with a
// caption and no system menu, a sunken frame for the fields, "&Aceptar" and
// "&Cancelar" under it; the outcome of the last print for whoever asks.
#pragma once

#include <QDialog>
#include <functional>

#include "reports/inf_comun.h"

class QFrame;
class QPushButton;
class TExitChecks;

class TFrmInfDialogo : public QDialog {
 public:
  ~TFrmInfDialogo() override;

  TInfTablas oTablas;

  QFrame* oBevel1 = nullptr;
  QPushButton* oAceptar = nullptr;
  QPushButton* oCancelar = nullptr;

  // What the last "&Aceptar" gave.
  TInfSalida oUltima;

 protected:
  explicit TFrmInfDialogo(QWidget* oParent);

  // The window nAncho x nAlto and its frame at (15,15), 470 wide, 70 less than the
  // window high.
  void CreaVentana(const char* cTitulo, int nAncho, int nAlto);
  // The two buttons at the foot; "&Cancelar" closes the dialog.
  void CreaBotones(int nAceptarX, int nCancelarX, int nY, const std::function<void()>& bAceptar);

  TExitChecks* oChecks_ = nullptr;
};
