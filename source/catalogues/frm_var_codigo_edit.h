// The editor of a code-and-name catalogue (jobs, events): "Código:" and
// "Descripción:" over the list window's dataset, modal, in the list's place on the
// screen while it is open.
//
// Layout in pixels, "MS Sans Serif" 10, client area 442 x 170, no system menu:
//
//   +----------------------------------------------------------+
//   | (15,15) bevelled panel 412 x 95                          |
//   |   (15,20) "Código:"       (110,18) oCodigo 30 (adding)   |
//   |                           (112,20) oCodigoTxt (changing) |
//   |   (15,55) "Descripción:"  (110,53) oNombre 280           |
//   |             (252,128) &Aceptar 80x25  (347,128) &Cancelar |
//   +----------------------------------------------------------+
//
// The code rule, on leaving the code edit (not for Cancelar): an empty code keeps the
// focus without a word; the code must be digits, one of them padded with "0" (7 is
// 07, 00 passes; 1A, A and -1 give "Caracteres no válidos en el código"); a code in
// the table gives the catalogue's duplicate notice. Only then is Aceptar enabled.
// Leaving the description for Aceptar (Tab, or a click) accepts at once.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TExitChecks;
class TFrmVarLista;

namespace xb {
class Dataset;
}

class TFrmVarCodigoEdit : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  ~TFrmVarCodigoEdit() override;

  bool lAlta = false;
  xb::Dataset* oDbf = nullptr;  // the list window's dataset

  QFrame* oPanel = nullptr;
  QLineEdit* oCodigo = nullptr;
  QLabel* oCodigoTxt = nullptr;
  QLineEdit* oNombre = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  bool CodigoExit(QWidget* oSiguiente);
  bool NombreExit(QWidget* oSiguiente);
  void BtnAceptarClick();
  void BtnCancelarClick();

  void done(int nResult) override;

 public slots:
  void reject() override;

 protected:
  TFrmVarCodigoEdit(TFrmVarLista* oLista, bool lAlta, const QString& cTitulo,
                    const QString& cDuplicado);

 private:
  void CreateForm(const QString& cTitulo);
  void FormInitialize();
  bool Graba();

  TExitChecks* oChecks_ = nullptr;
  QString cDuplicado_;
  QString cNombreInicial_;
  bool lHecho_ = false;  // saved or cancelled: nothing left to do
};

// The code as the rule keeps it: digits padded on the left with "0" to 2; "" when
// the entry holds anything else. An empty entry gives "".
QString CODIGONUMERICO(const QString& cEntrada);
