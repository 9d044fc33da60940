// "Ir a otro día": asks for one date, typed in any of the short forms of EDITFECHA.
// The day view moves to the date it returns.
//
// Layout in pixels of the client area, "MS Sans Serif" 10:
//
//   +--------------------------------------+  222 x 116, caption "Ir a otro día",
//   | (10,8) framed panel 202 x 56         |  no system menu, centred
//   |   (16,16) "Fecha:"  (80,15) oFecha   |  oFecha 80 x 20, at most 10 characters
//   |                                      |
//   | (21,76) Aceptar 80x25  (121,76) Cancelar
//   +--------------------------------------+
//
// Leaving oFecha for anything but Cancelar checks the date; a wrong one shows "Fecha
// incorrecta" and keeps the focus there. Enter in oFecha accepts as Aceptar does, and
// Aceptar takes the date only once it passes the check.
#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmLeeOtraFecha : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  explicit TFrmLeeOtraFecha(QWidget* oParent = nullptr);

  QFrame* oPanel = nullptr;
  QLabel* oLabel1 = nullptr;  // "Fecha:"
  QLineEdit* oFecha = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  // The date typed, or a null date when the dialog was cancelled or left empty.
  static QDate Lee(QWidget* oOwner);

  // Runs EDITFECHA on oFecha; a wrong date shows "Fecha incorrecta" and takes the focus
  // back to oFecha. True when the date passes (an empty field passes).
  bool FechaExit();
  // Closes with kAceptar once the date passes FechaExit.
  void AceptarClick();

  // Shows the dialog modally; kAceptar, kCancelar, or 0 when closed otherwise.
  int exec() override;

  // Tests answer the dialog through this: the hook runs inside exec, once the dialog
  // is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmLeeOtraFecha*)> bHook);

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();
};
