// Driving the entry editor and the blank-entry dialog as the user does: a gesture runs
// once the dialog is on screen and active, types with real key presses and moves with
// clicks, Tab and Enter; what the dialog looked like when the gesture ended is kept.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>

class QLineEdit;
class QWidget;
class TFrmJornelEdit;
class TMnuHerEntradasEnBlanco;

namespace dtest {

// The state of a dialog once the gesture is done.
struct Visto {
  int opened = 0;
  bool stayed_open = false;
  QWidget* focus = nullptr;
};

// Runs the gesture in every entry editor opened during the object's life. A dialog
// the gesture leaves open is cancelled afterwards, so no test can hang.
class EnEditor {
 public:
  explicit EnEditor(std::function<void(TFrmJornelEdit*)> gesture);
  ~EnEditor();
  EnEditor(const EnEditor&) = delete;
  EnEditor& operator=(const EnEditor&) = delete;
  Visto visto;

 private:
  std::function<void(TFrmJornelEdit*)> gesture_;
};

// The same for the blank-entry dialog.
class EnBlanco {
 public:
  explicit EnBlanco(std::function<void(TMnuHerEntradasEnBlanco*)> gesture);
  ~EnBlanco();
  EnBlanco(const EnBlanco&) = delete;
  EnBlanco& operator=(const EnBlanco&) = delete;
  Visto visto;

 private:
  std::function<void(TMnuHerEntradasEnBlanco*)> gesture_;
};

// The user clicks into the field (its text is then selected) and types over it.
void Escribe(QLineEdit* oCampo, const QString& cTexto);
// A click on a button or a field, as the mouse does it (the focus moves first).
void Pulsa(QWidget* oControl);
// Waits until the control's window is the active one (after a notice, say), as the
// user does before the next key.
void Activa(QWidget* oControl);

// Every field of a diary record as stored.
std::map<std::string, std::string> CamposDe(uint32_t recno);

}  // namespace dtest
