// The dialog behind every question and message of the program: a picture, a text and
// one to three buttons that size and centre themselves around the text. The message
// functions (lib/qk_messages.h) build one per question; few callers need the class.
//
// Layout in pixels of the client area (the frame is the window manager's):
//
//   +------------------------------------------+  442 x 95 as created; SetTexto makes
//   | (10,10) picture 36x36                    |  it  w + 71  wide (w: widest line)
//   |         (56,20) text, one label          |  and taller by every line after the
//   |                                          |  first; AjustaBotones widens it to
//   | (x,60) buttons 80x25, kept 10 px above   |  n x (b + 15) + 15 when the buttons
//   |        the bottom edge                   |  need more.
//   +------------------------------------------+
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "lib/qk_texto.h"

class QLabel;
class QPushButton;

class TQkMsg : public QDialog {
  Q_OBJECT

 public:
  // Runs FormInitialize: caption = the application's title, centred when shown.
  explicit TQkMsg(QWidget* oParent = nullptr);

  // Letters that press a button, one per button in button order (upper case).
  QString cKeys = QStringLiteral("A");
  QPushButton* oBtn1 = nullptr;  // "&Aceptar", result 1, default button
  QLabel* oTexto = nullptr;
  QLabel* oImagen = nullptr;

  // Puts the text into the label and fits the dialog around it; a non-empty title
  // becomes the caption.
  void SetTexto(const TQkTexto& oTexto, const QString& cTitulo = {});
  // oBtn1 takes the first caption (result 1); a button is created for each further
  // caption i (result i). nWidth > 0 gives every button that width. Returns them all.
  QList<QPushButton*> SetBotones(const QStringList& aCaptions, int nWidth = 0);
  // A further button, 80 x 25 at (90, 60) until AjustaBotones places it.
  QPushButton* AddBoton(const QString& cCaption, int nResult);
  // Places the buttons side by side, centred, widening the dialog when they need it.
  void AjustaBotones(const QList<QPushButton*>& aBotones);
  // Centres oBtn1 alone.
  void CentraBoton();
  // "STOP...", "INFO..." / "INFORMACION...", "ALERTA..." (by their beginning, any case)
  // choose a picture; any other name leaves the picture as it is.
  void SetIcono(const QString& cNombre);
  // Escape presses this button (none: Escape closes with result 0).
  void SetCancelBoton(QPushButton* oBtn);
  // Enter presses this button, which also takes the focus.
  void SetDefaultBoton(QPushButton* oBtn);

  QString Picture() const { return cPicture; }
  QList<QPushButton*> Botones() const { return aBotones; }
  int Result(const QPushButton* oBtn) const;

  // Shows the dialog modally. Returns the result of the button pressed, or 0 when the
  // dialog closed without one.
  int exec() override;

  // Tests answer the dialogs through this: the hook runs inside exec, once the dialog
  // is on screen, and may send keys or click a button. Pass {} to remove it.
  static void SetShowHook(std::function<void(TQkMsg*)> bHook);

 public slots:
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* oEvent) override;

 private:
  void FormInitialize();
  // FormChar: a letter of cKeys presses the button with that access letter.
  bool FormChar(const QString& cChar);
  void SetClientSize(int nWidth, int nHeight);

  QList<QPushButton*> aBotones;
  QPushButton* oCancel = nullptr;
  QString cPicture;
};
