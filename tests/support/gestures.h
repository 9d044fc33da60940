// Driving dialogs as the user does: a click that moves the focus, typing over a
// field's text, waiting for a window to be the active one; and a gesture run in every
// dialog of a class once it is on screen.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace jtest {

// Waits until the control's window is the active one (after a notice, say), as the
// user does before the next key.
void Activa(QWidget* oControl);
// A click on a button or a field, as the mouse does it (the focus moves first).
void Pulsa(QWidget* oControl);
// The user clicks into the field (its text is then selected) and types over it; the
// keys go where the focus is, so a field that kept the focus gets them.
void Escribe(QLineEdit* oCampo, const QString& cTexto);

// The mouse comes to rest over a point of the control (a move without buttons). The
// move goes to the control itself: a cursor moved on the offscreen platform reaches
// whichever window the platform lists first at that place, not the one on top.
void Sobre(QWidget* oControl, const QPoint& oPunto);

// Runs the gesture in every dialog of class TForm (which has a static SetShowHook)
// opened during the object's life. A dialog the gesture leaves open is cancelled, so
// no test can hang; what it looked like then is kept.
template <class TForm>
class EnDialogo {
 public:
  explicit EnDialogo(std::function<void(TForm*)> gesture) : gesture_(std::move(gesture)) {
    TForm::SetShowHook([this](TForm* f) {
      ++opened;
      Activa(f);
      gesture_(f);
      stayed_open = f->isVisible();
      focus = f->focusWidget();
      if (f->isVisible()) f->reject();
      if (f->isVisible()) f->done(-1);
    });
  }
  ~EnDialogo() { TForm::SetShowHook({}); }
  EnDialogo(const EnDialogo&) = delete;
  EnDialogo& operator=(const EnDialogo&) = delete;

  int opened = 0;
  bool stayed_open = false;
  QWidget* focus = nullptr;

 private:
  std::function<void(TForm*)> gesture_;
};

}  // namespace jtest
