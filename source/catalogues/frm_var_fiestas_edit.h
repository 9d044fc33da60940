// "Edición de días festivos": adds a holiday or changes the one under the holiday
// list's cursor, over the list's dataset, modal, in the list's place on the screen.
//
// Layout in pixels, "MS Sans Serif" 10, client area 442 x 206, no system menu:
//
//   +----------------------------------------------------------+
//   | (15,15) bevelled panel 412 x 130                         |
//   |   (15,20) "Fecha:"        (110,18) oFecha 75 (adding)    |
//   |                           (112,20) oFechaTxt (changing)  |
//   |   (15,55) "Descripción:"  (110,53) oNombre 280           |
//   |   (15,90) "Festivo:"      (110,88) oFestivo "Si" / "No"  |
//   |             (252,164) &Aceptar 80x25  (347,164) &Cancelar |
//   +----------------------------------------------------------+
//
// Leaving the date (not for Cancelar) completes a short date ("Fecha incorrecta" when
// it is none), wants one ("Ha de indicar la fecha de la festividad") and refuses a
// date in the table ("Fecha ya existente"); only then is Aceptar enabled. S, s, N or n
// in the choice pick "Si" or "No" and move on. A click on Aceptar from the description
// accepts at once.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TExitChecks;
class TFrmVarLista;

namespace xb {
class Dataset;
}

class TFrmVarFiestasEdit : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  TFrmVarFiestasEdit(TFrmVarLista* oLista, bool lAlta);
  ~TFrmVarFiestasEdit() override;

  bool lAlta = false;
  xb::Dataset* oDbf = nullptr;  // the list window's dataset

  QFrame* oPanel = nullptr;
  QLineEdit* oFecha = nullptr;
  QLabel* oFechaTxt = nullptr;
  QLineEdit* oNombre = nullptr;
  QComboBox* oFestivo = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  bool FechaExit(QWidget* oSiguiente);
  bool NombreExit(QWidget* oSiguiente);
  // S, s, N, n in the choice; true when taken.
  bool FiestaChar(QKeyEvent* oKey);
  void BtnAceptarClick();
  void BtnCancelarClick();

  int exec() override;
  void done(int nResult) override;

  // Tests type into the editor through this: the hook runs inside exec, once the
  // editor is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmVarFiestasEdit*)> bHook);

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();
  bool Graba();

  TExitChecks* oChecks_ = nullptr;
  QString cNombreInicial_;
  int nFestivoInicial_ = 0;
  bool lHecho_ = false;
};

// The editor over the list's dataset, modal: adding (lAlta) or changing the record
// under the cursor. kAceptar or kCancelar.
int FIESTASEDIT(TFrmVarLista* oLista, bool lAlta);
