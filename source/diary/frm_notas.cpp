/*
 * Implements the notes editor dialog, plus the two entry points that fill it and write back what
 * the user kept. A caller builds a TFrmNotas, loads the text with SetTexto and runs exec. Inside
 * the dialog, only MnuGrabar and the closing question change cTexto and lHayCambio, so nothing
 * reaches disk while it is open. Afterwards, NOTASCOMUNES writes the kept text to the common file
 * through GRABAPENDIENTES, and NOTASJORNEL writes it into the notes store and the entry through
 * GrabaNota. Line endings are converted at both ends by NOTAAEDITOR and NOTAAGUARDAR.
 */
#include "diary/frm_notas.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/abre_datos.h"
#include "data/notes_store.h"
#include "dataset/dataset.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/form_aspect.h"
#include "lib/images.h"
#include "lib/qk_buscar_texto.h"
#include "lib/qk_messages.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "port/path.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"

namespace {

// Only the opening size comes from these constants; setMinimumSize still lets the user shrink the
// window to 300 x 200.
constexpr int kClientWidth = 452;
constexpr int kClientHeight = 246;
// Colour value 12632256 of the original forms: light grey.
const QColor kFondo(192, 192, 192);

// An empty string also counts as blank, because find_first_not_of finds nothing in it; a key of ""
// is treated like a key of spaces.
bool EnBlanco(const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// ------------------------------------------------------------------ line breaks

QString NOTAAEDITOR(const std::string& cGuardado) {
  // The stored bytes are converted from the ANSI code page before any line ending is touched.
  QString c = xb::qt::FromAnsi(cGuardado);
  // Pairs are collapsed first so that "\r\n" becomes one line feed, not two. For example,
  // "a\r\nb\rc" becomes "a\nb\nc".
  c.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  c.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return c;
}

// Converts the editor's line feeds to carriage return plus line feed, then to ANSI bytes.
std::string NOTAAGUARDAR(const QString& cTexto) {
  QString c = cTexto;
  // Existing pairs are collapsed first so that they do not become "\r\r\n"; "a\nb" and "a\r\nb"
  // both end as "a\r\nb". A lone "\r" is left as it is.
  c.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  c.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return xb::qt::ToAnsi(c);
}

// ------------------------------------------------------------------ the window

TFrmNotas::TFrmNotas(QWidget* oOwner) : QDialog(oOwner) {
  // FormInitialize uses oNota and the toolbar actions, so the widgets must exist before it runs.
  CreateForm();
  FormInitialize();
}

TFrmNotas::~TFrmNotas() = default;

void TFrmNotas::CreateForm() {
  setObjectName(QStringLiteral("FrmNotas"));
  // The title bar has no system menu or close box, so the window is closed by Salir, Escape, F9 or
  // reject, and each of these passes through closeEvent.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Notas"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setMinimumSize(300, 200);
  resize(kClientWidth, kClientHeight);
  QPalette oPal = palette();
  oPal.setColor(QPalette::Window, kFondo);
  setPalette(oPal);
  setAutoFillBackground(true);

  oNota = new QPlainTextEdit(this);
  oNota->setObjectName(QStringLiteral("oNota"));
  oNota->setFrameShape(QFrame::NoFrame);
  oNota->document()->setDocumentMargin(0);
  // The editor's own context menu is replaced by oPopupMenu1, which NotaContextMenu shows.
  oNota->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(oNota, &QWidget::customContextMenuRequested, this, &TFrmNotas::NotaContextMenu);
  QPalette oBlanco = oNota->palette();
  oBlanco.setColor(QPalette::Base, Qt::white);
  oNota->setPalette(oBlanco);

  oMenu1 = new QMenuBar(this);
  oMenu1->setObjectName(QStringLiteral("oMenu1"));
  oStatusBar1 = new QStatusBar(this);
  oStatusBar1->setObjectName(QStringLiteral("oStatusBar1"));
  oStatusBar1->setSizeGripEnabled(true);

  oReBar1 = new QWidget(this);
  oReBar1->setObjectName(QStringLiteral("oReBar1"));
  auto* oBand = new QHBoxLayout(oReBar1);
  oBand->setContentsMargins(2, 1, 2, 1);
  oToolBar = new QToolBar(oReBar1);
  oToolBar->setObjectName(QStringLiteral("oToolBar"));
  oToolBar->setIconSize(QSize(24, 24));
  oToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  oBand->addWidget(oToolBar);
  oBand->addStretch(1);

  oPanel1 = new QWidget(this);
  oPanel1->setObjectName(QStringLiteral("oPanel1"));
  oPanel1->setFixedHeight(5);
  oPanel1->setAutoFillBackground(true);
  QPalette oTira = oPanel1->palette();
  oTira.setColor(QPalette::Window, Qt::white);
  oPanel1->setPalette(oTira);

  auto* oLayout = new QVBoxLayout(this);
  oLayout->setContentsMargins(0, 0, 0, 0);
  oLayout->setSpacing(0);
  // The layout places the menu bar above the band, the white strip, the text and the status bar.
  oLayout->setMenuBar(oMenu1);
  oLayout->addWidget(oReBar1);
  oLayout->addWidget(oPanel1);
  oLayout->addWidget(oNota, 1);
  oLayout->addWidget(oStatusBar1);

  CreaMenus();
  CreaToolBar();

  // The toolbar buttons follow these three signals. The menu items, instead, test themselves each
  // time their menu is about to show.
  connect(oNota, &QPlainTextEdit::textChanged, this, &TFrmNotas::NotaChange);
  connect(oNota, &QPlainTextEdit::selectionChanged, this, &TFrmNotas::NotaChange);
  connect(oNota, &QPlainTextEdit::undoAvailable, this, &TFrmNotas::NotaChange);
}

void TFrmNotas::CreaMenus() {
  // Each row of the table is one of three kinds: a menu heading (cMenu set), a separator (empty
  // cItem), or an item with its action and an optional enabling test.
  struct TItem {
    const char* cMenu;  // a new menu starts with its caption and no action
    const char* cItem;
    const char* cAyuda;
    void (TFrmNotas::*pAccion)();
    bool (TFrmNotas::*pTest)() const;
  };
  const TItem aItems[] = {
      {"Archivo", nullptr, nullptr, nullptr, nullptr},
      {nullptr, "&Guardar", "", &TFrmNotas::MnuGrabar, &TFrmNotas::MnuTestGrabar},
      {nullptr, "", "", nullptr, nullptr},
      {nullptr, "&Imprimir", "", &TFrmNotas::MnuImprimir, &TFrmNotas::MnuTestImprimir},
      {nullptr, "", "", nullptr, nullptr},
      {nullptr, "&Salir", "", &TFrmNotas::MnuSalir, nullptr},
      {"&Editar", nullptr, nullptr, nullptr, nullptr},
      {nullptr, "&Deshacer", "Invierte la última acción", &TFrmNotas::MnuDeshacer,
       &TFrmNotas::MnuTestDeshacer},
      {nullptr, "", "", nullptr, nullptr},
      {nullptr, "C&ortar", "Corta la selección y la pone en el Portapapeles",
       &TFrmNotas::MnuCut, &TFrmNotas::MnuTestCut},
      {nullptr, "&Copiar", "Copia la selección en el Portapapeles", &TFrmNotas::MnuCopy,
       &TFrmNotas::MnuTestCopy},
      {nullptr, "&Pegar", "Inserta el contenido del Portapapeles", &TFrmNotas::MnuPaste,
       &TFrmNotas::MnuTestPaste},
      {nullptr, "&Eliminar", "Borra la selección sin ponerla en el Portapapeles",
       &TFrmNotas::MnuDel, &TFrmNotas::MnuTestDel},
      {nullptr, "", "", nullptr, nullptr},
      {nullptr, "Seleccionar &todo", "Selecciona todo el texto", &TFrmNotas::MnuSelectAll,
       nullptr},
      {"&Buscar", nullptr, nullptr, nullptr, nullptr},
      {nullptr, "&Buscar...", "Busca el texto especificado", &TFrmNotas::MnuBuscar,
       &TFrmNotas::MnuTestBuscar},
      {nullptr, "&Reemplazar", "", &TFrmNotas::MnuReemplazar, &TFrmNotas::MnuTestReemplazar},
  };
  // Item rows go into the last heading opened, so the table must start with a heading row.
  QMenu* oMenu = nullptr;
  for (const TItem& i : aItems) {
    if (i.cMenu != nullptr) {
      oMenu = oMenu1->addMenu(QString::fromUtf8(i.cMenu));
      connect(oMenu, &QMenu::hovered, this,
              [this](QAction* a) { oStatusBar1->showMessage(a->statusTip()); });
      connect(oMenu, &QMenu::aboutToHide, oStatusBar1, &QStatusBar::clearMessage);
      continue;
    }
    // Heading rows have a null cItem, but they were already skipped above, so only item and
    // separator rows reach this test.
    if (i.cItem[0] == '\0') {
      oMenu->addSeparator();
      continue;
    }
    QAction* oAction = oMenu->addAction(QString::fromUtf8(i.cItem));
    oAction->setStatusTip(QString::fromUtf8(i.cAyuda));
    connect(oAction, &QAction::triggered, this, i.pAccion);
    if (i.pTest != nullptr) {
      const auto pTest = i.pTest;
      // The test runs again every time the menu opens. Because the connection's context is
      // oAction, it ends when the action is destroyed.
      connect(oMenu, &QMenu::aboutToShow, oAction, [this, oAction, pTest] {
        oAction->setEnabled((this->*pTest)());
      });
    }
  }

  // The pop-up menu of the text: always enabled.
  oPopupMenu1 = new QMenu(this);
  oPopupMenu1->setObjectName(QStringLiteral("oPopupMenu1"));
  // The pop-up items have no enabling tests; a null name marks a separator.
  const std::pair<const char*, void (TFrmNotas::*)()> aPopup[] = {
      {"&Deshacer", &TFrmNotas::MnuDeshacer}, {nullptr, nullptr},
      {"&Cortar", &TFrmNotas::MnuCut},        {"C&opiar", &TFrmNotas::MnuCopy},
      {"&Pegar", &TFrmNotas::MnuPaste},       {"&Eliminar", &TFrmNotas::MnuDel},
      {nullptr, nullptr},                     {"&Seleccionar todo", &TFrmNotas::MnuSelectAll},
  };
  for (const auto& [cItem, pAccion] : aPopup) {
    if (cItem == nullptr) {
      oPopupMenu1->addSeparator();
      continue;
    }
    connect(oPopupMenu1->addAction(QString::fromUtf8(cItem)), &QAction::triggered, this, pAccion);
  }
}

void TFrmNotas::CreaToolBar() {
  // The image name is resolved through CNFIMG, and the same hint serves as both the button text
  // and its tool tip.
  auto bBoton = [this](const char* cImagen, const char* cAyuda, void (TFrmNotas::*pAccion)()) {
    QAction* a = oToolBar->addAction(JIMAGE(CNFIMG(QString::fromLatin1(cImagen))),
                                     QString::fromUtf8(cAyuda));
    a->setToolTip(QString::fromUtf8(cAyuda));
    connect(a, &QAction::triggered, this, pAccion);
    return a;
  };
  oSave = bBoton("Grabar", "Guardar", &TFrmNotas::MnuGrabar);
  oToolBar->addSeparator();
  oCut = bBoton("Cortar", "Cortar", &TFrmNotas::MnuCut);
  oCopy = bBoton("Copiar", "Copiar", &TFrmNotas::MnuCopy);
  oPaste = bBoton("Pegar", "Pegar", &TFrmNotas::MnuPaste);
  oToolBar->addSeparator();
  oUndo = bBoton("Deshacer", "Deshacer", &TFrmNotas::MnuDeshacer);
  oToolBar->addSeparator();
  // The exit button is not stored, because its enabling never changes.
  bBoton("SALIR", "Salir actualizando", &TFrmNotas::MnuSalir);
}

void TFrmNotas::FormInitialize() {
  // The margins set while building are no change of the user's.
  oNota->document()->clearUndoRedoStacks();
  // Sets the buttons for the empty text the dialog starts with.
  NotaChange();
  oNota->setFocus();
}

void TFrmNotas::SetTexto(const QString& cNuevo) {
  cTexto = cNuevo;
  oNota->setPlainText(cTexto);  // empties the undo history
  // The caret goes to the start. The undo history is now empty, so NotaChange disables Guardar and
  // Deshacer.
  oNota->moveCursor(QTextCursor::Start);
  NotaChange();
}

void TFrmNotas::NotaChange() {
  oCut->setEnabled(MnuTestCut());
  oCopy->setEnabled(MnuTestCopy());
  oPaste->setEnabled(MnuTestPaste());
  oUndo->setEnabled(MnuTestDeshacer());
  // Guardar follows the undo history: see MnuTestDeshacer.
  oSave->setEnabled(MnuTestGrabar());
}

// ------------------------------------------------------------------ menu actions

void TFrmNotas::MnuGrabar() {
  // Keeping only sets cTexto and lHayCambio. The caller writes the text after exec returns.
  cTexto = oNota->toPlainText();
  lHayCambio = true;
  // Setting the text again empties the undo history: "Guardar" and "Deshacer" wait for
  // the next change.
  const QTextCursor oCursor = oNota->textCursor();
  const int nPos = oCursor.position();
  oNota->setPlainText(cTexto);
  QTextCursor oNuevo = oNota->textCursor();
  // The text is set again unchanged, so the caret goes back to its old position; qMin keeps it
  // inside the text.
  oNuevo.setPosition(qMin(nPos, static_cast<int>(cTexto.size())));
  oNota->setTextCursor(oNuevo);
  NotaChange();
}

void TFrmNotas::MnuImprimir() {
  // An empty document prints nothing.
  if (!MnuTestImprimir()) return;
  // Straight to the printer; a cancel in the progress window ends it without a word.
  TQkPrn oPrn;
  oPrn.lPreview = false;
  // The result of NOTAIMPRIME is not used here; PRNBLOQUE runs the printing block.
  PRNBLOQUE([&] { NOTAIMPRIME(oPrn, windowTitle(), oNota->toPlainText()); });
}

void TFrmNotas::MnuSalir() { close(); }
void TFrmNotas::MnuDeshacer() { oNota->undo(); }
void TFrmNotas::MnuCut() { oNota->cut(); }
void TFrmNotas::MnuCopy() { oNota->copy(); }
void TFrmNotas::MnuPaste() { oNota->paste(); }
// textCursor returns a cursor on the same document, so the selection is deleted without going to
// the clipboard.
void TFrmNotas::MnuDel() { oNota->textCursor().removeSelectedText(); }
void TFrmNotas::MnuSelectAll() { oNota->selectAll(); }

void TFrmNotas::MnuBuscar() {
  if (MnuTestBuscar()) AbreBuscar(false);
}

void TFrmNotas::MnuReemplazar() {
  if (MnuTestReemplazar()) AbreBuscar(true);
}

void TFrmNotas::AbreBuscar(bool lReemplazar) {
  // Only one find dialog is open at a time. QPointer becomes null when the dialog is deleted, so a
  // stale pointer is never closed.
  if (oBuscarTexto != nullptr) oBuscarTexto->close();
  oBuscarTexto = new TQkBuscarTexto(oNota, lReemplazar, this);
  oBuscarTexto->show();
}

// ------------------------------------------------------------------ enabling tests

bool TFrmNotas::MnuTestGrabar() const { return MnuTestDeshacer(); }
bool TFrmNotas::MnuTestImprimir() const { return !oNota->document()->isEmpty(); }
// Stands for "changed since the last keep", because SetTexto and MnuGrabar both empty the undo
// history. Undoing every change back to the kept text also counts as no change.
bool TFrmNotas::MnuTestDeshacer() const { return oNota->document()->isUndoAvailable(); }
bool TFrmNotas::MnuTestCut() const {
  // A read-only box can copy but cannot cut or delete.
  return oNota->textCursor().hasSelection() && !oNota->isReadOnly();
}
bool TFrmNotas::MnuTestCopy() const { return oNota->textCursor().hasSelection(); }
bool TFrmNotas::MnuTestPaste() const { return oNota->canPaste(); }
bool TFrmNotas::MnuTestDel() const { return MnuTestCut(); }
bool TFrmNotas::MnuTestBuscar() const { return !oNota->document()->isEmpty(); }
bool TFrmNotas::MnuTestReemplazar() const { return MnuTestBuscar(); }

// ------------------------------------------------------------------ closing and keys

bool TFrmNotas::FormClose() {
  // With nothing to undo, the window closes without asking.
  if (!MnuTestDeshacer()) return true;
  switch (MSGSINOCANCELAR(QStringLiteral("¿Desea guardar los cambios realizados en el texto?"))) {
    // Answer 1 keeps the text and closes, answer 7 closes without keeping it, and any other answer
    // leaves the window open.
    case 1:
      cTexto = oNota->toPlainText();
      lHayCambio = true;
      return true;
    case 7:
      return true;
    default:
      return false;
  }
}

void TFrmNotas::closeEvent(QCloseEvent* oEvent) {
  if (!FormClose()) {
    oEvent->ignore();
    return;
  }
  oEvent->accept();
  if (oBuscarTexto != nullptr) oBuscarTexto->close();
  // The result is Accepted whatever was answered; callers check lHayCambio, not what exec returns.
  done(QDialog::Accepted);
}

// QDialog's own Escape handling would end the dialog without the question; sending it to close
// makes it pass through FormClose.
void TFrmNotas::reject() { close(); }

void TFrmNotas::keyPressEvent(QKeyEvent* oEvent) {
  // Escape and F9 both close the window, and the question is still asked.
  if (oEvent->key() == Qt::Key_Escape || oEvent->key() == Qt::Key_F9) {
    oEvent->accept();
    close();
    return;
  }
  QDialog::keyPressEvent(oEvent);
}

void TFrmNotas::NotaContextMenu(const QPoint& oPos) {
  // A scroll area reports the menu position in viewport coordinates, so it is mapped from oNota's
  // viewport.
  oPopupMenu1->popup(oNota->viewport()->mapToGlobal(oPos));
}

int TFrmNotas::exec() {
  // The test hook is armed for this exec only, and runs once the window is shown.
  TShowHook<TFrmNotas>::Arm(this);
  return QDialog::exec();
}

void TFrmNotas::SetShowHook(std::function<void(TFrmNotas*)> bHook) {
  TShowHook<TFrmNotas>::Set(std::move(bHook));
}

bool NOTAIMPRIME(TQkPrn& oPrn, const QString& cTitulo, const QString& cTexto) {
  // Defaults are applied first, so the margin and the single 170 column set afterwards override
  // them. AbrePrint must follow SetCols.
  SETPRNDEF(oPrn);
  oPrn.nMargen = 10;
  oPrn.SetCols({170});
  oPrn.AbrePrint(cTitulo);
  oPrn.PrintNota(cTexto, 1, 170);
  return oPrn.ClosePrint();
}

// ------------------------------------------------------------------ the common note

QString LEEPENDIENTES() {
  // If the file is missing or cannot be opened, the function returns an empty text.
  QFile oFile(QString::fromStdString(xb::port::ResolveCase(kFicheroPendientes)));
  if (!oFile.open(QIODevice::ReadOnly)) return {};
  QByteArray aBytes = oFile.readAll();
  // Only one trailing 1A byte is dropped; any earlier ones stay in the text.
  if (aBytes.endsWith('\x1A')) aBytes.chop(1);
  return NOTAAEDITOR(aBytes.toStdString());
}

bool GRABAPENDIENTES(const QString& cTexto) {
  // The file is replaced as a whole: a seat reading it meanwhile sees the old text
  // or the new one, never half of each.
  QSaveFile oFile(QString::fromStdString(xb::port::ResolveCase(kFicheroPendientes)));
  if (!oFile.open(QIODevice::WriteOnly)) return false;
  // The stored text always ends with one 1A byte, which LEEPENDIENTES removes again.
  const std::string cBytes = NOTAAGUARDAR(cTexto) + '\x1A';
  if (oFile.write(cBytes.data(), static_cast<qint64>(cBytes.size())) !=
      static_cast<qint64>(cBytes.size())) {
    // After a short write, cancelWriting leaves the existing file untouched.
    oFile.cancelWriting();
    return false;
  }
  // Only commit replaces the file; its failure is returned as false.
  return oFile.commit();
}

bool NOTASCOMUNES(QWidget* oOwner) {
  // Returns true only when the text was kept and then written. A write failure is reported here.
  TFrmNotas oForm(oOwner);
  oForm.setWindowTitle(QStringLiteral("Trabajos pendientes"));
  CENTRAFORM(&oForm);
  oForm.SetTexto(LEEPENDIENTES());
  oForm.exec();
  if (!oForm.lHayCambio) return false;
  if (!GRABAPENDIENTES(oForm.cTexto)) {
    ERROR(QStringLiteral("No se ha podido grabar el fichero ") +
          QString::fromLatin1(kFicheroPendientes));
    return false;
  }
  return true;
}

// ------------------------------------------------------------------ an entry's note

namespace {

// Writes the kept text as the note of the entry: the store first, then the entry's key.
// Whatever fails is reported (by the data layer, or here) and the store keeps no note
// that no entry points to.
bool GrabaNota(xb::Dataset* oDbf, uint32_t nRecno, TDbt* oDbt, const std::string& cTexto) {
  // The entry as stored now: another seat may have given it a note meanwhile.
  if (oDbf->RecNo() != nRecno) oDbf->GoTo(nRecno);
  oDbf->Refresh();
  if (oDbf->Eof() || oDbf->RecNo() != nRecno || oDbf->Deleted()) {
    ERROR(QStringLiteral("La anotación ya no existe: la nota no se ha guardado"));
    return false;
  }
  // The key is cut or padded to 4 characters, and a blank key means the entry has no note.
  std::string cViejo = oDbf->FieldGet("NOTAS").str;
  cViejo.resize(4, ' ');
  const bool lSinNota = EnBlanco(cViejo);

  // If the update fails, the pending edit is cancelled so the dataset does not stay in edit mode.
  auto bEscribeClave = [oDbf](const std::string& cClave) {
    oDbf->Edit();
    oDbf->FieldPut("NOTAS", xb::Value::Char(cClave));
    if (oDbf->Update()) return true;
    if (oDbf->Editing()) oDbf->Cancel();
    return false;
  };

  // An empty text removes the note; an entry that already has none needs no write.
  if (cTexto.empty()) {
    if (lSinNota) return true;
    // The entry lets go of its note before the note goes: when the entry cannot be
    // written, both stay as they were.
    if (!bEscribeClave(kNoNote)) return false;
    // The entry no longer points to the old note, so a failure to erase it is only reported and
    // the result stays true.
    oDbt->Graba(cViejo, "");
    if (!oDbt->cError.empty()) ERROR(QString::fromUtf8(oDbt->cError));
    return true;
  }

  // Graba gets the entry's key, or kNoNote when it has none, and returns the key the text is now
  // stored under.
  const std::string cNueva = oDbt->Graba(lSinNota ? kNoNote : cViejo, cTexto);
  if (!oDbt->cError.empty()) {
    ERROR(QString::fromUtf8(oDbt->cError));
    // Part of a new note: no entry will point to it.
    if (lSinNota && !EnBlanco(cNueva)) oDbt->Graba(cNueva, "");
    return false;
  }
  // The text was rewritten under the same key, so the entry needs no change.
  if (cNueva == cViejo) return true;
  if (bEscribeClave(cNueva)) return true;
  // The entry keeps its old key: the note just stored goes again.
  if (lSinNota) oDbt->Graba(cNueva, "");
  return false;
}

}  // namespace

bool NOTASJORNEL(QWidget* oOwner, xb::Dataset* oDbf) {
  // Returns false without showing a window when there is no open dataset, the dataset is at its
  // end, or the entry has disappeared on refresh.
  if (oDbf == nullptr || !oDbf->active() || oDbf->Eof()) return false;
  oDbf->Refresh();
  if (oDbf->Eof()) return false;
  // The record number is taken now, because GrabaNota moves back to this entry after the modal
  // window closes.
  const uint32_t nRecno = oDbf->RecNo();
  auto oDbt = ABRENOTAS();
  // No window is shown when the notes store cannot be opened.
  if (!oDbt) return false;
  TFrmNotas oForm(oOwner);
  oForm.setWindowTitle(QStringLiteral("Notas ") + DTOC2(JDNTODATE(oDbf->FieldGet("FECHA").jdn)) +
                       QStringLiteral("  ") + SHOWHORA(xb::qt::FromAnsi(oDbf->FieldGet("HORA").str)));
  CENTRAFORM(&oForm);
  // The entry's key selects the stored note, whose line endings are then converted for the editor.
  oForm.SetTexto(NOTAAEDITOR(oDbt->Lee(oDbf->FieldGet("NOTAS").str)));
  oForm.exec();
  bool lGrabado = false;
  if (oForm.lHayCambio) lGrabado = GrabaNota(oDbf, nRecno, oDbt.get(), NOTAAGUARDAR(oForm.cTexto));
  // The store is closed whether or not anything was written.
  oDbt->Close();
  return lGrabado;
}
