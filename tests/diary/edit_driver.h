// Driving the entry editor and the blank-entry dialog as the user does: a gesture runs
// once the dialog is on screen and active, types with real key presses and moves with
// clicks, Tab and Enter; what the dialog looked like when the gesture ended is kept.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>

#include "gestures.h"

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

// Typing, clicking and waiting for the active window (gestures.h).
using jtest::Activa;
using jtest::Escribe;
using jtest::Pulsa;

// Every field of a diary record as stored.
std::map<std::string, std::string> CamposDe(uint32_t recno);

}  // namespace dtest
