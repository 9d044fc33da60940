// The small dialogs that ask a record-at-a-time view for the code of the record to
// jump to ("Otra ganadería", "Otra ganadería de baja", "Otro técnico"). Each opens
// its own shared dataset over its catalogue with the dialog, and its code field
// carries the catalogue's lookup with Aceptar as the accept button: a code picked
// with F9 or found with F8 closes the dialog at once.
//
// Layout in pixels of the client area, "MS Sans Serif" 10 (W = 252, or 272 for the
// technician; X = the edit's left, 120 or 140):
//
//   +------------------------------------------+  W x 116, dialog border, no system
//   | (10,8) framed panel (W-20) x 56          |  menu, centred on the screen
//   |   (16,16) label   (X,15) edit 32 x 20 [F9][F8]
//   |                                          |  the edit: empty, at most 2
//   |  Aceptar 80x25   Cancelar 80x25 at y 76, 20 apart, centred   characters, capitals
//   +------------------------------------------+
//
// Enter in the edit, Tab from it to Aceptar and Aceptar itself accept, but only with
// a code typed: an empty edit keeps the dialog open. The dialog does not check that
// the code exists; the view that asked does.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

#include "dataset/data_source.h"
#include "dataset/dataset.h"

class QAbstractButton;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class XLee;

class TFrmLeeCodigo : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  QFrame* oPanel = nullptr;
  QLabel* oLabel1 = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;
  xb::DataSource oCdxDataSource1;
  std::unique_ptr<xb::Dataset> oDbf;  // the catalogue, open while the dialog lives
  XLee* oLee = nullptr;

  // The catalogue could be opened (when not, the user has been told).
  bool Abierta() const { return oDbf != nullptr && oDbf->active(); }
  // Closes with kAceptar when a code was typed or picked.
  void AceptarClick();
  // The code typed or picked, padded with blanks to 2 characters.
  QString Codigo() const;

  // Shows the dialog modally; kAceptar, kCancelar, or 0 when closed otherwise.
  int exec() override;

 public slots:
  void reject() override;

 protected:
  using TLeeFn = XLee* (*)(QLineEdit*, QWidget*, xb::Dataset*, QAbstractButton*);
  struct TDef {
    QString cTitulo;
    QString cEtiqueta;
    std::string cAlias;  // the catalogue's logical name (FILEDAT)
    int nAncho;          // client width
    int nEditX;          // the edit's left within the panel
    TLeeFn bLee;         // the lookup for the edit
  };
  TFrmLeeCodigo(QWidget* oParent, const TDef& oDef);

  QLineEdit* oEdit = nullptr;

  // The edit's key handler: Enter accepts; F8 and F9 go to the lookup.
  bool EditKeyDown(QKeyEvent* oKey);
  // Leaving the edit for Aceptar accepts.
  void EditExit(QFocusEvent* oEvent);

  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;
  // Runs the show hook of the dialog's own class, once on screen.
  virtual void ArmaShowHook() = 0;

 private:
  void CreateForm(const TDef& oDef);
  bool AbreCatalogo(const std::string& cAlias);
  void FormInitialize(const TDef& oDef);
};
