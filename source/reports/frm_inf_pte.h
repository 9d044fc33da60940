// "Informe anotaciones pendientes": every pending entry from today up to the day the
// user gives, in date and time order, with its notes under it, printed in landscape.
//
// Layout in client pixels, "MS Sans Serif" 10, dialog border, centred:
//
//   +------------------------------------------------------------+  500 x 300
//   | (15,15) oBevel1 470 x 230                                  |
//   |   (10,20) "Hasta el día:"   (95,15) oDia 70 x 20           |
//   |                                                            |
//   |                (315,260) &Aceptar 80x25  (405,260) &Cancelar
//   +------------------------------------------------------------+
//
// The report always starts today, whatever day is typed. Columns (mm, from a left
// edge of 22): Fecha 16, Hora 10, Evento 70, Trabajo 70, Número 14 (right-aligned),
// Técnico 70; a note prints in a column of 230 from where Evento starts.
#pragma once

#include <QDate>
#include <functional>

#include "reports/frm_inf_dialogo.h"

class QLabel;
class QLineEdit;
class TQkPrn;

class TFrmInfPte : public TFrmInfDialogo {
  Q_OBJECT

 public:
  explicit TFrmInfPte(QWidget* oParent = nullptr);

  QLabel* oLabel1 = nullptr;
  QLineEdit* oDia = nullptr;

  bool DiaExit(QWidget* oSiguiente);
  // Prints the report; the dialog stays open for another day.
  void AceptarClick();

  int exec() override;
  static void SetShowHook(std::function<void(TFrmInfPte*)> bHook);

 protected:
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();
};

// The report itself, on the tables given: entries from today to dHasta.
TInfSalida INFPTE(TInfTablas& oTablas, const QDate& dHasta, const QString& cTitulo);
// Column titles of every page, in the report's main layout.
void PS_SUBCAB(TQkPrn& oPrn, const std::vector<std::pair<double, double>>& aPrincipal);

// The dialog over the main window, the day 30 days after today proposed.
void MNUINFPTE(QWidget* oParent);
