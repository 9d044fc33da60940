/*
 * Installs one application-wide event filter that gives Return and Enter a meaning in plain
 * windows, dialogs and tool windows. The key clicks the focused enabled button; failing that, the
 * window's enabled, visible default button; failing that, it moves focus as Tab would. Widgets
 * that keep the key handle it themselves.
 */
#include "lib/enter_key.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

bool KeepsEnter(QWidget* w) {
  // A "wantsEnter" property on the widget, or on any parent below its window, keeps the key;
  // editable text edits and item views keep it too.
  for (QWidget* o = w; o != nullptr && !o->isWindow(); o = o->parentWidget()) {
    if (o->property("wantsEnter").toBool()) return true;
  }
  if (w->property("wantsEnter").toBool()) return true;
  if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->isReadOnly();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return !t->isReadOnly();
  return qobject_cast<QAbstractItemView*>(w) != nullptr;
}

QPushButton* DefaultButton(QWidget* oWindow) {
  for (QPushButton* b : oWindow->findChildren<QPushButton*>()) {
    // findChildren also reaches buttons of child windows, so only those that belong to this window
    // count.
    if (b->isDefault() && b->isEnabled() && b->isVisible() && b->window() == oWindow) return b;
  }
  return nullptr;
}

class TEnterKey : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    // The keypad flag is masked so that the keypad's Enter counts; with Shift, Ctrl or Alt held,
    // the key passes through.
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    QWidget* w = static_cast<QWidget*>(o);
    // Keys go to the focus widget; its parents see them only when it passes them on.
    if (w != QApplication::focusWidget() || KeepsEnter(w)) return false;
    QWidget* oWindow = w->window();
    const Qt::WindowType t = oWindow->windowType();
    if (t != Qt::Window && t != Qt::Dialog && t != Qt::Tool) return false;
    if (auto* b = qobject_cast<QPushButton*>(w); b != nullptr && b->isEnabled()) {
      b->click();
      return true;
    }
    if (QPushButton* b = DefaultButton(oWindow)) {
      b->click();
      return true;
    }
    // Sends a Tab key press to the focus widget. In all three cases returning true consumes the
    // Enter, so the widget never sees it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
    return true;
  }
};

TEnterKey* gRule = nullptr;

}  // namespace

void INSTALLENTERKEYRULE() {
  // A second call, or a call made before the QApplication exists, does nothing.
  if (gRule != nullptr || qApp == nullptr) return;
  gRule = new TEnterKey;
  qApp->installEventFilter(gRule);
}

void REMOVEENTERKEYRULE() {
  if (gRule == nullptr) return;
  qApp->removeEventFilter(gRule);
  delete gRule;
  gRule = nullptr;
}
