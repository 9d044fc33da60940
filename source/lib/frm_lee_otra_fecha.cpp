/*
 * A small modal dialog that asks for one date. CreateForm builds the panel, the field and the two
 * buttons, and FormInitialize applies the shared form look, sets edit mode, centres the dialog and
 * gives oFecha the focus. An event filter on oFecha turns Enter into AceptarClick and checks the
 * date when the field loses focus. AceptarClick, Escape and the close box all end through done,
 * with kAceptar or kCancelar. Lee runs the dialog and turns the accepted text into a QDate.
 */
#include "lib/frm_lee_otra_fecha.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "lib/date_input.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "lib/upper_input.h"
#include "lib/xlee.h"
#include "qt/layout_font.h"

namespace {

constexpr int kClientWidth = 222;
constexpr int kClientHeight = 116;

}  // namespace

TFrmLeeOtraFecha::TFrmLeeOtraFecha(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  FormInitialize();
}

void TFrmLeeOtraFecha::CreateForm() {
  // A dialog border and a caption, but no system menu and so no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QString::fromUtf8("Ir a otro día"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oPanel = new QFrame(this);
  oPanel->setGeometry(10, 8, 202, 56);
  oPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oLabel1 = new QLabel(QStringLiteral("Fecha:"), oPanel);
  oLabel1->setGeometry(16, 16, 60, 20);

  oFecha = new QLineEdit(oPanel);
  oFecha->setGeometry(80, 15, 80, 20);
  oFecha->setMaxLength(10);
  // MAYUSCULAS is applied before the filter is installed on oFecha.
  MAYUSCULAS(oFecha);
  // Enter in the field accepts the dialog (FechaKeyDown), not the move to the next field.
  oFecha->setProperty("wantsEnter", true);
  oFecha->installEventFilter(this);
  oLabel1->setBuddy(oFecha);

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(21, 76, 80, 25);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TFrmLeeOtraFecha::AceptarClick);

  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(121, 76, 80, 25);
  // done(kCancelar) rather than reject, so exec returns 2 and can be told apart from 0.
  connect(oBtnCancelar, &QPushButton::clicked, this, [this] { done(kCancelar); });

  setTabOrder(oFecha, oBtnAceptar);
  setTabOrder(oBtnAceptar, oBtnCancelar);
}

void TFrmLeeOtraFecha::FormInitialize() {
  ASPECTOFORM(this);
  SETMODOEDIT(this);
  CENTRAFORM(this);
  oFecha->setFocus();
}

bool TFrmLeeOtraFecha::FechaExit() {
  // EDITFECHA decides whether the text is a date, and an empty field counts as one.
  if (EDITFECHA(oFecha)) return true;
  ERROR(QStringLiteral("Fecha incorrecta"));
  // The focus is taken back so the user cannot leave a wrong date behind.
  oFecha->setFocus(Qt::OtherFocusReason);
  return false;
}

void TFrmLeeOtraFecha::AceptarClick() {
  // A wrong date leaves the dialog open, with the error already shown by FechaExit.
  if (FechaExit()) done(kAceptar);
}

void TFrmLeeOtraFecha::reject() {
  // Escape and closing the window are Cancelar.
  oBtnCancelar->click();
}

bool TFrmLeeOtraFecha::eventFilter(QObject* oWatched, QEvent* oEvent) {
  // Events of any other object go straight to the base class.
  if (oWatched != oFecha) return QDialog::eventFilter(oWatched, oEvent);
  if (oEvent->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(oEvent);
    // The keypad flag is masked off so that the keypad Enter counts. Shift or Ctrl with Enter are
    // not handled here.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      AceptarClick();
      // Consumed, so no other handler sees the Enter and moves the focus on after the dialog has
      // been accepted.
      return true;
    }
  } else if (oEvent->type() == QEvent::FocusOut && isVisible()) {
    const auto* f = static_cast<QFocusEvent*>(oEvent);
    const QWidget* oNow = QApplication::focusWidget();
    // Towards Cancelar the date does not matter. A click or the access key of Aceptar
    // checks it itself: checking here too would report it twice, and the button would
    // still be pressed.
    const bool lToCancel = oNow == oBtnCancelar;
    const bool lClickAceptar = oNow == oBtnAceptar && (f->reason() == Qt::MouseFocusReason ||
                                                       f->reason() == Qt::ShortcutFocusReason);
    // FechaExit runs only when DEJACAMPO accepts this focus change and the focus is going to
    // neither Cancelar nor a click or shortcut on Aceptar.
    if (DEJACAMPO(oFecha, f) && !lToCancel && !lClickAceptar) FechaExit();
  }
  return QDialog::eventFilter(oWatched, oEvent);
}

int TFrmLeeOtraFecha::exec() {
  // The hook is armed before the modal loop starts, so a test can answer the dialog from inside
  // it.
  TShowHook<TFrmLeeOtraFecha>::Arm(this);
  return QDialog::exec();
}

void TFrmLeeOtraFecha::SetShowHook(std::function<void(TFrmLeeOtraFecha*)> bHook) {
  TShowHook<TFrmLeeOtraFecha>::Set(std::move(bHook));
}

QDate TFrmLeeOtraFecha::Lee(QWidget* oOwner) {
  TFrmLeeOtraFecha oForm(oOwner);
  // Any result other than kAceptar, including 0, yields a null date.
  if (oForm.exec() != kAceptar) return {};
  const QString cTexto = oForm.oFecha->text();
  // A blank field passed FechaExit, so it is handled here and returns a null date, the same as
  // Cancelar.
  if (cTexto.trimmed().isEmpty()) return {};
  return TEXTTODATE(cTexto);
}
