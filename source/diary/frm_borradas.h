// "Entradas borradas": the diary entries deleted in a period, newest first, with who
// deleted them and when, and "&Recuperar" to bring the selected one back.
//
//   +-------------------------------------------------------------------------+
//   | Desde: [oDesde]  Hasta: [oHasta]  [&Buscar]                              |
//   | oLista: Borrada | Hora | Usuario | Entrada | Situación                   |
//   |                                         &Recuperar   &Salir              |
//   +-------------------------------------------------------------------------+
//
// The period opens on the days a deleted entry stays recoverable, up to today. Dates
// are typed in the short forms of the other dialogs (EDITFECHA). A recovered entry is
// a locked append of its values and its note (the data layer's HISTRECUPERA); when its
// day and time are taken meanwhile it is written all the same and the day view shows
// its conflict mark. A refusal (the recoverable period is over, another seat recovered
// it first) is told in the data layer's words.
#pragma once

#include <QDate>
#include <QDialog>
#include <functional>
#include <vector>

#include "data/historial.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class TFrmJornel;

class TFrmBorradas : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmBorradas(TFrmJornel* oJornel, QWidget* oParent = nullptr);

  QLineEdit* oDesde = nullptr;
  QLineEdit* oHasta = nullptr;
  QPushButton* oBuscar = nullptr;
  QTreeWidget* oLista = nullptr;
  QPushButton* oRecuperar = nullptr;
  QPushButton* oSalir = nullptr;

  // The deleted entries as listed, newest first.
  std::vector<THistBorrada> aBorradas;
  // The diary record of the last entry brought back (0: none yet).
  uint32_t nRecuperada = 0;

  // Reads the period's deletions again; false (after telling) on a wrong date or a
  // history that cannot be read.
  bool Busca();
  // Brings back the entry of the selected row and puts the day view's cursor on it.
  void BtnRecuperarClick();

  int exec() override;
  static void SetShowHook(std::function<void(TFrmBorradas*)> bHook);

 private:
  void CreateForm();
  void Llena();
  TFrmJornel* oJornel_;
};

// "Entradas borradas" of the day view, modally.
void MNUENTRADASBORRADAS(TFrmJornel* oJornel);
