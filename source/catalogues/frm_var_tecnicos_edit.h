// "Edición de técnicos": adds a technician or changes the one the technician view
// shows, over the view's own dataset. It takes the view's place on the screen while
// it is open and gives it back at its own position.
//
// Layout in pixels, "MS Sans Serif" 10, client area 472 x 281, no system menu:
//
//   +------------------------------------------------------------+
//   | (8,8) bevelled panel 456 x 56                              |
//   |   "Código:" oCodigo 30 (adding) / oCodigoTxt (the code)    |
//   |                                 "N.I.F.:" oCif 9           |
//   |   "Nombre:" oNombre 35                                     |
//   | (8,70) bevelled panel 456 x 106                            |
//   |   "Dirección:" oDireccion 30 / "Población:" oPoblacion 30  |
//   |   "Provincia:" oCpostal 5 oProvincia 19                    |
//   |   "Teléfono:" oTelefono 9                                  |
//   |                (282,246) &Aceptar 80x25 (376,246) &Cancelar |
//   +------------------------------------------------------------+
//
// The figures are the most characters each edit takes. Leaving the code edit pads
// the code on the left with "0" (7 is 07, A is 0A) and refuses one that is in the
// table ("Código de técnico ya existente"); leaving the postal code fills an empty
// province from PROVINCIA. Nothing is locked while the user types: Aceptar writes the
// fields the user changed under the record's lock (adding appends a record).
#pragma once

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TExitChecks;
class TFrmVarTecnico;

namespace xb {
class Dataset;
}

class TFrmVarTecnicosEdit : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  TFrmVarTecnicosEdit(TFrmVarTecnico* oView, bool lAlta);
  ~TFrmVarTecnicosEdit() override;

  bool lAlta = false;
  xb::Dataset* oDbf = nullptr;  // the view's dataset

  QFrame* oPanel1 = nullptr;
  QFrame* oPanel2 = nullptr;
  QLineEdit* oCodigo = nullptr;
  QLabel* oCodigoTxt = nullptr;
  QLineEdit* oCif = nullptr;
  QLineEdit* oNombre = nullptr;
  QLineEdit* oDireccion = nullptr;
  QLineEdit* oPoblacion = nullptr;
  QLineEdit* oCpostal = nullptr;
  QLineEdit* oProvincia = nullptr;
  QLineEdit* oTelefono = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  // Exit checks; false keeps the focus in the field.
  bool CodigoExit(QWidget* oSiguiente);
  bool CpostalExit(QWidget* oSiguiente);
  void BtnAceptarClick();
  void BtnCancelarClick();

  int exec() override;
  void done(int nResult) override;

  // Tests type into the editor through this: the hook runs inside exec, once the
  // editor is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmVarTecnicosEdit*)> bHook);

 public slots:
  void reject() override;

 private:
  void CreateForm();
  void FormInitialize();
  bool Graba();

  TExitChecks* oChecks_ = nullptr;
  QString cCodigo_;          // the code once fixed (adding)
  QStringList aInicial_;     // the seven fields as loaded
};

// Opens the editor over the view's dataset, modal; returns when it closes with
// kAceptar or kCancelar.
int TECNICOSEDIT(TFrmVarTecnico* oView, bool lAlta);
