// "Historial de la entrada": the history lines of the entry under the day view's
// cursor, newest first, read-only, with the commands to print them and to leave.
//
//   +----------------------------------------------------------------------+
//   | &Imprimir  &Salir                                                    |  menu bar
//   +----------------------------------------------------------------------+
//   | oReBar1: Print | SALIR                                               |
//   | oEntrada: "07/03/24 09:00 AB  Hermanos Alonso Benito S.C."           |
//   | oLista: Fecha | Hora | Usuario | Campo | Antes | Después             |
//   +----------------------------------------------------------------------+
//
// A change line names the grid's column of the field and shows both values as the day
// view shows them (names for codes, dates as dd/mm/yy); an addition, a deletion and a
// recovery show the whole entry in the column of the side that holds it. A line whose
// write did not happen (a seat stopped between the two) reads "sin confirmar" after
// the column's name, in grey.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "data/historial.h"
#include "diary/historial_texto.h"

class QAction;
class QFrame;
class QLabel;
class QMenuBar;
class QToolBar;
class QTreeWidget;
class TFrmJornel;
class TQkPrn;

// One line as the window and the printout show it.
struct THistFila {
  QString cFecha, cHora, cUsuario, cCampo, cAntes, cDespues;
  bool lConfirmada = true;
  bool lEntera = false;  // an addition, deletion or recovery: the whole entry
};

class TFrmHistorial : public QDialog {
  Q_OBJECT

 public:
  // The lines of diary entry nRecno of oJornel's folder.
  TFrmHistorial(TFrmJornel* oJornel, uint32_t nRecno, QWidget* oParent = nullptr);

  QMenuBar* oMenu = nullptr;
  QFrame* oReBar1 = nullptr;
  QToolBar* oToolBar = nullptr;
  QLabel* oEntrada = nullptr;
  QTreeWidget* oLista = nullptr;
  QAction* oMnuImprimir = nullptr;
  QAction* oMnuSalir = nullptr;

  QString cEntrada;              // the entry as the messages name it
  std::vector<THistFila> aFilas;  // as listed
  QString cError;                // why the history could not be read; "" when it could

  void MnuImprimir();
  void MnuSalir();

  int exec() override;
  static void SetShowHook(std::function<void(TFrmHistorial*)> bHook);

 private:
  void CreateForm();
  void Llena();
};

// The day view's catalogues, which name the codes of the lines.
THistCatalogos HISTCATALOGOS(TFrmJornel* oJornel);

// The lines of an entry in the window's words, newest first. oJornel gives the
// catalogues that name the codes; nDia is the entry's day (julian day number).
std::vector<THistFila> HISTFILAS(const std::vector<THistLinea>& aLineas, TFrmJornel* oJornel, int32_t nDia);

// The printout on oPrn, which the caller has given its defaults (SETPRNDEF) and, in
// tests, its canvas or PDF file: a row per line under the column titles, the whole
// entry of an addition, deletion or recovery wrapped below its row. Ends with
// ClosePrint (false when the pages could not go out).
bool IMPRIMEHISTORIAL(TQkPrn& oPrn, const QString& cEntrada, const std::vector<THistFila>& aFilas);

// "Historial de la entrada" of the day view: the window on the entry under the
// cursor, modally; nothing on an empty list. A history that cannot be read is told.
void MNUHISTORIAL(TFrmJornel* oJornel);
