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
#include "catalogues/frm_var_gan_baja.h"
#include "catalogues/frm_var_ganaderia.h"
#include "catalogues/frm_var_tecnico.h"
#include "data/make_files.h"
#include "diary/frm_jornel.h"
#include "import/frm_her_importar.h"
#include "lib/open_forms.h"
#include "lib/show_hook.h"
#include "qt/browse.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"

namespace {

QAction* Item(TFrmMain& w, const char* caption) {
  for (QAction* menu : w.menuBar()->actions()) {
    if (menu->menu() == nullptr) continue;
    for (QAction* a : menu->menu()->actions()) {
      if (a->text() == QString::fromUtf8(caption)) return a;
    }
  }
  return nullptr;
}

QAction* Importar(TFrmMain& w) { return Item(w, "&Importar desde Velmo"); }

// Accepts the import's dialog from the menu; the messages shown meanwhile.
QStringList Importa(TFrmMain& w) {
  QStringList messages;
  {
    stest::Answer answer(Qt::Key_Return);
    TShowHook<TFrmHerImportar>::Set([](TFrmHerImportar* f) { f->oBtnAceptar->click(); });
    Importar(w)->trigger();
    TShowHook<TFrmHerImportar>::Set({});
    if (answer.count() > 0) messages << answer.text();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return messages;
}

// The last catalogue window opened, of its class.
template <typename T>
T* Abre(TFrmMain& w, const char* caption) {
  QAction* a = Item(w, caption);
  EXPECT_NE(a, nullptr) << caption;
  if (a == nullptr) return nullptr;
  a->trigger();
  T* f = OPENFORMS().isEmpty() ? nullptr : qobject_cast<T*>(OPENFORMS().last());
  EXPECT_NE(f, nullptr) << caption;
  return f;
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

// An office that starts from an empty folder ("/A" made the diary's own tables) brings
// its farms, retired farms and technicians in with the first import, and the catalogue
// windows read them.
TEST(ImportWiring, ANewOfficeBringsItsFarmsInAndTheWindowsReadThem) {
  stest::InTempDir dir;
  MAKEFILES();
  MAKEINDICES(false);
  std::filesystem::create_directory("velmo");
  for (const itest::SourceTable& s : itest::Sources()) {
    itest::WriteRows("velmo/" + std::string(s.file), s.fields, s.rows);
  }
  dir.WriteIni({QStringLiteral("PathVelmo=") + QString::fromStdString(dir.File("velmo/"))});
  {
    TFrmMain w;
    w.show();
    EXPECT_EQ(Importa(w), QStringList());
    auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->oDbfGanaderia->active());

    auto* farms = Abre<TFrmVarGanaderia>(w, "&Ganaderías");
    ASSERT_NE(farms, nullptr);
    ASSERT_NE(farms->oDbfGanaderia, nullptr);
    ASSERT_TRUE(farms->oDbfGanaderia->active());
    EXPECT_TRUE(farms->oDbfGanaderia->Seek("CD"));
    auto* retired = Abre<TFrmVarGanBaja>(w, "Ganaderías de &baja");
    ASSERT_NE(retired, nullptr);
    ASSERT_TRUE(retired->oDbfGanBaja != nullptr && retired->oDbfGanBaja->active());
    EXPECT_TRUE(retired->oDbfGanBaja->Seek("EF"));
    auto* technicians = Abre<TFrmVarTecnico>(w, "&Técnicos");
    ASSERT_NE(technicians, nullptr);
    ASSERT_TRUE(technicians->oDbfControlador->active());
    EXPECT_TRUE(technicians->oDbfControlador->Seek("12"));
    for (QWidget* f : OPENFORMS()) {
      if (f != &w) delete f;
    }
  }
}

// An import that stops still builds the new day view, laid out like the old one: every
// column is there at once, without a resize of the window.
TEST(ImportWiring, AfterAFailedImportTheDayViewShowsEveryColumn) {
  VelmoDemo demo;
  std::filesystem::remove("velmo/ganaderi.dbf");
  TFrmMain w;
  w.resize(1000, 700);
  w.show();
  QApplication::processEvents();
  const QStringList messages = Importa(w);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(
      QString::fromUtf8("No se encuentra el fichero de ganaderías en Velmo\nCarpeta de Velmo: /")))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].endsWith(QStringLiteral("/velmo/"))) << messages[0].toStdString();
  QApplication::processEvents();
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  const int width = page->oBrowse->width();
  ASSERT_GT(width, 500);
  for (TFrmJornel::TColumna c :
       {TFrmJornel::kColEvento, TFrmJornel::kColTrabajo, TFrmJornel::kColTecnico}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(page->Columna(c)->width(), (width - 265) / 3);
  }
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
