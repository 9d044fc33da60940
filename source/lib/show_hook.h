// Tests answer a modal dialog through a hook of its class that runs inside exec, once
// the dialog is on screen and its loop runs; production code never sets one.
//
//   int TFrmX::exec() { TShowHook<TFrmX>::Arm(this); return QDialog::exec(); }
//   TShowHook<TFrmX>::Set([](TFrmX* f) { ... });   // {} removes it
#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

template <class TForm>
class TShowHook {
 public:
  static void Set(std::function<void(TForm*)> bHook) { Hook() = std::move(bHook); }

  // Queues the hook for the dialog's own loop: it runs after exec has shown it. The
  // hook is read again then, so a test that removed it meanwhile is obeyed.
  static void Arm(TForm* oForm) {
    if (!Hook()) return;
    QMetaObject::invokeMethod(
        oForm, [oForm] { if (Hook()) Hook()(oForm); }, Qt::QueuedConnection);
  }

 private:
  static std::function<void(TForm*)>& Hook() {
    static std::function<void(TForm*)> bHook;
    return bHook;
  }
};
