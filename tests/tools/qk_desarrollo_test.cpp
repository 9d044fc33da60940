// The developers' tools window and the dialog that erases the ".BAK" copies.
#include "tools/qk_desarrollo.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../shell/shell_test_util.h"
#include "lib/show_hook.h"
#include "tools/frm_del_desarrollo.h"

namespace {

using stest::Answer;
using stest::InTempDir;

// Creates the parent folders, then writes size bytes of 'x'. The ASSERT ends only this helper, not
// the test.
void Escribe(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(size, 'x'));
}

TEST(QkDesarrollo, Layout) {
  TQkDesarrollo w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Herramientas de desarrollo"));
  EXPECT_EQ(w.size(), QSize(442, 266));
  struct Place {
    QToolButton* button;
    const char* caption;
    QRect rect;
  };
  const Place kPlaces[] = {
      {w.oBtnBackup, "&Copia de Seguridad", {30, 25, 150, 25}},
      {w.oBtnDelBak, "Borrar &ficheros .BAK", {30, 60, 150, 25}},
      {w.oBtnDelDebuger, "&Borrar debuger", {30, 95, 150, 25}},
      {w.oBtnDbgDbf, "&Ver bases de datos", {30, 130, 150, 25}},
      {w.oBtnCancelar, "&Salir", {330, 225, 90, 25}},
  };
  for (const Place& p : kPlaces) {
    EXPECT_EQ(p.button->text(), QString::fromUtf8(p.caption));
    EXPECT_EQ(p.button->geometry(), p.rect) << p.caption;
    EXPECT_TRUE(p.button->autoRaise()) << p.caption;
    EXPECT_FALSE(p.button->icon().isNull()) << p.caption;
  }
  EXPECT_EQ(w.oBevel1->geometry(), QRect(30, 210, 390, 2));
}

TEST(QkDesarrollo, ButtonsRunTheirToolsAndSalirOrEscapeClose) {
  InTempDir dir;
  Escribe(QStringLiteral("source/viejo.bak"), 10);
  Answer answer(Qt::Key_Return);
  int dialogs = 0;
  TShowHook<TFrmDelDesarrollo>::Set([&](TFrmDelDesarrollo* d) {
    ++dialogs;
    QTest::keyClick(d, Qt::Key_Escape);
  });
  for (const char* how : {"Salir", "Escape"}) {
    SCOPED_TRACE(how);
    QString aplicacion;
    bool closed = false;
    TShowHook<TQkDesarrollo>::Set([&](TQkDesarrollo* w) {
      // cAplicacion is expected to hold the name passed as the second argument to QKDESARROLLO.
      aplicacion = w->cAplicacion;
      QTest::mouseClick(w->oBtnDelDebuger, Qt::LeftButton);  // no OBJ folder
      EXPECT_EQ(answer.text(), QString::fromUtf8("No existen objectos con información del debuger"));
      QTest::mouseClick(w->oBtnDbgDbf, Qt::LeftButton);  // no table open
      EXPECT_EQ(answer.text(), QStringLiteral("No se hay ficheros de datos abiertos"));
      QTest::mouseClick(w->oBtnDelBak, Qt::LeftButton);
      if (QString::fromUtf8(how) == "Salir") {
        QTest::mouseClick(w->oBtnCancelar, Qt::LeftButton);
      } else {
        QTest::keyClick(w, Qt::Key_Escape);
      }
      closed = !w->isVisible();
      // If neither Salir nor Escape closed the window, done(0) ends the modal loop so the test
      // does not hang.
      if (!closed) w->done(0);
    });
    QKDESARROLLO(nullptr, QStringLiteral("Prueba"));
    TShowHook<TQkDesarrollo>::Set({});
    EXPECT_EQ(aplicacion, QStringLiteral("Prueba"));
    EXPECT_TRUE(closed);
  }
  TShowHook<TFrmDelDesarrollo>::Set({});
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(answer.count(), 4);
  EXPECT_TRUE(QFile::exists(QStringLiteral("source/viejo.bak")));  // cancelled each time
}

TEST(FrmDelDesarrollo, CountsMeasuresAndErasesTheBakFiles) {
  InTempDir dir;
  Escribe(QStringLiteral("source/uno.BAK"), 1000);
  Escribe(QStringLiteral("source/dos.bak"), 500);
  Escribe(QStringLiteral("source/tres.cpp"), 7);
  Escribe(QStringLiteral("source/lib/cuatro.bak"), 9);  // only the folder itself
  Escribe(QStringLiteral("cinco.bak"), 9);
  for (bool ticked : {false, true}) {
    SCOPED_TRACE(ticked ? "ticked" : "not ticked");
    TFrmDelDesarrollo d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Borrado de ficheros"));
    EXPECT_EQ(d.size(), QSize(442, 273));
    EXPECT_EQ(d.oBevel1->geometry(), QRect(10, 10, 421, 211));
    EXPECT_EQ(d.oBak->text(), QStringLiteral("Ficheros .BAK"));
    EXPECT_EQ(d.oBak->pos(), QPoint(15, 30));
    EXPECT_TRUE(d.oBak->isChecked());
    EXPECT_EQ(d.oAceptar->geometry(), QRect(260, 235, 80, 25));
    EXPECT_EQ(d.oCancelar->geometry(), QRect(350, 235, 80, 25));
    EXPECT_EQ(d.oLabelTamano->text(), QString::fromUtf8("Tamaño"));
    EXPECT_TRUE(d.oFileBak->alignment() & Qt::AlignRight);
    EXPECT_EQ(d.oFileBak->text(), QStringLiteral("2"));
    EXPECT_EQ(d.oSizeBak->text(), QStringLiteral("1.500"));
    // In the unticked pass Aceptar still accepts the dialog but erases nothing. That is why the
    // ticked pass's dialog again finds 2 files and 1.500 bytes before erasing both.
    d.oBak->setChecked(ticked);
    d.AceptarClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(QFile::exists(QStringLiteral("source/uno.BAK")), !ticked);
    EXPECT_EQ(QFile::exists(QStringLiteral("source/dos.bak")), !ticked);
  }
  for (const char* kept : {"source/tres.cpp", "source/lib/cuatro.bak", "cinco.bak"}) {
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(kept))) << kept;
  }
  // Once the .bak files are erased, a new dialog shows zero files and zero bytes as "0", not as
  // blanks.
  TFrmDelDesarrollo empty;
  EXPECT_EQ(empty.oFileBak->text(), QStringLiteral("0"));
  EXPECT_EQ(empty.oSizeBak->text(), QStringLiteral("0"));
}

}  // namespace
