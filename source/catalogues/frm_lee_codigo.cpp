/*
 * Builds the shared dialog that asks for a two-character code. The constructor lays out the
 * widgets, opens the catalogue read only, and then installs the lookup named in the subclass's
 * TDef. Keys typed in the edit reach EditKeyDown through the lookup's key hook, and focus leaving
 * the edit reaches EditExit through the event filter. Accepting needs a non-blank edit, while
 * Escape and Cancelar both end with kCancelar. exec arms the subclass's show hook before the modal
 * loop starts.
 */
#include "catalogues/frm_lee_codigo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/abre_datos.h"
#include "data/file_dat.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/upper_input.h"
#include "lib/xlee.h"
#include "qt/layout_font.h"

namespace {

constexpr int kClientHeight = 116;
constexpr int kEditWidth = 32;

// Enter counts from the main keyboard or the keypad, but any other modifier such as Shift or Ctrl
// makes it not Enter, so EditKeyDown returns false for it.
bool IsEnter(const QKeyEvent* k) {
  return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
         (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

// The order matters: FormInitialize hands oDbf to the lookup, so the catalogue must be opened
// first. When opening fails, oDbf still exists but is inactive, and callers test Abierta.
TFrmLeeCodigo::TFrmLeeCodigo(QWidget* oParent, const TDef& oDef) : QDialog(oParent) {
  CreateForm(oDef);
  AbreCatalogo(oDef.cAlias);
  FormInitialize(oDef);
}

void TFrmLeeCodigo::CreateForm(const TDef& oDef) {
  // A dialog border and a caption, but no system menu and so no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(oDef.cTitulo);
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(oDef.nAncho, kClientHeight);

  oPanel = new QFrame(this);
  oPanel->setGeometry(10, 8, oDef.nAncho - 20, 56);
  oPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oLabel1 = new QLabel(oDef.cEtiqueta, oPanel);
  oLabel1->setGeometry(16, 16, oDef.nEditX - 20, 20);

  oEdit = new QLineEdit(oPanel);
  oEdit->setGeometry(oDef.nEditX, 15, kEditWidth, 20);
  oEdit->setMaxLength(2);
  MAYUSCULAS(oEdit);
  oEdit->installEventFilter(this);
  oLabel1->setBuddy(oEdit);

  // Two 80-pixel buttons 20 apart span 180 pixels, so this centres them: with W = 252, x is 36 and
  // Cancelar sits at 136.
  const int x = (oDef.nAncho - 180) / 2;
  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(x, 76, 80, 25);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TFrmLeeCodigo::AceptarClick);

  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(x + 100, 76, 80, 25);
  connect(oBtnCancelar, &QPushButton::clicked, this, [this] { done(kCancelar); });

  setTabOrder(oEdit, oBtnAceptar);
  setTabOrder(oBtnAceptar, oBtnCancelar);
}

bool TFrmLeeCodigo::AbreCatalogo(const std::string& cAlias) {
  const TFileDat oDat = FILEDAT(cAlias);
  // The dataset is bound to the dialog's own data source, and the index is added in on_open so it
  // is in place before GoTop.
  oDbf = std::make_unique<xb::Dataset>(&oCdxDataSource1);
  oDbf->table = oDat.cFileDat;
  oDbf->read_only = true;  // the dialog only reads its catalogue
  const std::string cIndice = oDat.cFileInd;
  oDbf->on_open = [cIndice](xb::Dataset& d) { return d.AddIndex(cIndice); };
  // The result is ignored by the constructor; the dataset is simply left inactive.
  if (!ABREDATOS(oDbf.get(), oDat.cMsg)) return false;
  oDbf->GoTop();
  return true;
}

void TFrmLeeCodigo::FormInitialize(const TDef& oDef) {
  ASPECTOFORM(this);
  SETMODOEDIT(this);
  CENTRAFORM(this);
  oEdit->setFocus();
  // When bLee returns nullptr, no key handler is installed, so Enter, F8 and F9 in the edit get no
  // special handling.
  oLee = oDef.bLee(oEdit, this, oDbf.get(), oBtnAceptar);
  if (oLee != nullptr) oLee->SetKeyDown([this](QKeyEvent* k) { return EditKeyDown(k); });
}

bool TFrmLeeCodigo::EditKeyDown(QKeyEvent* oKey) {
  if (IsEnter(oKey)) {
    AceptarClick();
    return true;
  }
  if (oKey->key() == Qt::Key_F8 || oKey->key() == Qt::Key_F9) {
    // Without a lookup, F8 and F9 are reported as not handled.
    return oLee != nullptr && oLee->DefKeys(oKey);
  }
  return false;
}

void TFrmLeeCodigo::EditExit(QFocusEvent* oEvent) {
  // Only a leaving that DEJACAMPO accepts goes on to the Aceptar test.
  if (!DEJACAMPO(oEdit, oEvent)) return;
  // A click or the access key of Aceptar accepts through the button itself; doing it
  // here as well would close the dialog twice.
  const Qt::FocusReason nReason = oEvent->reason();
  if (nReason == Qt::MouseFocusReason || nReason == Qt::ShortcutFocusReason) return;
  // What remains is a keyboard move, such as Tab, that lands on Aceptar.
  if (QApplication::focusWidget() == oBtnAceptar) AceptarClick();
}

void TFrmLeeCodigo::AceptarClick() {
  // A blank or spaces-only edit keeps the dialog open without a message.
  if (oEdit->text().trimmed().isEmpty()) return;
  done(kAceptar);
}

// Truncation and padding give exactly 2 characters: "7" gives "7 ", and an empty edit gives two
// blanks.
QString TFrmLeeCodigo::Codigo() const { return oEdit->text().leftJustified(2, QLatin1Char(' '), true); }

// Routing through the button makes Escape end with kCancelar instead of QDialog's own rejected
// result.
void TFrmLeeCodigo::reject() {
  // Escape is Cancelar.
  oBtnCancelar->click();
}

bool TFrmLeeCodigo::eventFilter(QObject* oWatched, QEvent* oEvent) {
  // The visibility test keeps focus changes while the dialog is hidden from accepting.
  if (oWatched == oEdit && oEvent->type() == QEvent::FocusOut && isVisible()) {
    EditExit(static_cast<QFocusEvent*>(oEvent));
  }
  // The event is always passed on and never consumed here.
  return QDialog::eventFilter(oWatched, oEvent);
}

int TFrmLeeCodigo::exec() {
  // The hook is armed before the modal loop so that it runs once the dialog is on screen.
  ArmaShowHook();
  return QDialog::exec();
}
