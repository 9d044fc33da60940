// The list window of a small catalogue of this system (jobs, events, holidays): a
// grid over the catalogue in its order, with keys to add, change and delete through
// the catalogue's modal editor. Deleting blanks a record and marks it deleted; the
// next addition takes that record again before the table grows.
//
//   +-------------------------------------------+  a top-level window owned by the
//   |  (345,0) 42 x 17 invisible supervisor     |  main window, centred when first
//   | (15,15) oBrowse, anchored to all sides    |  shown; closing it releases its
//   |         header 18, whole-row highlight    |  data source and dataset
//   +-------------------------------------------+
//
// Keys in the grid: Esc closes; Insert adds, Delete deletes (after asking), Enter and
// a double click edit, each when the window allows it (Permite). A click on the
// supervisor label switches the program's supervisor mode on and off.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "lib/open_forms.h"

class QKeyEvent;
class QLabel;
class TBrowse;

class TFrmVarLista : public QWidget {
  Q_OBJECT

 public:
  enum TAccion { kAlta, kBorrar, kEditar, kDobleClick };

  ~TFrmVarLista() override;

  TBrowse* oBrowse = nullptr;
  QLabel* oSupervisor = nullptr;  // jobs and events only
  xb::DataSource oCdxDataSource1;
  // The catalogue, in its order; the grid's cursor is its current record.
  std::unique_ptr<xb::Dataset> oDbf;
  // Editing commands are allowed (the menu commands set it).
  bool lEdit = false;

  // Opens the editor to add (true) or to change the record under the cursor, then
  // gives the focus back to the grid.
  void MnuAltaEditar(bool lAlta);
  // Asks, then deletes the record under the cursor.
  void MnuBorrar();
  // Switches supervisor mode.
  void SupervisorClick();

  bool BrowseKeyDown(QKeyEvent* oEvent);
  void BrowseDblClick();

  virtual bool Permite(TAccion nAccion) const = 0;

 protected:
  struct TDef {
    QString cTitulo;
    std::string cTabla, cIndice;
    int nAncho, nAlto;  // client area
    bool lSupervisor;   // has the supervisor label
  };
  TFrmVarLista(QWidget* oParent, const TDef& oDef);

  // The modal editor over oDbf.
  virtual void Editor(bool lAlta) = 0;
  // The delete question for the record under the cursor.
  virtual QString PreguntaBorrar() = 0;

  // After the subclass has added its columns.
  void FormInitialize();

  void showEvent(QShowEvent* oEvent) override;
  void resizeEvent(QResizeEvent* oEvent) override;
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;

 private:
  bool lCentrado_ = false;
};


// The menu command of a list: brings the open window of class cClase to the front, or
// makes a TList owned by oParent, sets its lEdit and shows it. Returns the window
// made, or nullptr.
template <class TList>
TList* MUESTRALISTA(QWidget* oParent, const char* cClase, bool lEdit) {
  if (MUESTRAFORM(cClase)) return nullptr;
  auto* oForm = new TList(oParent);
  oForm->lEdit = lEdit;
  oForm->show();
  return oForm;
}

// Opens a list's editor of class TEdit, modal; kAceptar or kCancelar.
template <class TEdit>
int EDITALISTA(TFrmVarLista* oLista, bool lAlta) {
  TEdit oForm(oLista, lAlta);
  return oForm.exec();
}
