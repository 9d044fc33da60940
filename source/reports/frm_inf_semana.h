// "Hoja semanal del técnico": a technician's pending visits of one week (Monday to
// Sunday, the week of the day given), day by day, with the farm's name, address and
// telephone from the farm catalogue, the job and the notes, in portrait; and the same
// technician's pending entries of a span of days written as a calendar file.
//
// Layout in client pixels, "MS Sans Serif" 10, fixed border, no system menu:
//
//   +----------------------------------------------------------------+  501 x 201
//   | (15,15) oBevel1 470 x 131; fields at x 140, texts at x 240:    |
//   |   10  "Técnico:"            oTecnico 35 x 20     oTecnicoTxt   |
//   |   35  "Semana del día:"     oDia 80 x 20         oSemanaTxt    |
//   |   75  "Calendario desde:"   oDesde 80 x 20                     |
//   |  100  "Calendario hasta:"   oHasta 80 x 20                     |
//   |  (204,161) Calen&dario  (304,161) &Aceptar  (404,161) &Cancelar|
//   +----------------------------------------------------------------+
//
// Aceptar prints the week sheet (preview, printer or PDF); Calendario asks where the
// calendar file goes and writes it. The calendar's span starts as the week's and
// follows it when the day changes.
#pragma once

#include <QDate>
#include <functional>

#include "reports/frm_inf_dialogo.h"

class QLabel;
class QLineEdit;
class QPushButton;

// What a week sheet prints: the technician (checked code and name) and any day of the
// week.
TInfSalida INFSEMANA(TInfTablas& oTablas, const QString& cTecnico, const QString& cTecnicoTxt,
                     const QDate& dDia, const QString& cTitulo);
// The Monday of the day's week.
QDate LUNES(const QDate& dDia);

class TFrmInfSemana : public TFrmInfDialogo {
  Q_OBJECT

 public:
  explicit TFrmInfSemana(QWidget* oParent = nullptr);

  QLineEdit* oTecnico = nullptr;
  QLabel* oTecnicoTxt = nullptr;
  QLineEdit* oDia = nullptr;
  QLabel* oSemanaTxt = nullptr;
  QLineEdit* oDesde = nullptr;
  QLineEdit* oHasta = nullptr;
  QPushButton* oCalendario = nullptr;

  bool TecnicoExit(QWidget* oSiguiente);
  bool DiaExit(QWidget* oSiguiente);
  bool DesdeExit(QWidget* oSiguiente);
  bool HastaExit(QWidget* oSiguiente);
  // Prints the week sheet; the dialog stays open.
  void BtnAceptarClick();
  // Asks for the file and writes the calendar; the dialog stays open.
  void BtnCalendarioClick();

  // Fills the fields as the dialog opens: a technician's code (checked) and a day.
  void Propone(const QString& cTecnico, const QDate& dDia);

  int exec() override;
  static void SetShowHook(std::function<void(TFrmInfSemana*)> bHook);

 private:
  void CreateForm();
  void FormInitialize();
  // The week of the day typed, and the calendar's span with it.
  void MuestraSemana(bool lPeriodo);
  // Every field's check, in order, as a button needs them; false at the first failure.
  bool Comprueba();
};

// The dialog over the main window, for a technician and a day (today when none).
void MNUINFSEMANA(QWidget* oParent, const QString& cTecnico = {}, const QDate& dDia = {});
