// "&Importar desde Velmo" from the main window: the other windows close, the tables
// are replaced and a new day view with freshly opened tables takes the old one's place.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <filesystem>
#include <fstream>

#include "../import/import_fixture.h"
#include "diary/frm_jornel.h"
#include "import/frm_her_importar.h"
#include "lib/show_hook.h"
#include "qt/browse.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"

namespace {

QAction* Importar(TFrmMain& w) {
  for (QAction* menu : w.menuBar()->actions()) {
    if (menu->menu() == nullptr) continue;
    for (QAction* a : menu->menu()->actions()) {
      if (a->text() == QStringLiteral("&Importar desde Velmo")) return a;
    }
  }
  return nullptr;
}

// A demo directory, and the association's files in velmo/.
class VelmoDemo {
 public:
  VelmoDemo() {
    QString error;
    EXPECT_TRUE(MAKEDEMO(".", QDate(2024, 3, 6), &error)) << error.toStdString();
    std::filesystem::create_directory("velmo");
    for (const itest::SourceTable& s : itest::Sources()) {
      itest::WriteRows("velmo/" + std::string(s.file), s.fields, s.rows);
    }
    dir_.WriteIni({QStringLiteral("Debug=1"),
                   QStringLiteral("PathVelmo=") + QString::fromStdString(dir_.File("velmo/"))});
  }

 private:
  stest::InTempDir dir_;
};

}  // namespace

TEST(ImportWiring, TheImportBuildsANewDayViewOnTheNewTables) {
  VelmoDemo demo;
  TFrmMain w;
  w.show();
  QPointer<TFormFolder> old = w.oFrmJornel;
  QPointer<QDialog> other = new QDialog(&w);
  other->show();
  ASSERT_NE(Importar(w), nullptr);
  ASSERT_TRUE(Importar(w)->isEnabled());

  TShowHook<TFrmHerImportar>::Set([](TFrmHerImportar* f) { f->oBtnAceptar->click(); });
  Importar(w)->trigger();
  TShowHook<TFrmHerImportar>::Set({});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_TRUE(other.isNull() || !other->isVisible());
  EXPECT_TRUE(old.isNull());
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(w.oPages->count(), 1);
  EXPECT_EQ(w.oPages->currentWidget(), page);
  EXPECT_EQ(w.oBrowse, page->oBrowse);
  EXPECT_NE(page->oBrowse->dataset(), nullptr);
  // The page's farms are the imported ones, in Windows-1252.
  xb::Dataset& farms = *page->oDbfGanaderia;
  ASSERT_TRUE(farms.active());
  ASSERT_TRUE(farms.Seek("AB"));
  EXPECT_EQ(farms.FieldGet("GANADERO").str.substr(0, 15), "Ganader\xED""a Nu\xF1""ez");
  ASSERT_TRUE(page->oDbfControlador->active());
  EXPECT_TRUE(page->oDbfControlador->Seek("12"));
  EXPECT_TRUE(std::filesystem::exists("ganaderi.seg"));
}

TEST(ImportWiring, CancelLeavesEverythingAsItWas) {
  VelmoDemo demo;
  TFrmMain w;
  QPointer<TFormFolder> old = w.oFrmJornel;
  TShowHook<TFrmHerImportar>::Set([](TFrmHerImportar* f) { f->oBtnCancelar->click(); });
  Importar(w)->trigger();
  TShowHook<TFrmHerImportar>::Set({});
  EXPECT_EQ(w.oFrmJornel, old.data());
  EXPECT_FALSE(std::filesystem::exists("ganaderi.seg"));
  EXPECT_TRUE(qobject_cast<TFrmJornel*>(w.oFrmJornel)->oDbfGanaderia->active());
}
