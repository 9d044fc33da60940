// "Importar datos de Velmo": copies the farms, the retired farms and the technicians
// from the association's files (the folder PathVelmo of the configuration) over the
// local tables. The import needs every table to itself: it closes every other window,
// releases the day view's tables and has the main window build a new day view after.
//
// Layout in pixels of the client area, "MS Sans Serif" 10, centred:
//
//   +--------------------------------------------------------------+  500 x 300
//   | (15,15) oBevel1 470 x 225, bevelled, holding oLabel1, the    |
//   |         text of the import, word-wrapped 20 pixels within    |
//   |                                                              |
//   |                  (300,260) "&Aceptar"  (395,260) "&Cancelar" |  80 x 25 each
//   +--------------------------------------------------------------+
//
// "&Cancelar" (and Escape) closes the dialog without doing anything. No message
// reports success; each failure shows its notice and ends the import, leaving the
// steps already done in place.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

#include "dataset/data_source.h"

class QFrame;
class QLabel;
class QPushButton;
class TFrmJornel;
struct TPasoImportar;
enum class TFalloImportar;

class TFrmHerImportar : public QDialog {
  Q_OBJECT

 public:
  // oJornel: the day view whose tables are released; bNuevoJornel: builds the new day
  // view in the main window once the files are replaced (the old page goes with it).
  TFrmHerImportar(QWidget* oParent, TFrmJornel* oJornel, std::function<void()> bNuevoJornel);

  QFrame* oBevel1 = nullptr;
  QLabel* oLabel1 = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  // Closes the other windows, releases the day view, imports, has the day view built
  // again and closes the dialog, whatever the import's outcome.
  void AceptarClick();
  // The three steps; false after telling the user why it stopped.
  bool Importar();

  int exec() override;

 private:
  void CreateForm();
  // A step stopped after its index file went: the table left in place gets one again.
  void RehaceIndice(const TPasoImportar& oPaso);

  // The import's own tables: shared until the first step, then exclusive by default.
  xb::DataSource oDatos;
  QPointer<TFrmJornel> oJornel_;
  std::function<void()> bNuevoJornel_;
};

// The notice for a step's failure; cPathVelmo, the folder of the sources as the
// configuration writes it, is named when the sources are at fault.
QString MSGIMPORTAR(const TPasoImportar& oPaso, TFalloImportar nFallo, const QString& cPathVelmo);

// "&Importar desde Velmo": the dialog over the main window, modal.
void MNUHERIMPORTAR(QWidget* oParent, TFrmJornel* oJornel = nullptr,
                    std::function<void()> bNuevoJornel = {});
