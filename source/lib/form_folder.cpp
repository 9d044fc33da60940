/*
 * Manages a page of a QStackedWidget. New adds and selects the page, lets the subclass build it in
 * CreateForm and emits OnInitialize. Free ends the owned components from last to first, removes
 * the page and schedules its deletion. A connection to the application's focusChanged records the
 * last descendant that took the focus, and Select and focusInEvent give the focus back to that
 * control.
 */
#include "lib/form_folder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStackedWidget>
#include <algorithm>

TFormFolder::TFormFolder() {
  oFocusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget*, QWidget* oNow) { RememberFocus(oNow); });
}

// The focus moves while the children are destroyed; by then this is no page any more.
TFormFolder::~TFormFolder() { disconnect(oFocusWatch_); }

TFormFolder* TFormFolder::New(QStackedWidget* oPages) {
  Create(oPages);
  CreateForm();
  emit OnInitialize(this);
  return this;
}

void TFormFolder::Create(QStackedWidget* oPages) {
  oPages_ = oPages;
  if (oPages != nullptr) {
    oPages->addWidget(this);
    oPages->setCurrentWidget(this);
  }
  lOpen = true;
}

void TFormFolder::Close() {
  if (oPages_ != nullptr) oPages_->removeWidget(this);
}

void TFormFolder::Select() {
  if (oPages_ != nullptr) oPages_->setCurrentWidget(this);
  if (!RestoreFocus()) setFocus(Qt::OtherFocusReason);
}

void TFormFolder::InsertComponent(QObject* oComponent) {
  if (oComponent == nullptr) return;
  QPointer<QObject> oGuard(oComponent);
  // The QPointer means a component already deleted elsewhere is not deleted again: the guard is
  // then null, and deleting null does nothing.
  InsertComponent(oComponent, [oGuard] { delete oGuard.data(); });
}

void TFormFolder::InsertComponent(const void* pComponent, std::function<void()> bEnd) {
  if (pComponent == nullptr) return;
  auto same = [pComponent](const TComponent& o) { return o.pObject == pComponent; };
  // A second entry for the same address is ignored, so the first end function given for it is the
  // one kept.
  if (std::none_of(aComponents.begin(), aComponents.end(), same)) {
    aComponents.push_back({pComponent, std::move(bEnd)});
  }
}

void TFormFolder::RemoveComponent(const void* pComponent) {
  auto same = [pComponent](const TComponent& o) { return o.pObject == pComponent; };
  aComponents.erase(std::remove_if(aComponents.begin(), aComponents.end(), same),
                    aComponents.end());
}

void TFormFolder::Free() {
  // A component's end may remove others; take them off the list one at a time.
  while (!aComponents.empty()) {
    TComponent o = std::move(aComponents.back());
    aComponents.pop_back();
    if (o.bEnd) o.bEnd();
  }
  lOpen = false;
  Close();
  hide();
  deleteLater();
}

void TFormFolder::keyPressEvent(QKeyEvent* event) {
  // The keypad modifier is masked off; any other extra modifier, such as Ctrl+Shift+F4, passes on
  // to QWidget.
  if (event->key() == Qt::Key_F4 &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    event->accept();
    if (CanCloseByKey()) Free();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TFormFolder::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  RestoreFocus();
}

void TFormFolder::RememberFocus(QWidget* oNow) {
  if (oNow != nullptr && oNow != this && isAncestorOf(oNow)) oLastFocus_ = oNow;
}

bool TFormFolder::RestoreFocus() {
  QWidget* o = oLastFocus_.data();
  // The remembered control must still be inside the page, enabled and visible within it. Otherwise
  // the result is false, and Select falls back to focusing the page itself.
  if (o == nullptr || !isAncestorOf(o) || !o->isEnabled() || !o->isVisibleTo(this)) return false;
  o->setFocus(Qt::OtherFocusReason);
  return true;
}
