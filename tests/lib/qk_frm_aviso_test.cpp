/*
 * Checks the AVISO notice: it is visible on return with fixed geometry, Msg replaces its text, and
 * ARESTORE destroys it so the QPointer goes null. A title adds a caption and border, and the
 * notice is parented to the active window.
 */
#include "lib/qk_frm_aviso.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QMainWindow>

namespace {

TEST(QkFrmAviso, ShowsAtOnceChangesTextAndCloses) {
  QPointer<TQkFrmAviso> aviso = AVISO("Creando índice fichero Diario por Fecha");
  ASSERT_FALSE(aviso.isNull());
  EXPECT_TRUE(aviso->isVisible());
  EXPECT_EQ(aviso->size(), QSize(440, 70));
  EXPECT_EQ(aviso->oBevel1->geometry(), QRect(15, 16, 410, 40));
  EXPECT_EQ(aviso->oTexto->geometry(), QRect(5, 10, 394, 20));
  EXPECT_EQ(aviso->oTexto->text(), "Creando índice fichero Diario por Fecha");
  EXPECT_TRUE(aviso->windowFlags() & Qt::FramelessWindowHint);
  aviso->Msg("Copiando Jornel.dat");
  EXPECT_EQ(aviso->oTexto->text(), "Copiando Jornel.dat");
  // The QPointer turning null shows that ARESTORE destroys the widget rather than only hiding it.
  ARESTORE(aviso);
  EXPECT_TRUE(aviso.isNull());
  ARESTORE(aviso);  // a second close is harmless
}

TEST(QkFrmAviso, ATitleGivesACaptionAndABorder) {
  QPointer<TQkFrmAviso> aviso = AVISO("Procesando...", "Importar");
  EXPECT_EQ(aviso->windowTitle(), "Importar");
  EXPECT_FALSE(aviso->windowFlags() & Qt::FramelessWindowHint);
  ARESTORE(aviso);
}

TEST(QkFrmAviso, BelongsToTheActiveWindowAndSurvivesItsLoss) {
  auto* main = new QMainWindow;
  main->show();
  QPointer<TQkFrmAviso> aviso = AVISO("Procesando...");
  // No parent is passed, so the shown main window is picked as the owner.
  EXPECT_EQ(aviso->parentWidget(), main);
  delete main;  // the notice goes with its window
  EXPECT_TRUE(aviso.isNull());
  // Here the notice is already gone with its parent; ARESTORE gets a null pointer.
  ARESTORE(aviso);
}

}  // namespace
