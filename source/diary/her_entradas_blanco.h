// "Crear entradas en blanco": one blank entry (a date and nothing else, pending) for
// every day of a range that has no entry, so that each day has a row in the day view
// on which the planner can later type. Weekends and holidays are days like any other.
//
// Layout in client pixels, "MS Sans Serif" 10, dialog border, centred:
//
//   +------------------------------------------------------------+  500 x 300
//   | (15,15) framed panel 470 x 230                             |
//   |   (15,17) "Desde la fecha:"   (120,15) oFechaIni 80 x 20   |
//   |   (15,47) "Hasta la fecha:"   (120,45) oFechaFin 80 x 20   |
//   |                                                            |
//   |                  (315,260) &Aceptar 80x25  (405,260) &Cancelar
//   +------------------------------------------------------------+
//
// The days are looked for, and the entries written, through the day view's own diary
// dataset as the day view has it: a day whose entries its partial view or its
// done-work filter hides counts as a day without entries.
#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TExitChecks;
class TFrmJornel;

class TMnuHerEntradasEnBlanco : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  TMnuHerEntradasEnBlanco(QWidget* oOwner, TFrmJornel* oJornel);
  ~TMnuHerEntradasEnBlanco() override;

  TFrmJornel* oJornel = nullptr;
  QFrame* oPanel = nullptr;
  QLabel* oLabel1 = nullptr;  // "Desde la fecha:"
  QLabel* oLabel2 = nullptr;  // "Hasta la fecha:"
  QLineEdit* oFechaIni = nullptr;
  QLineEdit* oFechaFin = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  // Exit checks of the two dates; false keeps the focus in the field.
  bool FechaExit(QWidget* oSiguiente);
  bool FechaFinExit(QWidget* oSiguiente);
  // Both dates are needed; then the entries are made and the dialog closes with
  // kAceptar (an end before the start makes none).
  void AceptarClick();

  // A blank entry for every day from dDesde to dHasta that the day view's dataset
  // shows no entry on; the number of entries written. An addition the table refuses
  // is reported by the table layer and the day goes without.
  int Genera(const QDate& dDesde, const QDate& dHasta);

  int exec() override;

  // Tests type into the dialog through this: the hook runs inside exec, once the
  // dialog is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TMnuHerEntradasEnBlanco*)> bHook);

 public slots:
  void reject() override;

 private:
  void CreateForm();
  void FormInitialize();

  TExitChecks* oChecks_ = nullptr;
};

// "&Entradas en blanco": the dialog over the main window; once it made its entries,
// the day view's list is refreshed keeping its row.
void MNUHERENTRADASENBLANCO(QWidget* oMain, TFrmJornel* oJornel);
