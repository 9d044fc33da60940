#include "lib/xlee.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "lib/images.h"

namespace {

constexpr int kBtnSize = 20;
constexpr int kIconSize = 16;

bool IsEnter(const QKeyEvent* k) {
  return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
         (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// F9, F8 and F7 count with Shift too: the farm lookup reads Shift as "the events".
bool IsLookupKey(const QKeyEvent* k) {
  return (k->key() == Qt::Key_F9 || k->key() == Qt::Key_F8 || k->key() == Qt::Key_F7) &&
         (k->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
}

}  // namespace

XLee::XLee(QLineEdit* oPadre_, QWidget* oFrm_, xb::Dataset* oDbf_, QAbstractButton* oAceptar_)
    : QObject(oPadre_), oFrm(oFrm_), oPadre(oPadre_), oDbf(oDbf_), oAceptar(oAceptar_) {
  lSalir = oAceptar_ != nullptr;
  // Enter then accepts the host form from this edit; the program-wide Enter rule
  // (enter_key.h) would move on to the next field instead.
  if (lSalir) oPadre_->setProperty("wantsEnter", true);
  oPadre_->installEventFilter(this);
}

XLee* XLee::Create(QLineEdit* oPadre, QWidget* oFrm, xb::Dataset* oDbf,
                   QAbstractButton* oAceptar) {
  if (oPadre == nullptr) return nullptr;
  delete Of(oPadre);
  return new XLee(oPadre, oFrm != nullptr ? oFrm : oPadre->window(), oDbf, oAceptar);
}

XLee* XLee::Of(const QLineEdit* oPadre) {
  if (oPadre == nullptr) return nullptr;
  return oPadre->findChild<XLee*>(QString(), Qt::FindDirectChildrenOnly);
}

XLee::~XLee() {
  // The buttons live in the edit's parent; without their edit they would be orphans
  // whose actions reach nothing.
  delete oBtnF9.data();
  delete oBtnF8.data();
  delete oBtnF7.data();
}

QToolButton* XLee::NewBtn(QPointer<QToolButton>& oBtn, int nSlot, const QString& cImagen,
                          std::function<void()> bAction) {
  delete oBtn.data();
  if (oPadre == nullptr) return nullptr;
  oBtn = new QToolButton(oPadre->parentWidget());
  oBtn->setProperty("xleeSlot", nSlot);
  oBtn->setIcon(JIMAGE(cImagen));
  oBtn->setIconSize(QSize(kIconSize, kIconSize));
  oBtn->setAutoRaise(false);
  // Out of the tab order, but a click takes the focus as on the desktop the forms
  // were made for; exit checks tell it apart with ESBTNLEE.
  oBtn->setFocusPolicy(Qt::ClickFocus);
  oBtn->setEnabled(oPadre->isEnabled());
  connect(oBtn, &QToolButton::clicked, this, [bAction = std::move(bAction)] {
    if (bAction) bAction();
  });
  PlaceButtons();
  oBtn->setVisible(!oPadre->isHidden());
  return oBtn;
}

QToolButton* XLee::SetBtnF9(const QString& cImagen, std::function<void()> bAction) {
  return NewBtn(oBtnF9, 0, cImagen, std::move(bAction));
}

QToolButton* XLee::SetBtnF8(const QString& cImagen, std::function<void()> bAction) {
  return NewBtn(oBtnF8, 1, cImagen, std::move(bAction));
}

QToolButton* XLee::SetBtnF7(const QString& cImagen, std::function<void()> bAction) {
  return NewBtn(oBtnF7, 2, cImagen, std::move(bAction));
}

void XLee::PlaceButtons() {
  if (oPadre == nullptr) return;
  const QRect r = oPadre->geometry();
  for (QToolButton* oBtn : {oBtnF9.data(), oBtnF8.data(), oBtnF7.data()}) {
    if (oBtn == nullptr) continue;
    const int nSlot = oBtn->property("xleeSlot").toInt();
    oBtn->setGeometry(r.x() + r.width() + kBtnSize * nSlot, r.y(), kBtnSize, kBtnSize);
  }
}

void XLee::ShowButtons(bool lVisible) {
  for (QToolButton* oBtn : {oBtnF9.data(), oBtnF8.data(), oBtnF7.data()}) {
    if (oBtn != nullptr) oBtn->setVisible(lVisible);
  }
}

bool XLee::EsBtnLee(const QWidget* oControl) const {
  return oControl != nullptr &&
         (oControl == oBtnF9.data() || oControl == oBtnF8.data() || oControl == oBtnF7.data());
}

void XLee::ActivarLee(bool lActivar) {
  if (oPadre != nullptr) oPadre->setEnabled(lActivar);
  for (QToolButton* oBtn : {oBtnF9.data(), oBtnF8.data(), oBtnF7.data()}) {
    if (oBtn != nullptr) oBtn->setEnabled(lActivar);
  }
}

bool XLee::DefKeys(QKeyEvent* oKey) {
  if (IsEnter(oKey)) {
    if (!lSalir || oAceptar == nullptr) return false;
    oAceptar->click();
    return true;
  }
  QToolButton* oBtn = BtnFor(oKey);
  if (oBtn == nullptr) return false;
  oBtn->click();
  return true;
}

QToolButton* XLee::BtnFor(const QKeyEvent* oKey) const {
  if (!IsLookupKey(oKey)) return nullptr;
  QToolButton* oBtn = oKey->key() == Qt::Key_F9   ? oBtnF9.data()
                      : oKey->key() == Qt::Key_F8 ? oBtnF8.data()
                                                  : oBtnF7.data();
  return oBtn != nullptr && oBtn->isEnabled() ? oBtn : nullptr;
}

void XLee::SetKeyDown(std::function<bool(QKeyEvent*)> bKeyDown) {
  bKeyDown_ = std::move(bKeyDown);
}

void XLee::Elige(const QString& cValor) {
  if (oPadre == nullptr) return;
  oPadre->setText(cValor);
  if (lSalir && oAceptar != nullptr) {
    oAceptar->click();
    return;
  }
  if (VuelveAlForm()) {
    SiguienteCampo();
  } else {
    // The exit check needs the focus events of an active window: move on once the
    // platform has handed the activation back.
    lSiguiente_ = true;
  }
}

void XLee::Cancela() {
  lSiguiente_ = false;
  if (oPadre == nullptr) return;
  VuelveAlForm();
}

bool XLee::VuelveAlForm() {
  oPadre->setFocus(Qt::OtherFocusReason);
  QWidget* oWindow = oPadre->window();
  if (oWindow->isActiveWindow()) return true;
  // A picker or popup that took the activation with it may leave the form without it,
  // or give it back only later; the edit has the form's focus when it comes.
  oWindow->activateWindow();
  return false;
}

void XLee::SiguienteCampo() {
  lSiguiente_ = false;
  oPadre->setFocus(Qt::OtherFocusReason);
  // Tab, as the user would press it: the focus moves on by the window's tab order and
  // the edit's exit check runs on the new value.
  QKeyEvent oTab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(oPadre, &oTab);
}

bool XLee::eventFilter(QObject* oWatched, QEvent* oEvent) {
  // The edit is this object's parent. Compared as a plain object: an edit destroyed
  // with the focus still sends its focus-out from ~QWidget, when it is no longer a
  // QLineEdit, and reading oPadre as one then is undefined.
  if (oWatched != parent()) return false;
  switch (oEvent->type()) {
    case QEvent::ShortcutOverride: {
      // A window's menu shortcut on the same key must not steal a lookup key.
      if (BtnFor(static_cast<QKeyEvent*>(oEvent)) != nullptr) oEvent->accept();
      return false;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(oEvent);
      return bKeyDown_ ? bKeyDown_(k) : DefKeys(k);
    }
    case QEvent::Move:
    case QEvent::Resize:
      PlaceButtons();
      return false;
    case QEvent::WindowActivate:
      // Sent down to the edit before the window gives the focus back to its controls.
      if (lSiguiente_) SiguienteCampo();
      return false;
    case QEvent::HideToParent:
      ShowButtons(false);
      return false;
    case QEvent::ShowToParent:
      ShowButtons(true);
      return false;
    default:
      return false;
  }
}

bool ESBTNLEE(const QLineEdit* oPadre, const QWidget* oControl) {
  const XLee* oLee = XLee::Of(oPadre);
  return oLee != nullptr && oLee->EsBtnLee(oControl);
}

bool DEJACAMPO(const QLineEdit* oPadre, const QFocusEvent* oEvent) {
  if (oPadre == nullptr || oEvent == nullptr) return false;
  switch (oEvent->reason()) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason:
      return false;
    default:
      break;
  }
  QWidget* oNow = QApplication::focusWidget();
  if (oNow == nullptr || oNow->window() != oPadre->window()) return false;
  return !ESBTNLEE(oPadre, oNow);
}

void ACTIVARLEE(QLineEdit* oPadre) {
  if (XLee* oLee = XLee::Of(oPadre)) {
    oLee->ActivarLee(true);
  } else if (oPadre != nullptr) {
    oPadre->setEnabled(true);
  }
}

void DESACTIVARLEE(QLineEdit* oPadre) {
  if (XLee* oLee = XLee::Of(oPadre)) {
    oLee->ActivarLee(false);
  } else if (oPadre != nullptr) {
    oPadre->setEnabled(false);
  }
}
