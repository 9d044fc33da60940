/*
 * Runs each field's exit check from an event filter installed on that field, reacting to FocusOut
 * only. Leaving for one of the field's exceptions runs nothing, and leaving for the accept button
 * by mouse or access key only stores the field in oPendiente_ for Acepta to check later. A failed
 * check returns the focus through Enfoca, whose lQuieto_ flag makes the filter ignore the FocusOut
 * that this move causes.
 */
#include "lib/exit_checks.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "lib/xlee.h"

TExitChecks::TExitChecks(QWidget* oForm) : QObject(oForm), oForm_(oForm) {}

void TExitChecks::Add(QLineEdit* oCampo, TCheck bCheck, const QList<QWidget*>& aExcepto) {
  if (oCampo == nullptr) return;
  TCampo c{oCampo, oCampo, std::move(bCheck), {}};
  for (QWidget* w : aExcepto) c.aExcepto << w;
  aCampos_.push_back(std::move(c));
  oCampo->installEventFilter(this);
}

void TExitChecks::SetAceptar(QWidget* oBoton) { oAceptar_ = oBoton; }

TExitChecks::TCampo* TExitChecks::Busca(const QObject* oCampo) {
  for (TCampo& c : aCampos_) {
    // oVivo becomes null once the field is destroyed, so a dead entry is never matched, even when
    // a new object takes its address.
    if (oCampo != nullptr && c.oVivo != nullptr && c.oCampo == oCampo) return &c;
  }
  return nullptr;
}

bool TExitChecks::Ejecuta(TCampo& c, QWidget* oSiguiente) {
  if (c.bCheck(oSiguiente)) return true;
  Enfoca(c.oCampo);
  return false;
}

void TExitChecks::Enfoca(QWidget* oControl) {
  if (oControl == nullptr) return;
  lQuieto_ = true;
  oControl->setFocus(Qt::OtherFocusReason);
  lQuieto_ = false;
}

bool TExitChecks::Acepta() {
  QWidget* oFoco = oForm_ != nullptr ? oForm_->focusWidget() : nullptr;
  TCampo* c = Busca(oFoco);
  // The focus is on the accept button, so the field was left by a click or access key and its
  // check was deferred.
  if (c == nullptr && oFoco != nullptr && oFoco == oAceptar_) c = Busca(oPendiente_);
  oPendiente_ = nullptr;
  return c == nullptr || Ejecuta(*c, oAceptar_);
}

bool TExitChecks::eventFilter(QObject* oWatched, QEvent* oEvent) {
  if (oEvent->type() != QEvent::FocusOut || lQuieto_) return false;
  if (oForm_ == nullptr || !oForm_->isVisible()) return false;
  TCampo* c = Busca(oWatched);
  if (c == nullptr) return false;
  const auto* f = static_cast<QFocusEvent*>(oEvent);
  if (!DEJACAMPO(c->oCampo, f)) return false;
  QWidget* oSiguiente = QApplication::focusWidget();
  for (const QPointer<QWidget>& w : c->aExcepto) {
    if (w != nullptr && w == oSiguiente) return false;
  }
  if (oSiguiente != nullptr && oSiguiente == oAceptar_ &&
      (f->reason() == Qt::MouseFocusReason || f->reason() == Qt::ShortcutFocusReason)) {
    oPendiente_ = c->oCampo;
    return false;
  }
  Ejecuta(*c, oSiguiente);
  return false;
}
