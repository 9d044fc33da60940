// A notice that stays on screen while a long task runs on the user-interface thread:
//
//   QPointer<TQkFrmAviso> oAviso = AVISO("Copiando ficheros...");
//   ... work, calling oAviso->Msg("Copiando " + cFichero) to show progress ...
//   ARESTORE(oAviso);
//
// Layout (client area 440 x 70): a bevelled frame at (15,16) 410 x 40 holding the text,
// centred, at (5,10) 394 x 20, over a panel that fills the window.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "lib/qk_texto.h"

class QFrame;
class QLabel;

class TQkFrmAviso : public QWidget {
  Q_OBJECT

 public:
  // Without a title the notice has no border; with one it gets a dialog border and
  // that caption. Centred on the screen of its parent (or the primary screen).
  explicit TQkFrmAviso(QWidget* oParent = nullptr, const QString& cTitulo = {});

  QFrame* oPanel1 = nullptr;
  QFrame* oBevel1 = nullptr;
  QLabel* oTexto = nullptr;  // "Procesando..." until told otherwise

  // Replaces the text and lets the pending paint events through, so that the change
  // is seen while the caller goes on working.
  void Msg(const TQkTexto& oTexto);

 private:
  void Centra();
};

// Opens a notice over the active window (or the main window) with the text and shows
// it at once. The pointer clears itself if the window goes away before ARESTORE.
QPointer<TQkFrmAviso> AVISO(const TQkTexto& oTexto, const QString& cTitulo = {});

// Closes the notice; nothing happens for a notice already gone.
void ARESTORE(const QPointer<TQkFrmAviso>& oAviso);
