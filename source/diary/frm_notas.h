// The notes editor: a small modal text window for free text, for two texts:
//
//   NOTASJORNEL(owner, diary)   the note of the diary dataset's current entry, kept in
//                               the notes store ("Notas.dat") under the key the entry
//                               holds in NOTAS
//   NOTASCOMUNES(owner)         the common note "Trabajos pendientes", kept in the
//                               file "TrabajosPendientes.Txt" of the data directory
//
// The window edits a copy of the text. "Guardar" keeps the text (cTexto, lHayCambio)
// and empties the undo history; closing with changes made since the last keep asks
// whether to keep them. Nothing is written while the window is open: the caller
// writes cTexto afterwards, and only when the text was kept at least once.
//
// Lines: the text box ends its lines with a line feed; what is stored (the note and
// the common note's file) ends them with a carriage return and a line feed, as the
// other seats' programs read and write them.
//
// Layout in pixels, "MS Sans Serif" 10, client 452 x 246 when opened, never smaller
// than 300 x 200, light grey, no system menu:
//
//   +--------------------------------------------------+
//   | oMenu1: Archivo  &Editar  &Buscar                |
//   | oReBar1: [Guardar] | [Cortar][Copiar][Pegar] |   |
//   |          [Deshacer] | [Salir actualizando]      |
//   | oPanel1: white strip, 5 high                     |
//   | oNota: the text, no border, no margins           |
//   | oStatusBar1: the hint of the menu item           |
//   +--------------------------------------------------+
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QWidget;
class TQkPrn;

namespace xb {
class Dataset;
}

class TFrmNotas : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmNotas(QWidget* oOwner = nullptr);
  ~TFrmNotas() override;

  // The text as last kept; the caller fills it (with SetTexto) and reads it afterwards.
  QString cTexto;
  // True once the user kept the text ("Guardar", or "&Si" on closing).
  bool lHayCambio = false;

  QMenuBar* oMenu1 = nullptr;
  QMenu* oPopupMenu1 = nullptr;
  QStatusBar* oStatusBar1 = nullptr;
  QWidget* oReBar1 = nullptr;
  QToolBar* oToolBar = nullptr;
  QWidget* oPanel1 = nullptr;
  QPlainTextEdit* oNota = nullptr;
  // The toolbar buttons whose enabling follows the text.
  QAction* oUndo = nullptr;
  QAction* oCut = nullptr;
  QAction* oCopy = nullptr;
  QAction* oPaste = nullptr;
  QAction* oSave = nullptr;

  // cTexto and the text box (whose undo history starts empty).
  void SetTexto(const QString& cNuevo);

  // --- Menu actions ---
  void MnuGrabar();
  void MnuImprimir();
  void MnuSalir();
  void MnuDeshacer();
  void MnuCut();
  void MnuCopy();
  void MnuPaste();
  void MnuDel();
  void MnuSelectAll();
  void MnuBuscar();
  void MnuReemplazar();

  // --- Enabling tests ---
  bool MnuTestGrabar() const;
  bool MnuTestImprimir() const;
  bool MnuTestDeshacer() const;
  bool MnuTestCut() const;
  bool MnuTestCopy() const;
  bool MnuTestPaste() const;
  bool MnuTestDel() const;
  bool MnuTestBuscar() const;
  bool MnuTestReemplazar() const;

  // The toolbar after a change of the text.
  void NotaChange();

  // The find or replace dialog last opened (tests answer it).
  QPointer<QDialog> oBuscarTexto;

  int exec() override;

  // Tests drive the window through this: the hook runs inside exec, once the window is
  // on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmNotas*)> bHook);

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* oEvent) override;
  void keyPressEvent(QKeyEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();
  void CreaMenus();
  void CreaToolBar();
  // The closing question; false keeps the window open.
  bool FormClose();
  void NotaContextMenu(const QPoint& oPos);
  // The find (or replace) dialog beside the text, the one open before closed.
  void AbreBuscar(bool lReemplazar);
};

// Prints the text on the engine given (which the caller made, with its destination):
// one column of 170 mm, 10 mm in, each line wrapped between words. The result of
// ClosePrint; CancelPrint unwinds to the caller's PRNBLOQUE.
bool NOTAIMPRIME(TQkPrn& oPrn, const QString& cTitulo, const QString& cTexto);

// The text of an entry's note as the text box shows it, and as it is stored.
QString NOTAAEDITOR(const std::string& cGuardado);
std::string NOTAAGUARDAR(const QString& cTexto);

// Edits the note of the diary dataset's current entry; false when nothing was written
// (no entry, the text not kept, or a failure, which has been reported).
bool NOTASJORNEL(QWidget* oOwner, xb::Dataset* oDbfJornel);
// Edits the common note "Trabajos pendientes".
bool NOTASCOMUNES(QWidget* oOwner);

// The common note's file: the text, then one byte 1A. Reading drops one trailing 1A;
// a missing file reads as "".
inline constexpr const char* kFicheroPendientes = "TrabajosPendientes.Txt";
QString LEEPENDIENTES();
bool GRABAPENDIENTES(const QString& cTexto);
