// "Acerca de...": the program's name, its version and the user's network name.
//
// Layout in pixels of the client area, "MS Sans Serif" 10:
//
//   +--------------------------------------------------------------+  442 x 210,
//   | (15,15) bevelled frame 411 x 175, holding the rest:          |  dialog border,
//   |   (15,15) oImage1 48x48   (80,15) oLabel1 278x44 "Jornel Velmo"  no system menu
//   |                           (80,60) oVersion 278x18, centred   |
//   |   (15,90) "Usuario:"  (75,90) oUsuario                       |
//   |               (160,125) oButton1 "&Salir" 80x25              |
//   +--------------------------------------------------------------+
//
// The title is "Georgia" 28 bold italic in grey; GEORGIAFAMILY picks the face that
// stands for it on this host.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

class TFrmVarAcerca : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmVarAcerca(QWidget* oParent = nullptr);

  QFrame* oBevel1 = nullptr;
  QLabel* oImage1 = nullptr;
  QLabel* oLabel1 = nullptr;
  QLabel* oVersion = nullptr;
  QLabel* oLabel2 = nullptr;  // "Usuario:"
  QLabel* oUsuario = nullptr;
  QPushButton* oButton1 = nullptr;

  void Button1Click();

  // The user's name comes from WNETGETUSER; tests put another source in its place.
  // Pass {} to go back to WNETGETUSER.
  static void SetUserSource(std::function<QString()> bSource);

 private:
  void CreateForm();
  void FormInitialize();
};

// The family that stands for "Georgia" on this host: Georgia itself when installed,
// otherwise the first installed of a few serif faces that keep the title within its
// label. Any other name is returned as it is.
QString GEORGIAFAMILY(const QString& cNombre = QStringLiteral("Georgia"));

// "&Acerca de...": shows the about box modally over the owner window.
void MNUVARACERCA(QWidget* oOwner);
