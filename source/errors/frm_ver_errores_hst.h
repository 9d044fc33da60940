// "Consulta errores del programa": the error history, read-only, with the commands
// to delete it, save a copy, print it and send it by e-mail.
//
// Layout in pixels, "MS Sans Serif" 10; the menu bar sits above the client area:
//
//   +------------------------------------------------------------+
//   | &Borrar  &Grabar  &Imprimir  &Enviar  &Salir                |  menu bar
//   +------------------------------------------------------------+
//   | (0,0) oReBar1 639x30: oToolBar, buttons 24x24                |  client area
//   |   Borrar | Grabar Print Enviar | SALIR                       |  639 x 347,
//   | (15,50) oMemo 610x280, read-only                             |  dialog border
//   +------------------------------------------------------------+
//
// Sending is the mail subsystem's work; the program hands it in (SETENVIAERRORES).
// The printout goes through the column printer and its preview (IMPRIMEERRORES).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QFrame;
class QMenuBar;
class QPlainTextEdit;
class QToolBar;
class TQkPrn;

class TFrmVerErroresHst : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmVerErroresHst(QWidget* oParent = nullptr);

  QMenuBar* oMenu = nullptr;
  QFrame* oReBar1 = nullptr;
  QFrame* oRebarBand = nullptr;
  QToolBar* oToolBar = nullptr;
  QPlainTextEdit* oMemo = nullptr;
  QString cFileSave;  // the name oFileSaveDlg keeps between saves
  QString cTexto;     // the history as read when the viewer opened (CR LF lines)

  QAction* oMnuBorrar = nullptr;
  QAction* oMnuGrabar = nullptr;
  QAction* oMnuImprimir = nullptr;
  QAction* oMnuEnviar = nullptr;
  QAction* oMnuSalir = nullptr;

  void MnuBorrar();
  void MnuGrabar();
  void MnuImprimir();
  void MnuEnviar();
  void MnuSalir();

  int exec() override;
  // Tests act on the viewer through this once it is on screen; {} removes it.
  static void SetShowHook(std::function<void(TFrmVerErroresHst*)> bHook);
  // The save dialog; tests answer it through this (returns the chosen name, "" to
  // cancel). {} goes back to the file dialog.
  static void SetSaveDialog(std::function<QString(QWidget*, const QString&)> bDialog);

 private:
  void CreateForm();
  void FormInitialize();
  QAction* AddComando(const QString& cCaption, const QString& cHint, void (TFrmVerErroresHst::*pMnu)());
};

// The printout of the history's text on oPrn, which the caller has given its defaults
// (SETPRNDEF) and, in tests, its canvas: one row per line of the text, 25 mm from the
// left edge of the printable area, neither cut nor wrapped, page breaks and headings
// by the engine; ends with ClosePrint (false when the pages could not go out).
bool IMPRIMEERRORES(TQkPrn& oPrn, const QString& cTexto);
// Sends the history's text by e-mail (ENVIAERRORES); true when it was handed over.
void SETENVIAERRORES(std::function<bool(const QString& cTexto)> bEnvia);

// "Estado &sistema": "No existe fichero de errores del programa" when there is neither
// a history nor a log; otherwise the viewer, modally.
void VERERRORESHST(QWidget* oParent);
