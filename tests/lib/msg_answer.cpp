/*
 * Records and answers each TQkMsg that a test shows, from a show hook that a MsgAnswer holds for
 * its whole lifetime. The hook counts the dialog, stores how it looks in seen_, then runs the
 * gesture on the focused control. Gestures wrap single QTest key clicks.
 */
#include "msg_answer.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "lib/qk_msg.h"

namespace jtest {

Gesture Key(int qt_key) {
  return [qt_key](QWidget* target) { QTest::keyClick(target, static_cast<Qt::Key>(qt_key)); };
}

Gesture Char(char ch) {
  return [ch](QWidget* target) { QTest::keyClick(target, ch); };
}

Gesture NoAnswer() {
  return [](QWidget*) {};
}

MsgAnswer::MsgAnswer(Gesture gesture) : gesture_(std::move(gesture)) {
  TQkMsg::SetShowHook([this](TQkMsg* msg) { OnShow(msg); });
}

MsgAnswer::~MsgAnswer() { TQkMsg::SetShowHook({}); }

void MsgAnswer::OnShow(TQkMsg* msg) {
  ++count_;
  // Cleared per dialog so nothing from an earlier message carries over; focus and default_button
  // stay -1 when no button matches.
  seen_ = SeenMsg{};
  seen_.shown = msg->isVisible();
  seen_.title = msg->windowTitle();
  seen_.picture = msg->Picture();
  seen_.keys = msg->cKeys;
  seen_.parent = msg->parentWidget();
  seen_.client = msg->size();
  seen_.text = msg->oTexto->geometry();
  seen_.text_alignment = msg->oTexto->alignment();
  seen_.text_shown = msg->oTexto->text();
  const QList<QPushButton*> buttons = msg->Botones();
  for (int i = 0; i < buttons.size(); ++i) {
    seen_.buttons << buttons[i]->geometry();
    seen_.captions << buttons[i]->text();
    if (buttons[i] == msg->focusWidget()) seen_.focus = i;
    if (buttons[i]->isDefault()) seen_.default_button = i;
  }
  QWidget* target = msg->focusWidget() ? msg->focusWidget() : msg;
  gesture_(target);
  // Read after the gesture: a key the dialog ignores leaves it visible, and it is ended here with
  // -1.
  seen_.closed_by_answer = !msg->isVisible();
  if (msg->isVisible()) msg->done(-1);
}

}  // namespace jtest
