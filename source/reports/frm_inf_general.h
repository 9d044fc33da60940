// "Informe general": the diary entries of a span of days, optionally limited to one
// farm or event, one job, one technician and one state, with or without their notes,
// and in insemination mode with the total of their quantities.
//
// Layout in client pixels, "MS Sans Serif" 10, fixed border, no system menu:
//
//   +----------------------------------------------------------------+  501 x 271
//   | (15,15) oBevel1 470 x 201; fields at x 120, names at x 230:    |
//   |   10  "Desde la fecha:"  oFechaIni 80 x 20                     |
//   |   35  "Hasta la fecha:"  oFechaFin 80 x 20                     |
//   |   60  "Sólo evento:"     oEvento 35 x 20 [F9][F8] oEventoTxt   |
//   |   85  "Sólo trabajo:"    oTrabajo             oTrabajoTxt      |
//   |  110  "Sólo técnico:"    oTecnico             oTecnicoTxt      |
//   |  135  "Con estado:"      oEstado 100 x 24                      |
//   |  161  "Imprimir notas:"  oNotas 50 x 24                        |
//   |                   (304,231) &Aceptar 80x25  (404,231) &Cancelar |
//   +----------------------------------------------------------------+
//
// Which codes are given chooses one of seven layouts (VARIANTESGENERAL); each leaves
// out the columns its filters make constant. When an event, a job and a technician
// are all given, the event-and-technician layout runs and the job limits it too, as
// its heading says.
#pragma once

#include <QDate>
#include <functional>
#include <vector>

#include "reports/frm_inf_dialogo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TQkPrn;

// What a general report prints.
struct TInfGeneralFiltro {
  QDate dDesde, dHasta;
  QString cEvento, cTrabajo, cTecnico;           // checked codes; "" for none
  QString cEventoTxt, cTrabajoTxt, cTecnicoTxt;  // their names, for the heading
  int nEstado = 5;        // 1 Pendiente, 2 Realizado, 3 Cancelado, 4 Traspasado, 5 all
  bool lNotas = true;
  bool lInsemina = false;  // the total row
};

// The columns a layout prints after the date, the time and (all states) the state.
enum class TInfColumna { kEvento, kTrabajo, kNumero, kTecnico };

struct TInfVariante {
  const char* cNombre;  // "InfDefecto", "InfFiltroTrabajo", ...
  bool lEvento, lTrabajo, lTecnico;  // the filters that choose it
  bool lApaisado;
  double nMargen;
  std::vector<double> aTodos, aUno;  // column widths, mm
  std::vector<TInfColumna> aColumnas;
  int nTipo;  // kind of column titles
  double aNotasTodos[2], aNotasUno[2];
  int aTotalTodos[2], aTotalUno[2];  // leading cells, column of "Total"
};

// The seven layouts, in the order of the table of choices.
const std::vector<TInfVariante>& VARIANTESGENERAL();
// The layout that the codes given choose.
const TInfVariante& VARIANTEGENERAL(bool lEvento, bool lTrabajo, bool lTecnico);

// The state names of the list, by position from 1 (5 is " (Todos)").
QString ESTADOGENERAL(int nEstado);
// The heading lines of a report.
QStringList INFGENERALCABECERA(const TInfGeneralFiltro& oFiltro);
// The report itself, on the tables given.
TInfSalida INFGENERAL(TInfTablas& oTablas, const TInfGeneralFiltro& oFiltro, const QString& cTitulo);
// Column titles of every page, in the report's main layout.
void PS_SUBCAB(TQkPrn& oPrn, int nTipo, bool lTodos, const std::vector<std::pair<double, double>>& aPrincipal);
void PS_PRNTOTAL(TQkPrn& oPrn, int nCeldas, int nColumna, double nTotal);

class TFrmInfGeneral : public TFrmInfDialogo {
  Q_OBJECT

 public:
  explicit TFrmInfGeneral(QWidget* oParent = nullptr);

  QLineEdit* oFechaIni = nullptr;
  QLineEdit* oFechaFin = nullptr;
  QLineEdit* oEvento = nullptr;
  QLineEdit* oTrabajo = nullptr;
  QLineEdit* oTecnico = nullptr;
  QLabel* oEventoTxt = nullptr;
  QLabel* oTrabajoTxt = nullptr;
  QLabel* oTecnicoTxt = nullptr;
  QComboBox* oEstado = nullptr;
  QComboBox* oNotas = nullptr;

  bool FechaExit(QWidget* oSiguiente);
  bool FechaFinExit(QWidget* oSiguiente);
  bool EventoExit(QWidget* oSiguiente);
  bool TrabajoExit(QWidget* oSiguiente);
  bool TecnicoExit(QWidget* oSiguiente);
  // Prints the report the fields ask for; the dialog stays open.
  void BtnAceptarClick();

  int exec() override;
  static void SetShowHook(std::function<void(TFrmInfGeneral*)> bHook);

 protected:
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();
};

// The dialog over the main window: the 30 days up to today proposed.
void MNUINFGENERAL(QWidget* oParent);
