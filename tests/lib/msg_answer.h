// Answers the message dialogs of a test: when a TQkMsg is shown, records how it looks
// and sends it one key press (or click), as the user would, to the focused control.
// A dialog that the key leaves open is closed with -1 so that no test can hang.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TQkMsg;

namespace jtest {

struct SeenMsg {
  bool shown = false;
  bool closed_by_answer = false;  // the key or click closed the dialog
  QString title;
  QString picture;
  QString keys;
  QWidget* parent = nullptr;
  QSize client;
  QRect text;
  Qt::Alignment text_alignment;
  QString text_shown;
  QList<QRect> buttons;
  QStringList captions;
  int focus = -1;         // index of the button with the focus
  int default_button = -1;
};

// What the user does: receives the dialog's focused control (or the dialog).
using Gesture = std::function<void(QWidget* target)>;
Gesture Key(int qt_key);        // Qt::Key_Return, Qt::Key_Escape...
Gesture Char(char ch);          // a typed character, 's' or 'S'
Gesture NoAnswer();             // leaves the dialog as it is

class MsgAnswer {
 public:
  explicit MsgAnswer(Gesture gesture);
  ~MsgAnswer();
  MsgAnswer(const MsgAnswer&) = delete;
  MsgAnswer& operator=(const MsgAnswer&) = delete;

  const SeenMsg& seen() const { return seen_; }
  int count() const { return count_; }

 private:
  void OnShow(TQkMsg* msg);
  Gesture gesture_;
  SeenMsg seen_;
  int count_ = 0;
};

}  // namespace jtest
