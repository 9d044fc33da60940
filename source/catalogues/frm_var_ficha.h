// The record-at-a-time view: one record of a catalogue at a time, in group boxes of
// read-only data labels, stepped through in code order from a tool bar, by keys, and
// jumped to by code. The farm, retired-farm and technician windows are made of it.
//
//   +----------------------------------------------+  a top-level window owned by the
//   | menu bar: "&Otra" ... "&Salir"               |  main window, centred when first
//   | tool bar, 24 x 24 buttons in their band      |  shown; Qt::WA_DeleteOnClose, so
//   | group boxes of data labels (blue)            |  closing it releases its data
//   +----------------------------------------------+  source and datasets
//
// Keys: F9 other code, Home first, Page Up previous, Page Down next, End last, Esc
// close; the subclass may take further keys first (FormKeyDown).
//
// What another seat writes to the record shown appears by itself within a second or
// two (a TLiveWatch compares the table's index counters and the record's bytes with
// what the labels were filled from); a record deleted meanwhile gives way to the next.
//
// The view opens on the first record in code order, whatever its code. Navigation, on
// the navigated dataset oDbfNav in code order:
//   first     soft seek of "!": blank codes sort before it and are passed over; none
//             left: the view stands past the end, every label blank
//   previous  one back; the beginning of the table or a blank code gives "Alcanzado
//             el inicio del fichero" and the view goes back to the record it showed
//   next      one on; past the last: "Alcanzado el final del fichero", to the last
//   last      the last record in code order
//   other     asks for a code (PideCodigo: 2 characters, 2 blanks when cancelled); a
//             code not in the table gives the view's "inexistente" notice and the
//             view stays where it was
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "dataset/data_source.h"
#include "dataset/dataset.h"

class QGroupBox;
class QLabel;
class QToolBar;
class TLiveWatch;

class TFrmVarFicha : public QMainWindow {
  Q_OBJECT

 public:
  ~TFrmVarFicha() override;

  QToolBar* oToolBar = nullptr;
  xb::DataSource oCdxDataSource1;
  // The dataset the navigation moves, the record shown is its current one.
  xb::Dataset* oDbfNav = nullptr;

  void MnuInicio();
  void MnuAnterior();
  void MnuSiguiente();
  void MnuFinal();
  void MnuOtra();

  // Every data label from the current record.
  void Muestra();
  // Whether the record shown, or the table's order, changed since Muestra.
  bool CambiadoFuera();
  // Shows the record again as it is stored now (the next one when it was deleted).
  void MuestraCambios();
  TLiveWatch* oLive = nullptr;
  // The texts the data labels show now, in the order they were made.
  QStringList Textos() const;

 protected:
  // What differs between the views: hints and notices.
  struct TTextos {
    QString cOtra, cInicio, cAnterior, cSiguiente, cFinal;  // tool-bar hints
    QString cMenuOtra, cMenuOtraHint;                        // menu item of "other"
    QString cInexistente;                                    // the code is not there
    std::string cClave;                                      // the code field
  };
  // A button, key or menu item of the window; an empty image is a separator.
  struct TBoton {
    const char* cImagen;
    QString cHint;
    std::function<void()> bRun;
  };
  struct TMenu {
    QString cCaption, cHint;
    std::function<void()> bRun;
  };

  TFrmVarFicha(QWidget* oParent, const QString& cTitulo, const TTextos& oTextos);

  // Builds the tool bar and the menu bar; aBotones may leave out the navigation
  // (Botones() gives the standard row) and aMenu the standard items.
  void CreaBarras(const std::vector<TBoton>& aBotones, const std::vector<TMenu>& aMenu);
  std::vector<TBoton> BotonesNavegacion();
  TMenu MenuOtra();
  TMenu MenuSalir();

  // A caption label and a data label in a group box; bTexto gives the data label's
  // text from the dataset's current record.
  QLabel* Etiqueta(QWidget* oBox, const QString& cTexto, int x, int y, int nAncho = 0);
  QLabel* Dato(QWidget* oBox, int x, int y, int nAncho, std::function<QString()> bTexto);
  // A data label showing a field of oDbfNav as text.
  QLabel* Campo(QWidget* oBox, int x, int y, int nAncho, const std::string& cCampo);

  // Opens a dataset of the window over a table with its index file; on failure the
  // dataset layer (or a plain message naming the file) has told the user.
  bool AbreTabla(xb::Dataset* oDbf, const std::string& cIndice);

  // The client area below the bars.
  void SetClientSize(int nAncho, int nAlto);

  // Asks for another code: 2 characters, 2 blanks for none.
  virtual QString PideCodigo() = 0;
  // Keys the subclass takes before the view's own; true when taken.
  virtual bool FormKeyDown(QKeyEvent*) { return false; }

  void keyPressEvent(QKeyEvent* oEvent) override;
  void showEvent(QShowEvent* oEvent) override;

  QWidget* oClient = nullptr;

 private:
  struct TDato {
    QLabel* oLabel;
    std::function<QString()> bTexto;
  };
  std::vector<TDato> aDatos_;
  TTextos oTextos_;
  bool lCentrado_ = false;
  uint64_t nSelloVisto_ = 0;
  std::string cVisto_;
};

// A field of the dataset's current record as the views show it, whatever its type and
// width: texts without trailing blanks, dates as "dd/mm/yy" (blanks for none), any
// other type as its stored characters; "" for a field the table does not have.
QString CAMPOTXT(xb::Dataset* oDbf, const std::string& cCampo);
