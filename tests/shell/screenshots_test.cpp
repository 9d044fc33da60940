// Pictures of the main window on a demo data directory, in its three modes and with a
// drop-down menu open, when JORNEL_SCREENS names a folder for them. Run under a real
// display (QT_QPA_PLATFORM=xcb with Xvfb) so that the popup menu is on the picture.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>

#include "lib/show_hook.h"
#include "screens.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"
#include "tools/dbg_dbf.h"
#include "tools/qk_desarrollo.h"

namespace {

struct Shot {
  const char* file;
  QStringList ini;
  const char* drop;  // tooltip of the drop-down button to open ("" none)
  int menu;          // menu of the menu bar to open (-1 none), with the mouse on item 4
};

TEST(Screenshots, MainWindow) {
  const char* out = std::getenv("JORNEL_SCREENS");
  if (out == nullptr) GTEST_SKIP() << "set JORNEL_SCREENS to a folder to get the pictures";
  stest::InTempDir dir;
  QString error;
  ASSERT_TRUE(MAKEDEMO(".", QDate::currentDate(), &error)) << error.toStdString();

  const Shot shots[] = {
      {"main_normal.png", {}, "", -1},
      {"main_insemination.png", {"Inseminacion=1"}, "", -1},
      {"main_debug.png", {"Debug=1"}, "", -1},
      {"main_insemination_envio.png", {"Inseminacion=1"}, "Envío", -1},
      {"main_normal_estado.png", {}, "Estado", -1},
      {"main_insemination_editar.png", {"Inseminacion=1"}, "", 0},
      {"main_debug_varios.png", {"Debug=1"}, "", 4},
      {"main_debug_insemination.png", {"Debug=1", "Inseminacion=1"}, "", -1},
  };
  for (const Shot& s : shots) {
    dir.WriteIni(s.ini);
    TFrmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QScreen* screen = w.screen();
    if (w.isMaximized() && w.size() != screen->availableGeometry().size()) {
      // Without a window manager nobody maximises the window: do it by hand.
      w.setGeometry(screen->availableGeometry());
    }
    QTest::qWait(200);
    QMenu* open = nullptr;
    if (s.drop[0] != '\0') {
      for (QAction* a : w.oToolBar->actions()) {
        if (a->toolTip() != QString::fromUtf8(s.drop)) continue;
        auto* button = qobject_cast<QToolButton*>(w.oToolBar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        open = button->menu();
        open->popup(button->mapToGlobal(QPoint(0, button->height())));
      }
      ASSERT_NE(open, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
      QTest::qWait(200);
    }
    if (s.menu >= 0) {
      QAction* title = w.menuBar()->actions().at(s.menu);
      open = title->menu();
      const QRect r = w.menuBar()->actionGeometry(title);
      open->popup(w.menuBar()->mapToGlobal(r.bottomLeft()));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
      QTest::mouseMove(open, open->actionGeometry(open->actions().at(4)).center());
      QTest::qWait(200);
    }
    const QPixmap picture = screen->grabWindow(0);
    EXPECT_TRUE(picture.save(QDir(out).filePath(s.file))) << s.file;
    if (open != nullptr) open->close();
  }
}

}  // namespace

namespace {

// "Utilidades" over the demo data: the developers' tools, then the viewer of the
// tables the day view holds open.
TEST(Screenshots, DevelopersToolsOverTheDemo) {
  JTEST_REQUIRE_SCREENS();
  stest::InTempDir dir;
  QString error;
  ASSERT_TRUE(MAKEDEMO(".", QDate::currentDate(), &error)) << error.toStdString();
  dir.WriteIni({"Debug=1"});
  TFrmMain w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  int tables = 0;
  TShowHook<TDbgDbf>::Set([&](TDbgDbf* v) {
    tables = static_cast<int>(v->aDatAreas.size());
    v->oFolder1->setCurrentIndex(1);
    jtest::Shoot(v, "main_debug_dbgdbf.png");
    v->reject();
  });
  TShowHook<TQkDesarrollo>::Set([](TQkDesarrollo* t) {
    jtest::Shoot(t, "main_debug_utilidades.png");
    QTest::mouseClick(t->oBtnDbgDbf, Qt::LeftButton);
    t->reject();
  });
  QTest::mouseClick(w.oBtnUtilidades, Qt::LeftButton);
  TShowHook<TQkDesarrollo>::Set({});
  TShowHook<TDbgDbf>::Set({});
  EXPECT_GE(tables, 7);
}

}  // namespace
